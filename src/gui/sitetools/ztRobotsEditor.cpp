/*
 * Hosts the editor frame as a view of the main window and passes the window's requests on to it:
 * closing, clearing and splitter state. The frame holds the document and reports every exchange
 * between its two panes through Synchronised, which refreshes the counts in the status bar.
 */
#include "sitetools/ztRobotsEditor.h"

#include "core/ztFormLang.h"
#include "core/ztMainFormIntf.h"
#include "core/ztUtilsText.h"
#include "platform/Settings.h"
#include "sitetools/ztRobotsEditorFrame.h"

#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>

TfrmRobotsEditor *frmRobotsEditor = nullptr;

namespace {

const QString kRobotsEditorSection = QStringLiteral("Tools\\Robots Editor");

} // namespace

TfrmRobotsEditor::TfrmRobotsEditor(QWidget *AParent)
    : TZTCustomForm(AParent), m_editor(new TRobotsEditorFrame(false, this))
{
    setObjectName(QStringLiteral("frmRobotsEditorView"));
    frmRobotsEditor = this;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    // Run once directly and again on each language change, since the caption comes from the
    // frame's translations.
    const auto caption = [this] {
        setWindowTitle(m_editor->Lang()->Tr(QStringLiteral("Caption"), QStringLiteral("robots.txt Editor")));
    };
    caption();
    connect(m_editor->Lang(), &TFormLang::LanguageApplied, this, caption);
    connect(m_editor, &TRobotsEditorFrame::Synchronised, this, [this] { showStatus(false); });
}

TfrmRobotsEditor::~TfrmRobotsEditor()
{
    // A later instance may have taken over the global pointer, and that one must stay registered.
    if (frmRobotsEditor == this)
        frmRobotsEditor = nullptr;
}

bool TfrmRobotsEditor::Attach(int)
{
    m_editor->UpdateActions();
    // Passing true skips the visibility test, as the view may not be visible yet while it is being
    // attached.
    showStatus(true);
    return true;
}

void TfrmRobotsEditor::CloseProject()
{
    m_editor->Clear();
}

bool TfrmRobotsEditor::CanClose()
{
    return m_editor->CanCloseFile();
}

void TfrmRobotsEditor::showStatus(bool AAttaching)
{
    // The status bar belongs to the view that is shown.
    if (!frmMain || !(AAttaching || isVisible()))
        return;
    TFormLang *lang = m_editor->Lang();
    QString text = vx::formatMessage(lang->Tr(QStringLiteral("IDS_11"), QStringLiteral("Robots instructions: %d")),
                                     {QString::number(m_editor->Document().Count())});
    // Lines the tree could not read are not lost silently: they are counted.
    if (const int errors = m_editor->Document().ErrorCount())
        text += QStringLiteral("; ")
                + vx::formatMessage(lang->Tr(QStringLiteral("IDS_6"), QStringLiteral("%d errors found")),
                                    {QString::number(errors)});
    frmMain->SetStatusText(1, text);
}

void TfrmRobotsEditor::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kRobotsEditorSection);
    // Without a stored value the byte array is empty; restoreState then refuses it and the
    // splitter keeps its default sizes.
    m_editor->splRobots->restoreState(settings->value(QStringLiteral("Splitter")).toByteArray());
}

void TfrmRobotsEditor::SaveSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kRobotsEditorSection);
    settings->setValue(QStringLiteral("Splitter"), m_editor->splRobots->saveState());
}
