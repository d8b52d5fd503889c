/*
 * Keeps a browser, a list of stored reports and a command bar in step with each other. Generating
 * writes a report file, remembers its name in FReportFileName, loads it into wbReport and refills
 * m_history; the list commands go the other way, from the current row to the file name held in the
 * model. updateActions runs after these changes and on selection and URL signals, so the buttons
 * follow the list, the browser and CurrentProject. The splitter position and the list's visibility
 * are read from the settings during construction and written back when they change.
 */
#include "analysis/ztAnalysisReportView.h"

#include "core/ztReportBrowser.h"
#include "analysis/ztReportCommands.h"
#include "analysis/ztReports.h"
#include "core/AppInfo.h"
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztUtilsBrowser.h"
#include "platform/Errors.h"
#include "platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const QString kReportViewSection = QStringLiteral("Analysis Report");
}


// ---- View ------------------------------------------------------------------------------

TAnalysisReportView::TAnalysisReportView(QWidget *parent)
    : QWidget(parent),
      m_splitter(new QSplitter(Qt::Horizontal, this)),
      lvHistory(new QTreeView(m_splitter)),
      m_history(new TReportHistoryModel(this)),
      wbReport(new TReportBrowser(m_splitter)),
      m_commands(new TReportCommands(this, wbReport))
{
    // The initialisers depend on the member order in the class: the splitter exists before its two
    // children, and wbReport before the commands that receive it. The list is created first and so
    // becomes pane 0, the browser pane 1.
    setObjectName(QStringLiteral("TAnalysisReportView"));
    auto action = [this](const char *name, const QString &text, const QString &icon) {
        return NewReportAction(this, name, text, icon);
    };
    acViewHistory = action("acViewHistory", QStringLiteral("History"), QStringLiteral("document-open-recent"));
    acOpenHistory = action("acOpenHistory", QStringLiteral("Display"), QStringLiteral("document-open"));
    acDeleteHistory = action("acDeleteHistory", QStringLiteral("Delete"), QStringLiteral("edit-delete"));
    acViewHistory->setCheckable(true);
    acViewHistory->setChecked(true);
    acDeleteHistory->setShortcut(QKeySequence::Delete);
    // With WidgetShortcut the Delete key works while a widget carrying the action, such as the
    // history list below, has the focus itself, not just its window.
    acDeleteHistory->setShortcutContext(Qt::WidgetShortcut);
    m_commands->ExportName = ReportText(QStringLiteral("IDS_2"));
    QToolBar *bar = m_commands->ToolBar();
    bar->addSeparator();
    bar->addAction(acViewHistory);

    lvHistory->setObjectName(QStringLiteral("lvHistory"));
    lvHistory->setModel(m_history);
    lvHistory->setRootIsDecorated(false);
    lvHistory->setUniformRowHeights(true);
    lvHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    lvHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvHistory->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvHistory->addAction(acOpenHistory);
    lvHistory->addAction(acDeleteHistory);
    wbReport->setObjectName(QStringLiteral("wbReport"));
    m_splitter->setObjectName(QStringLiteral("splHistory"));
    // Extra width goes to the browser while the list keeps its own. 180 and 820 are starting
    // widths that hold until a saved splitter state replaces them.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({180, 820});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_splitter, 1);

    m_lang = new TFormLang(this, QStringLiteral("frmReports"));
    m_lang->Apply();
    // The model holds the translated title, and the header signal makes the list read it again.
    // Apply has already run before the connection is made, so the first title needs the direct
    // call.
    auto retitle = [this] {
        m_history->DateTitle = m_lang->Tr(QStringLiteral("colDate"), QStringLiteral("Date"));
        emit m_history->headerDataChanged(Qt::Horizontal, 0, 0);
    };
    retitle();
    connect(m_lang, &TFormLang::LanguageApplied, this, retitle);

    connect(m_commands->acNewReport, &QAction::triggered, this, [this] { GenerateAnalysisReport(); });
    // Another template: the report follows.
    connect(m_commands, &TReportCommands::TemplateChanged, this, [this] { GenerateAnalysisReport(); });
    connect(m_commands->acExportPDF, &QAction::triggered, this, &TAnalysisReportView::ExportPDF);
    connect(acViewHistory, &QAction::toggled, lvHistory, &QWidget::setVisible);
    connect(acOpenHistory, &QAction::triggered, this, &TAnalysisReportView::OpenHistory);
    connect(acDeleteHistory, &QAction::triggered, this, &TAnalysisReportView::DeleteHistory);
    connect(lvHistory, &QTreeView::clicked, this, [this] { OpenHistory(); });
    connect(lvHistory, &QTreeView::activated, this, [this] { OpenHistory(); });
    // Must come after setModel, which gives the view a new selection model; a connection to an
    // earlier one would never report the rows shown here.
    connect(lvHistory->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TAnalysisReportView::updateActions);
    connect(wbReport, &QWebEngineView::urlChanged, this, &TAnalysisReportView::updateActions);

    Confirm = [this](const QString &question) {
        return QMessageBox::question(this, QString::fromLatin1(vx::kProductTitle), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };

    // The stored state is applied before the saving handlers are connected, so restoring does not
    // write the same values back. With nothing stored, restoreState gets an empty array, refuses
    // it and leaves the default widths.
    const auto settings = vx::openSettings();
    settings->beginGroup(kReportViewSection);
    m_splitter->restoreState(settings->value(QStringLiteral("Splitter")).toByteArray());
    acViewHistory->setChecked(settings->value(QStringLiteral("acViewHistory"), true).toBool());
    // setChecked emits toggled only when the value changes, so the list is set directly instead of
    // relying on that signal.
    lvHistory->setVisible(acViewHistory->isChecked());
    settings->endGroup();
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        const auto s = vx::openSettings();
        // The section name, a slash and the key address the same entry that beginGroup and the
        // plain key read above.
        s->setValue(kReportViewSection + QStringLiteral("/Splitter"), m_splitter->saveState());
    });
    connect(acViewHistory, &QAction::toggled, this, [](bool on) {
        const auto s = vx::openSettings();
        s->setValue(kReportViewSection + QStringLiteral("/acViewHistory"), on);
    });
    updateActions();
}

// The list is read again on each show, because reports may have been written or the project
// changed while the view was hidden.
void TAnalysisReportView::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    LoadHistory();
}

void TAnalysisReportView::updateActions()
{
    const bool selected = lvHistory->selectionModel()->hasSelection();
    acOpenHistory->setEnabled(selected);
    acDeleteHistory->setEnabled(selected);
    // Runs first, so that the two project-dependent states below have the last word on these
    // actions.
    m_commands->UpdateActions();
    m_commands->acNewReport->setEnabled(CurrentProject != nullptr);
    m_commands->acTemplate->setEnabled(CurrentProject != nullptr);
}

// Without a project nothing is written. A hidden view still writes the file and records its name
// but leaves the browser alone. FReportFileName is assigned only after the write has succeeded, so
// a failure keeps the previous name; a visible browser has been blanked by then and stays blank.
QString TAnalysisReportView::GenerateAnalysisReport()
{
    if (!CurrentProject) {
        updateActions();
        return {};
    }
    const TWaitCursor wait;
    // The old report leaves the browser before the new file is written.
    if (isVisible())
        wbReport->NavigateBlank();
    QString file;
    try {
        file = WriteAnalysisReport();
        FReportFileName = file;
    } catch (const vx::SilentAbort &) {
        // Caught ahead of vx::Error so that this kind of abort ends quietly, without the warning
        // box.
        return {};
    } catch (const vx::Error &e) {
        m_commands->Warn(e.message());
        return {};
    }
    if (isVisible())
        wbReport->ShowFile(file);
    LoadHistory();
    return file;
}

// The actions are refreshed by hand because a model reset drops the selection without emitting
// selectionChanged.
void TAnalysisReportView::LoadHistory()
{
    m_history->SetReports(ProjectReports(CurrentProject, QStringLiteral("analysis_")));
    updateActions();
}

// Row n of the list is entry n of Reports(), as no sorting proxy lies between them. The range
// check covers a click or shortcut that arrives without a usable current row.
void TAnalysisReportView::OpenHistory()
{
    const QModelIndex index = lvHistory->currentIndex();
    if (!index.isValid() || index.row() >= m_history->Reports().size())
        return;
    wbReport->ShowFile(m_history->Reports().at(index.row()).FileName);
}

void TAnalysisReportView::DeleteHistory()
{
    const QModelIndex index = lvHistory->currentIndex();
    if (!index.isValid() || index.row() >= m_history->Reports().size())
        return;
    // An empty Confirm counts as a refusal, so nothing is deleted without a positive answer.
    if (!Confirm || !Confirm(ReportText(QStringLiteral("IDS_1"))))
        return;
    const int row = index.row();
    const QString file = m_history->Reports().at(row).FileName;
    // Only a file that is gone leaves the list; its chart picture stays.
    if (QFile::remove(file))
        m_history->RemoveReport(row);
    updateActions();
}

void TAnalysisReportView::ExportPDF()
{
    TfrmReports *reports = CreateReportForm();
    // The report on display wins: after an older one is opened from the history, that one is
    // exported. The last written report serves when the browser holds no file, for instance after
    // generating while hidden.
    const QString source = wbReport->CurrentFile().isEmpty() ? FReportFileName : wbReport->CurrentFile();
    if (source.isEmpty())
        return;
    reports->SavePDF.FileName = ReportText(QStringLiteral("IDS_2")) + QStringLiteral(".pdf");
    if (reports->SavePDF.Execute(this))
        ConvertReportToPDF(this, source, reports->SavePDF.FileName,
                           [this](const QString &text) { m_commands->Warn(text); });
}
