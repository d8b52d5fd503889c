/*
 * Builds the command bar that report views share and connects it to a report browser, and also
 * holds the helpers that make an action, convert a report to PDF and show the hourglass. Print,
 * preview and HTML export are handled here, but acNewReport and acExportPDF are connected to
 * nothing, so the view has to connect them itself. The commands' enabled state follows the
 * browser's page through its urlChanged signal. Print and preview failures end in Warn, whereas
 * ConvertReportToPDF reports through the callback it is given.
 */
#include "analysis/ztReportCommands.h"

#include "core/ztReportBrowser.h"
#include "analysis/ztReports.h"
#include "core/AppInfo.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztDataModuleReports.h"
#include "core/ztPDFWriter.h"
#include "core/ztUtilsBrowser.h"
#include "platform/Errors.h"
#include "platform/Wait.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFuture>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

TReportCommands::TReportCommands(QWidget *view, TReportBrowser *browser)
    : QObject(view), m_view(view), m_browser(browser), m_toolBar(new QToolBar(view))
{
    // Each action gets the view as its parent, so it is deleted with the view.
    auto action = [view](const char *name, const QString &text, const QString &icon) {
        return NewReportAction(view, name, text, icon);
    };
    acNewReport = action("acNewReport", QStringLiteral("Generate"), QStringLiteral("view-refresh"));
    acTemplate = action("acTemplate", QStringLiteral("Template"), QStringLiteral("preferences-desktop-theme"));
    acPrintPreview = action("acPrintPreview", QStringLiteral("Print Preview"), QStringLiteral("document-print-preview"));
    acPrint = action("acPrint", QStringLiteral("Print"), QStringLiteral("document-print"));
    acExportHTML = action("acExportHTML", QStringLiteral("to HTML File"), QStringLiteral("text-html"));
    acExportPDF = action("acExportPDF", QStringLiteral("to PDF File"), QStringLiteral("application-pdf"));
    acNewReport->setShortcut(QKeySequence::Refresh);
    acPrint->setShortcut(QKeySequence::Print);
    // A shortcut of this context works while the focus is in a widget the action was added to, or
    // in one of its children. On the tool bar alone the keys would not work from the report
    // itself.
    for (QAction *a : {acNewReport, acPrint}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        view->addAction(a);
    }

    m_toolBar->setObjectName(QStringLiteral("tbReport"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->addAction(acNewReport);
    pmReportTemplates = new QMenu(view);
    pmReportTemplates->setObjectName(QStringLiteral("pmReportTemplates"));
    acTemplate->setMenu(pmReportTemplates);
    m_toolBar->addAction(acTemplate);
    auto *templateButton = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(acTemplate));
    if (templateButton)
        templateButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addSeparator();
    m_toolBar->addAction(acPrintPreview);
    m_toolBar->addAction(acPrint);
    auto *exportMenu = new QMenu(view);
    exportMenu->addAction(acExportHTML);
    exportMenu->addAction(acExportPDF);
    btnExport = new QToolButton(m_toolBar);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setText(QStringLiteral("Export"));
    btnExport->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
    btnExport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnExport->setPopupMode(QToolButton::InstantPopup);
    btnExport->setMenu(exportMenu);
    m_toolBar->addWidget(btnExport);

    // With InstantPopup a click on the button opens the menu without triggering the action. This
    // connection serves a trigger from elsewhere, such as a key.
    connect(acTemplate, &QAction::triggered, this, [templateButton] {
        if (templateButton)
            templateButton->showMenu();
    });
    connect(pmReportTemplates, &QMenu::aboutToShow, this, [this] {
        if (frmMain)
            frmMain->LoadReportTempates(pmReportTemplates);
    });
    // The menu's items switch the project's template themselves; the view
    // hears of it once they have.
    connect(pmReportTemplates, &QMenu::triggered, this, &TReportCommands::TemplateChanged, Qt::QueuedConnection);
    // The error is caught inside the slot, because Qt does not support exceptions that travel
    // through its signal delivery.
    connect(acPrintPreview, &QAction::triggered, this, [this] {
        try {
            m_browser->PrintPreview(m_view);
        } catch (const vx::Error &e) {
            Warn(e.message());
        }
    });
    connect(acPrint, &QAction::triggered, this, [this] {
        try {
            m_browser->Print(m_view);
        } catch (const vx::Error &e) {
            Warn(e.message());
        }
    });
    connect(acExportHTML, &QAction::triggered, this, [this] {
        // The form and its save dialog are shared, so the proposed name is set anew before each
        // run. Afterwards FileName is read again as the name to save under.
        TfrmReports *reports = CreateReportForm();
        reports->SaveHTML.FileName = ExportName + QStringLiteral(".html");
        if (reports->SaveHTML.Execute(m_view))
            SaveBrowserPage(m_browser, reports->SaveHTML.FileName);
    });
    connect(m_browser, &QWebEngineView::urlChanged, this, &TReportCommands::UpdateActions);
    // No urlChanged has arrived yet, so the first state is set by hand.
    UpdateActions();
}

void TReportCommands::UpdateActions()
{
    const bool shown = m_browser->HasReport();
    for (QAction *a : {acPrint, acPrintPreview, acExportHTML, acExportPDF})
        a->setEnabled(shown);
    // The export button is a widget of its own, not made from an action, so it does not follow the
    // two export actions.
    btnExport->setEnabled(shown);
}

void TReportCommands::Warn(const QString &text) const
{
    // The callback comes first, even in a scheduled run. The box is modal and would hold up a run
    // that has nobody to close it.
    if (Warning)
        Warning(text);
    else if (!ScheduledMode)
        QMessageBox::warning(m_view, QString::fromLatin1(vx::kProductTitle), text);
}

QAction *NewReportAction(QWidget *view, const char *name, const QString &text, const QString &iconName)
{
    auto *a = new QAction(QIcon::fromTheme(iconName), text, view);
    a->setObjectName(QLatin1String(name));
    return a;
}

// Call it on the GUI thread, since it touches the view and the cursor. It returns only when the
// conversion has ended.
bool ConvertReportToPDF(QWidget *view, const QString &report, const QString &pdf,
                        const std::function<void(const QString &text)> &warn)
{
    QString error;
    {
        // The cursor object lives in this inner block, so the hourglass is gone before a warning
        // appears or the PDF is opened.
        const TWaitCursor wait;
        // The view's commands stay off until the PDF is there.
        const QPointer<QWidget> guarded(view);
        if (view)
            view->setEnabled(false);
        // The worker owns copies of the names; it ends however the view does.
        QFuture<QString> conversion = QtConcurrent::run([report, pdf]() -> QString {
            // Errors leave the worker as text, with an empty string for success, so result() below
            // has no exception to rethrow.
            try {
                TfrmPDFWriter writer;
                writer.Convert2PDF(report, pdf);
                return {};
            } catch (const vx::Error &e) {
                return e.message();
            } catch (const std::exception &e) {
                return QString::fromLocal8Bit(e.what());
            }
        });
        vx::waitUntil([&conversion] { return conversion.isFinished(); }, -1);
        error = conversion.result();
        // The view may be destroyed during the wait; the guarded pointer is null then.
        if (guarded)
            guarded->setEnabled(true);
    }
    if (!error.isEmpty()) {
        if (warn)
            warn(error);
        return false;
    }
    // An installed OpenDocument hook replaces the desktop's viewer. If opening fails, the user is
    // warned but the result stays true, because the file has been written.
    const bool opened = vx::DMUserPrompts::OpenDocument ? vx::DMUserPrompts::OpenDocument(pdf)
                                                        : QDesktopServices::openUrl(QUrl::fromLocalFile(pdf));
    if (!opened && warn)
        warn(QStringLiteral("Cannot open \"%1\".").arg(QDir::toNativeSeparators(pdf)));
    return true;
}

TWaitCursor::TWaitCursor()
{
    // Qt keeps override cursors on a stack, so these objects may be nested. Each push needs
    // exactly one restore, which is why the class cannot be copied.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor()
{
    QApplication::restoreOverrideCursor();
}
