/*
 * Asks for a keyword, an engine and a number of results in a modal dialog and hands the three back
 * through reference parameters. FillEngineCombo stores each engine's pointer in its box entry, and
 * Engine() reads it back from the current entry. A change of keyword or engine runs updateActions,
 * which keeps OK disabled until both are there. The chosen engine's name is kept in
 * g_LastUsedEngine, so the next dialog starts with it.
 */
#include "ranking/ztKeywordTopURLs.h"

#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "ui_ztKeywordTopURLs.h"
#include "web/ztRankEngines_v7.h"

#include <QPixmap>

QList<TEngineInfo *> AllRankEngines()
{
    QList<TEngineInfo *> out;
    if (DM && DM->RankEngines)
        for (int i = 0; i < DM->RankEngines->Engines()->Count(); ++i)
            out << DM->RankEngines->Engines()->Items(i);
    return out;
}

void FillEngineCombo(QComboBox *ABox, const QList<TEngineInfo *> &AEngines, const QString &ASelect)
{
    ABox->clear();
    for (TEngineInfo *e : AEngines) {
        QIcon icon;
        if (DM && e->LogoID >= 0 && e->LogoID < DM->imlLogos.Count())
            icon = QIcon(QPixmap::fromImage(DM->imlLogos.Image(e->LogoID)));
        // The box holds a bare pointer it does not own, wrapped as void * because Engine() unwraps
        // that same type.
        ABox->addItem(icon, e->Text, QVariant::fromValue(static_cast<void *>(e)));
    }
    // findText returns -1 for a name the list lacks; then no entry is current, Engine() gives null
    // and OK stays disabled.
    ABox->setCurrentIndex(ABox->findText(ASelect, Qt::MatchFixedString));
}

TfrmGetTopURLs::TfrmGetTopURLs(QWidget *AParent) : QDialog(AParent), ui(new Ui::frmGetTopURLs)
{
    ui->setupUi(this);
    m_lang = new TFormLang(this, QStringLiteral("frmGetTopURLs"));
    m_lang->Apply();
    ui->cbMaxMatches->addItems({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")});
    ui->cbMaxMatches->setCurrentIndex(0);
    FillEngineCombo(ui->cbEngines, AllRankEngines(), g_LastUsedEngine);
    connect(ui->cbKeyword, &QComboBox::editTextChanged, this, &TfrmGetTopURLs::updateActions);
    connect(ui->cbEngines, &QComboBox::currentIndexChanged, this, &TfrmGetTopURLs::updateActions);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateActions();
}

TfrmGetTopURLs::~TfrmGetTopURLs()
{
    delete ui;
}

TEngineInfo *TfrmGetTopURLs::Engine() const
{
    return static_cast<TEngineInfo *>(ui->cbEngines->currentData().value<void *>());
}

int TfrmGetTopURLs::MaxMatches() const
{
    bool ok = false;
    const int n = ui->cbMaxMatches->currentText().trimmed().toInt(&ok);
    return ok ? n : 10;
}

void TfrmGetTopURLs::updateActions()
{
    ui->btnOK->setEnabled(!ui->cbKeyword->currentText().trimmed().isEmpty() && Engine());
}

bool ShowGetTopURLs(QWidget *APopupParent, QString &AKeyword, TEngineInfo *&AEngine, int &AMaxMatches)
{
    TfrmGetTopURLs dialog(APopupParent);
    // On cancel the caller's three variables stay untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AKeyword = dialog.Form()->cbKeyword->currentText().trimmed();
    AEngine = dialog.Engine();
    AMaxMatches = dialog.MaxMatches();
    if (AEngine)
        g_LastUsedEngine = AEngine->Text;
    return true;
}
