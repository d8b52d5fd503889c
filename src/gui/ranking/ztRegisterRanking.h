#pragma once
// The ranking feature's entries in the table of calls across features.
void RegisterRankingTools();
