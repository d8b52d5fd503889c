/*
 * Lets the user type or paste keywords into an editor and hands them back as lines. OK is enabled
 * while there is text; ShowAddKeywords runs the dialog and writes to the caller's list only when
 * it was accepted.
 */
#include "ranking/ztAddKeywords.h"

#include "core/ztFormLang.h"
#include "ui_ztAddKeywords.h"

#include <QEvent>
#include <QRegularExpression>

TfrmAddKeywords::TfrmAddKeywords(QWidget *AParent) : QDialog(AParent), ui(new Ui::frmAddKeywords)
{
    ui->setupUi(this);
    m_lang = new TFormLang(this, QStringLiteral("frmAddKeywords"));
    m_lang->Apply();
    QsciScintilla *editor = ui->memKeywords;
    editor->setUtf8(true);
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    editor->setMarginWidth(0, QStringLiteral("00000"));
    editor->setWrapMode(QsciScintilla::WrapNone);
    editor->installEventFilter(this);
    connect(editor, &QsciScintilla::textChanged, this,
            [this] { ui->btnOK->setEnabled(!ui->memKeywords->text().isEmpty()); });
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The editor starts empty and has sent no textChanged yet.
    ui->btnOK->setEnabled(false);
    editor->setFocus();
}

TfrmAddKeywords::~TfrmAddKeywords()
{
    delete ui;
}

QStringList TfrmAddKeywords::Lines() const
{
    // One final line break is dropped, so "a\r\nb\r\n" gives a and b with no empty third entry;
    // blank lines elsewhere stay. The pattern tries \r\n first, or a pair would count as two
    // breaks.
    QString text = ui->memKeywords->text();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(text.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

bool TfrmAddKeywords::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Enter in the editor breaks the line; elsewhere it means OK.
    if (AObject == ui->memKeywords) {
        if (AEvent->type() == QEvent::FocusIn)
            ui->btnOK->setDefault(false);
        else if (AEvent->type() == QEvent::FocusOut)
            ui->btnOK->setDefault(true);
    }
    return QDialog::eventFilter(AObject, AEvent);
}

bool ShowAddKeywords(QWidget *AParent, QStringList &AKeywords)
{
    TfrmAddKeywords dialog(AParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AKeywords = dialog.Lines();
    return true;
}
