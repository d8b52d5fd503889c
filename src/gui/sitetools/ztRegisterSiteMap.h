#pragma once
// Fills the site map generator's entries of the table of calls across features.
void RegisterSiteMapTools();
