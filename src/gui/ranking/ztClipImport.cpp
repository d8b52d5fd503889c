/*
 * Splits the clipboard's text at separators the user picks and shows the first words in fifteen
 * preview boxes. The constructor reads the clipboard and makes the first split; later choices run
 * UpdatePreview, which fills KeysList and the boxes. RunClipImport returns the full list,
 * RunClipImportPreview the boxes' texts, and both skip the dialog when there was no text.
 */
#include "ranking/ztClipImport.h"

#include "core/ShellPrompts.h"
#include "core/ztFormLang.h"
#include "core/ztHelp.h"
#include "ranking/ztKeywordLists.h"
#include "ui_ztClipImport.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

namespace {
constexpr int kClipImportHelpContext = 4110;
}

TfrmClipImport::TfrmClipImport(QWidget *AOwner) : QDialog(AOwner), ui(new Ui::frmClipImport)
{
    ui->setupUi(this);
    m_lang = new TFormLang(this, QStringLiteral("frmClipImport"));
    m_lang->Apply();
    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &TfrmClipImport::UpdatePreview);
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(ui->rbComma), static_cast<QAbstractButton *>(ui->rbSpace),
                               static_cast<QAbstractButton *>(ui->rbDot), static_cast<QAbstractButton *>(ui->rbOther),
                               static_cast<QAbstractButton *>(ui->ckbLineBreak)})
        connect(b, &QAbstractButton::clicked, this, &TfrmClipImport::separatorChanged);
    ui->edtSonstiges->installEventFilter(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kClipImportHelpContext); });

    ui->memClipboard->setPlainText(QApplication::clipboard()->text().trimmed());
    if (!HasText()) {
        vx::gui::showInformation(AOwner, m_lang->Tr(QStringLiteral("IDS_3"), QStringLiteral("Clipboard contains no text.")));
        return;
    }
    // setChecked sends no clicked signal, so the first split has to be asked for here.
    ui->rbComma->setChecked(true);
    UpdatePreview();
}

TfrmClipImport::~TfrmClipImport()
{
    delete ui;
}

bool TfrmClipImport::HasText() const
{
    return !ui->memClipboard->toPlainText().isEmpty();
}

// The boxes are found by object name, and the case matters: index 2 is Key3, index 3 is key4. The
// callers use the result directly, so the form has to hold all fifteen names.
QLineEdit *TfrmClipImport::PreviewBox(int AIndex) const
{
    const QString name = AIndex < 3 ? QStringLiteral("Key%1").arg(AIndex + 1) : QStringLiteral("key%1").arg(AIndex + 1);
    return findChild<QLineEdit *>(name);
}

void TfrmClipImport::UpdatePreview()
{
    // The boxes are emptied first, since a split into fewer words would leave older ones standing
    // in the rest.
    for (int i = 0; i < PreviewCount; ++i)
        PreviewBox(i)->clear();
    const int choice = ui->rbComma->isChecked() ? 0 : ui->rbSpace->isChecked() ? 1 : ui->rbDot->isChecked() ? 2 : 3;
    const QString separators = KeywordSeparators(choice, ui->edtSonstiges->text(), ui->ckbLineBreak->isChecked());
    if (separators.isEmpty())
        return;
    KeysList = SplitKeywords(ui->memClipboard->toPlainText().trimmed(), separators);
    for (int i = 0; i < PreviewCount && i < KeysList.size(); ++i)
        PreviewBox(i)->setText(KeysList.at(i));
}

void TfrmClipImport::separatorChanged()
{
    ui->edtSonstiges->setEnabled(ui->rbOther->isChecked());
    UpdatePreview();
}

bool TfrmClipImport::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // The timer runs only while the field for other separators has the focus, so typing there
    // shows in the preview within about half a second. Leaving the field stops it and splits once
    // more, in case the last change came after the last tick.
    if (AObject == ui->edtSonstiges) {
        if (AEvent->type() == QEvent::FocusIn) {
            m_timer->start();
        } else if (AEvent->type() == QEvent::FocusOut) {
            m_timer->stop();
            if (ui->rbOther->isChecked())
                UpdatePreview();
        }
    }
    return QDialog::eventFilter(AObject, AEvent);
}

bool RunClipImport(QWidget *APopupParent, QStringList &AKeywords)
{
    TfrmClipImport dialog(APopupParent);
    // The user has been told the clipboard is empty: no dialog follows.
    if (!dialog.HasText() || dialog.exec() != QDialog::Accepted)
        return false;
    AKeywords = dialog.KeysList;
    return true;
}

bool RunClipImportPreview(QWidget *APopupParent, QStringList &AFifteen)
{
    TfrmClipImport dialog(APopupParent);
    // The user has been told the clipboard is empty: no dialog follows.
    if (!dialog.HasText() || dialog.exec() != QDialog::Accepted)
        return false;
    AFifteen.clear();
    // The result has fifteen entries whatever the word count: four words give four texts and
    // eleven empty ones.
    for (int i = 0; i < TfrmClipImport::PreviewCount; ++i)
        AFifteen << dialog.PreviewBox(i)->text();
    return true;
}
