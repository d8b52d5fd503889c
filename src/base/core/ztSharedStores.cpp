/*
 * Creates, loads and frees the process-wide stores behind the global pointers. LoadSharedStores
 * works in a fixed order: proxy list, engines, templates, exclude list and finally the stores that
 * features registered; FreeSharedStores begins with the registered ones. Registering only records
 * the two functions, so it has to happen before the load that is meant to call them. Loading again
 * replaces the engine, template and exclude list objects, so pointers to the old ones become
 * invalid.
 */
#include "core/ztSharedStores.h"

#include "core/ztGlobals.h"
#include "core/ztOptionsHelpers.h"
#include "platform/Errors.h"
#include "core/ztTemplates.h"
#include "generalutils/muClasses.h"
#include "web/ztRankAnalyzer.h"

#include <QFile>
#include <QRegularExpression>

#include <optional>

TPowerRankContainer *UserEngines = nullptr;
TStrings *AnalysisExcludeList = nullptr;

namespace {

// The lines of a UTF-8 text file without empty ones; nullopt when unreadable.
std::optional<QStringList> readLines(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList lines;
    const QStringList all = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : all)
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

template <class T>
void loadStore(T *&global, const QString &folder, const QString &fileName)
{
    delete global;
    global = new T();
    // Must be set before the call below, which gets no path of its own.
    global->FileName = folder + fileName;
    global->LoadFromFile();
}

struct TSharedStoreHooks
{
    QString Name;
    std::function<void()> Load, Free;
};

QList<TSharedStoreHooks> &featureStores()
{
    // A local static is built on first use, so static initialisers of other files can register
    // before the globals of this file are set up.
    static QList<TSharedStoreHooks> hooks;
    return hooks;
}

template <class T>
void freeStore(T *&global)
{
    delete global;
    // The null pointer makes a second free, or the delete at the start of a later load, harmless.
    global = nullptr;
}

} // namespace

void LoadSharedStores()
{
    // 1. The proxy list stays as it is when its file is missing.
    if (QFile::exists(ProxyListFileName())) {
        try {
            ProxyList = LoadProxyListFile(ProxyListFileName());
        } catch (const vx::Error &) {
            // unreadable: the list stays as it is
        }
    }
    loadStore(UserEngines, AppDataFolder, QLatin1String(kUserEnginesFileName));
    loadStore(WebsiteTemplates, AppDataFolder, QLatin1String(TWebsiteTemplatesStorage::DefaultFileName));
    loadStore(KeywordsTemplates, AppDataFolder, QLatin1String(TKeywordsTemplatesStorage::DefaultFileName));
    loadStore(SubmissionTemplates, AppDataFolder,
              QLatin1String(TSubmissionTemplatesStorage::DefaultFileName));
    loadStore(CustomerTemplates, AppDataFolder, QLatin1String(TCustomerTemplatesStorage::DefaultFileName));
    loadStore(AccessTemplates, AppDataFolder, QLatin1String(TAccessTemplatesStorage::DefaultFileName));
    loadStore(ReportTemplates, AppDataFolder, QLatin1String(TReportTemplatesStorage::DefaultFileName));

    delete AnalysisExcludeList;
    AnalysisExcludeList = new TStrings();
    AnalysisExcludeList->SetSorted(true);
    // When the file cannot be read, the list stays empty but is not null.
    if (const auto lines = readLines(DataFolder + QLatin1String(kAnalysisExcludeFileName)))
        for (const QString &id : *lines)
            AnalysisExcludeList->Add(id);

    for (const TSharedStoreHooks &store : featureStores())
        store.Load();
}

void FreeSharedStores()
{
    // The hooks stay in the list after this, so a later LoadSharedStores calls them again.
    for (const TSharedStoreHooks &store : featureStores())
        store.Free();
    freeStore(UserEngines);
    freeStore(WebsiteTemplates);
    freeStore(KeywordsTemplates);
    freeStore(SubmissionTemplates);
    freeStore(CustomerTemplates);
    freeStore(AccessTemplates);
    freeStore(ReportTemplates);
    freeStore(AnalysisExcludeList);
}

void RegisterSharedStore(const QString &name, std::function<void()> load, std::function<void()> free)
{
    QList<TSharedStoreHooks> &hooks = featureStores();
    for (TSharedStoreHooks &hook : hooks)
        if (hook.Name == name) {
            // Replaced in place, so the store keeps its turn: registering A, B and A again still
            // loads A before B.
            hook.Load = std::move(load);
            hook.Free = std::move(free);
            return;
        }
    hooks.append({name, std::move(load), std::move(free)});
}
