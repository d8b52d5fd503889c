#pragma once
// Fills the site tools' entries of the table of calls across features.
void RegisterSiteToolsTools();
