/*
 * Passes calls for optional tools on to functions held in one shared table, and keeps a named list
 * of functions that save project data. The functions in Tools go through call(), which reports a
 * missing provider and returns false, so their callers need no test of their own.
 * RunProjectSavers() runs the saver list in order of registration.
 */
#include "core/ztToolRegistry.h"

#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "platform/Errors.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>
#include <type_traits>
#include <utility>

// The table is created at the first call, so code that registers providers during start-up does
// not depend on initialisation order.
TToolProviders &ToolProviders()
{
    static TToolProviders providers;
    return providers;
}

void ShowToolNotAvailable(QWidget *AParent)
{
    QString text = vx::DMText(QStringLiteral("strNotAvailable"));
    if (text.isEmpty())
        text = QStringLiteral("This tool is not available yet.");
    // An installed prompt function replaces the message box and is used in scheduled mode too.
    if (vx::DMUserPrompts::Warning) {
        vx::DMUserPrompts::Warning(text);
        return;
    }
    // A modal box in a scheduled run would wait for a user who may not be there.
    if (ScheduledMode)
        return;
    if (!AParent)
        AParent = frmMain ? frmMain->Window() : QApplication::activeWindow();
    QMessageBox::information(AParent, QApplication::applicationDisplayName(), text);
}

namespace {

// Runs the provider F with the arguments, or says the tool is missing.
template <class F, class... A>
bool call(const F &AProvider, A &&...AArgs)
{
    if (!AProvider) {
        ShowToolNotAvailable();
        return false;
    }
    // A provider that returns nothing counts as successful once it has run; otherwise its own
    // result is passed on. decltype only inspects the call's type and does not run it.
    if constexpr (std::is_void_v<decltype(AProvider(std::forward<A>(AArgs)...))>) {
        AProvider(std::forward<A>(AArgs)...);
        return true;
    } else {
        return AProvider(std::forward<A>(AArgs)...);
    }
}

struct TSaver
{
    QString Name;
    TProjectSaver Save;
};

QList<TSaver> &savers()
{
    static QList<TSaver> list;
    return list;
}

} // namespace

namespace Tools {

bool GetRemoteFile(const QString &ALocalFile, const QString &ARemoteFile, bool ASilent)
{
    return call(ToolProviders().GetRemoteFile, ALocalFile, ARemoteFile, ASilent);
}

bool ShowHTMLEditor(const THTMLEditorRequest &ARequest)
{
    return call(ToolProviders().ShowHTMLEditor, ARequest);
}

bool ShowRobotsEditor(const QString &AFileName, const QString &ARemoteName, TsviValueItem *AItem,
                      bool AIsRemote)
{
    return call(ToolProviders().ShowRobotsEditor, AFileName, ARemoteName, AItem, AIsRemote);
}

bool ShowCustomScan()
{
    return call(ToolProviders().ShowCustomScan);
}

bool EditURLProperties(const QList<TXMLUrlItem *> &AItems, bool AShowSitemap, bool AShowAdditional)
{
    return call(ToolProviders().EditURLProperties, AItems, AShowSitemap, AShowAdditional);
}

bool AnalyseURL(const QString &AURL, const QString &AKeyword)
{
    return call(ToolProviders().AnalyseURL, AURL, AKeyword);
}

bool ShowSiteMapGenerator()
{
    return call(ToolProviders().ShowSiteMapGenerator);
}

bool ImportKeywordsFromClipboard(QWidget *AParent, QStringList &AKeywords)
{
    return call(ToolProviders().ImportKeywordsFromClipboard, AParent, AKeywords);
}

bool ClipboardPreview(QWidget *AParent, QStringList &AFifteen)
{
    return call(ToolProviders().ClipboardPreview, AParent, AFifteen);
}

bool SelectKeywordsFromBox(QStringList &AKeywords)
{
    return call(ToolProviders().SelectKeywordsFromBox, AKeywords);
}

bool GetKeywordsFromURL(const QString &AURL, QStringList &AKeywords)
{
    return call(ToolProviders().GetKeywordsFromURL, AURL, AKeywords);
}

bool AnalyzeKeyword(QWidget *AParent, TKeywordItem *AKeyword, TEngineInfo *AEngine, int AMax)
{
    return call(ToolProviders().AnalyzeKeyword, AParent, AKeyword, AEngine, AMax);
}

bool AnalyzeTopURLs(QWidget *AParent, const QList<TTopURLItem *> &AItems, TEngineInfo *AEngine,
                    const QString &AKeyword)
{
    return call(ToolProviders().AnalyzeTopURLs, AParent, AItems, AEngine, AKeyword);
}

bool RunEngineWizard()
{
    return call(ToolProviders().RunEngineWizard);
}

bool ShowExportEngines()
{
    return call(ToolProviders().ShowExportEngines);
}

bool SelectRecommended()
{
    return call(ToolProviders().SelectRecommended);
}

bool SelectEngineForSubmission(TsviValueItem *AItem)
{
    return call(ToolProviders().SelectEngineForSubmission, AItem);
}

} // namespace Tools

void RegisterProjectSaver(const QString &AName, TProjectSaver ASaver)
{
    // Removing the name first leaves at most one saver per name; registering it again moves it to
    // the end.
    UnregisterProjectSaver(AName);
    savers().append({AName, std::move(ASaver)});
}

void UnregisterProjectSaver(const QString &AName)
{
    savers().removeIf([&](const TSaver &s) { return s.Name == AName; });
}

void RunProjectSavers(TZTProject *AProject)
{
    // One failure does not stop the other savers. If the first and third of three throw, the
    // second still runs, and the first exception is raised at the end.
    std::exception_ptr first;
    const QList<TSaver> list = savers(); // a saver may unregister itself
    for (const TSaver &s : list) {
        try {
            // SilentAbort is the exception to this: it ends the run at once, skips the remaining
            // savers and takes precedence over an error kept earlier. Its handler has to stand
            // before the general one.
            s.Save(AProject);
        } catch (const vx::SilentAbort &) {
            throw;
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}
