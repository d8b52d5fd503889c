#pragma once
// Start-up registration of the backlinks analyzer's hooks.
void RegisterBackLinksTools();
