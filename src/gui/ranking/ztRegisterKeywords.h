#pragma once
// Fills the registry's keyword research entries: a page's keywords, the
// analyzer calls of the keyword details dialog, the engine report and export.
void RegisterKeywordTools();
