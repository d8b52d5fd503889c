#include "pagetools/ztRegisterPageTools.h"

#include "core/ztMainFormIntf.h"
#include "core/ztToolRegistry.h"
#include "pagetools/ztAnalyzer2.h"
#include "pagetools/ztHTMLEditor.h"

namespace {

// The analyzer as the navigation shows it: made by the main window's view
// factory when there is one.
TfrmAnalyzer2 *analyzerView()
{
    if (frmMain) {
        frmMain->SelectNavItem(TfrmAnalyzer2::kGroup, TfrmAnalyzer2::pgWebsite);
        if (!frmAnalyzer2)
            frmMain->GetView(TfrmAnalyzer2::kGroup, TfrmAnalyzer2::pgWebsite);
    }
    if (!frmAnalyzer2)
        TZTCustomForm::CreateView<TfrmAnalyzer2>();
    return frmAnalyzer2;
}

} // namespace

void RegisterPageToolsTools()
{
    ToolProviders().ShowHTMLEditor = &TfrmHTMLEditor::Execute;
    ToolProviders().AnalyseURL = [](const QString &AURL, const QString &AKeyword) {
        if (TfrmAnalyzer2 *view = analyzerView())
            view->AnalyseURL(AURL, AKeyword);
    };
    ToolProviders().AnalyzerCrawledURLs = [] { return frmAnalyzer2 ? frmAnalyzer2->CrawledURLs() : QStringList(); };
}
