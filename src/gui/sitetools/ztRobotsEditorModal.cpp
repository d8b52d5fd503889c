/*
 * Runs the robots.txt editor view in a modal dialog with a status bar below it. ShowRobotsEditor
 * gives the view its remote settings before the file, runs the dialog and hands back the view's
 * Updated flag. The view's Synchronised signal refreshes the error count, and both ways of closing
 * go through its CanCloseFile.
 */
#include "sitetools/ztRobotsEditorModal.h"

#include "core/FormPlacement.h"
#include "core/ztFormLang.h"
#include "core/ztMainFormIntf.h"
#include "core/ztUtilsText.h"
#include "sitetools/ztRobotsEditorFrame.h"
#include "sitetools/ztRobotsPrompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString kRobotsEditorModalSection = QStringLiteral("Tools\\Robots Editor\\Modal");

} // namespace

TfrmRobotsEditorModal::TfrmRobotsEditorModal(QWidget *AParent)
    : QDialog(AParent), m_editor(new TRobotsEditorFrame(true, this))
{
    setObjectName(QStringLiteral("frmRobotsEditorModal"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_editor, 1);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setSizeGripEnabled(true);
    m_status = new QLabel(m_statusBar);
    m_status->setObjectName(QStringLiteral("stbPanel0"));
    m_statusBar->addWidget(m_status, 1);
    layout->addWidget(m_statusBar);
    const auto caption = [this] {
        setWindowTitle(m_editor->Lang()->Tr(QStringLiteral("Caption"), QStringLiteral("robots.txt Editor")));
    };
    caption();
    connect(m_editor->Lang(), &TFormLang::LanguageApplied, this, caption);
    // The default size comes first, so that a stored one can replace it.
    resize(900, 600);
    LoadRobotsDialogSize(this, kRobotsEditorModalSection);
    connect(m_editor, &TRobotsEditorFrame::Synchronised, this, &TfrmRobotsEditorModal::showStatus);
}

TfrmRobotsEditorModal::~TfrmRobotsEditorModal()
{
    SaveFormPlacement(this, kRobotsEditorModalSection);
}

void TfrmRobotsEditorModal::showStatus()
{
    m_status->setText(vx::formatMessage(
        m_editor->Lang()->Tr(QStringLiteral("IDS_6"), QStringLiteral("%d errors found")),
        {QString::number(m_editor->Document().ErrorCount())}));
}

void TfrmRobotsEditorModal::reject()
{
    if (m_editor->CanCloseFile())
        QDialog::reject();
}

// Asks here and accepts the event itself. The base class would call reject() from its closeEvent,
// and the user would be asked twice.
void TfrmRobotsEditorModal::closeEvent(QCloseEvent *AEvent)
{
    if (m_editor->CanCloseFile())
        AEvent->accept();
    else
        AEvent->ignore();
}

bool TfrmRobotsEditorModal::ShowRobotsEditor(const QString &AFileName, const QString &ARemoteName, TsviValueItem *,
                                             bool AIsRemote)
{
    TfrmRobotsEditorModal dialog(frmMain ? frmMain->Window() : QApplication::activeWindow());
    TRobotsEditorFrame *editor = dialog.Editor();
    editor->SetRemote(AIsRemote, ARemoteName);
    editor->InitializeFile(AFileName);
    // A file just loaded counts as unmodified, so closing at once has no changes to ask about.
    editor->SetModified(false);
    dialog.exec();
    // The result of exec is ignored: a save takes effect while the dialog is open, however it is
    // closed afterwards.
    return editor->Updated();
}
