#pragma once
// Fills the registry's keyword research entries (pages' keywords, the engine
// report and export) and the keyword details dialog's analyzer calls.
void RegisterKeywordTools();
