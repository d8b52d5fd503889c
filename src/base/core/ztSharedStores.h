#pragma once
// The process-wide stores the main window loads while it is created and frees
// while it is destroyed: the proxy list, the user's search-API keys, the six
// template stores and the analysis items excluded for all projects. A store
// whose file is missing or damaged starts empty; nothing is reported.
#include <QString>

#include <functional>

class TPowerRankContainer;
class TStrings;

extern TPowerRankContainer *UserEngines;
// IDs of analysis items excluded for all projects: sorted, each once.
extern TStrings *AnalysisExcludeList;

// The files, by folder.
inline constexpr const char *kAnalysisExcludeFileName = "analysis.exclude"; // DataFolder

// Creates and loads the stores in their order; stores that exist already are
// freed first. Needs the folders of the globals (DataFolder, AppDataFolder).
void LoadSharedStores();
// Frees them (the proxy list is only emptied with the global variables).
void FreeSharedStores();

// Stores that live in feature folders, which this file cannot name, join the
// shared stores here (from a static initialiser of their own file): loaded
// after the stores above in the order they joined, freed before them. A name
// that joined already is replaced.
void RegisterSharedStore(const QString &name, std::function<void()> load, std::function<void()> free);
