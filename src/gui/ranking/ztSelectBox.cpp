/*
 * Lets the user pick a stored keyword collection in a combo box and tick the keywords to take
 * over. Choosing a collection refills the check list model, and the model's signals lead back to
 * updateActions(), which keeps the buttons in step with the ticks. SelectKeywordsFromBox() runs
 * the dialog modally and reads the ticks before the dialog is destroyed.
 */
#include "ranking/ztSelectBox.h"

#include "core/ztFormLang.h"
#include "core/ztTemplates.h"
#include "ranking/ztRankingModels.h"
#include "ui_ztSelectBox.h"

#include <QAction>

TfrmKeywordsFromBox::TfrmKeywordsFromBox(QWidget *AParent) : QDialog(AParent), ui(new Ui::frmKeywordsFromBox)
{
    ui->setupUi(this);
    m_model = new TKeywordCheckModel(this);
    ui->lvKeywords->setModel(m_model);
    const auto action = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        ui->lvKeywords->addAction(a);
        return a;
    };
    acCheckAll = action("acCheckAll", QStringLiteral("&Check All"));
    acUncheckAll = action("acUncheckAll", QStringLiteral("&Uncheck All"));
    acInvert = action("acInvert", QStringLiteral("Invert Selection"));
    ui->btnCheckAll->setDefaultAction(acCheckAll);
    ui->btnUncheckAll->setDefaultAction(acUncheckAll);
    ui->btnInvert->setDefaultAction(acInvert);
    m_lang = new TFormLang(this, QStringLiteral("frmKeywordsFromBox"));
    m_lang->Apply();

    connect(acCheckAll, &QAction::triggered, this, [this] { m_model->SetAllChecked(true); });
    connect(acUncheckAll, &QAction::triggered, this, [this] { m_model->SetAllChecked(false); });
    connect(acInvert, &QAction::triggered, this, [this] { m_model->InvertChecks(); });
    connect(m_model, &TKeywordCheckModel::checksChanged, this, &TfrmKeywordsFromBox::updateActions);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmKeywordsFromBox::updateActions);
    // Connected before the box is filled: the first addItem() makes row 0 current and so already
    // loads that collection.
    connect(ui->cbKeybox, &QComboBox::currentIndexChanged, this, &TfrmKeywordsFromBox::collectionChosen);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (KeywordsTemplates) {
        const TKeywordsTemplates *lists = KeywordsTemplates->Templates();
        for (int i = 0; i < lists->Count(); ++i)
            ui->cbKeybox->addItem(lists->Items(i)->Name);
    }
    if (ui->cbKeybox->count() > 0)
        ui->cbKeybox->setCurrentIndex(0);
    // Called directly for the case without collections: no index change is signalled then, and
    // index -1 must still empty the list and disable the buttons.
    collectionChosen(ui->cbKeybox->currentIndex());
}

TfrmKeywordsFromBox::~TfrmKeywordsFromBox()
{
    delete ui;
}

void TfrmKeywordsFromBox::collectionChosen(int AIndex)
{
    QStringList texts;
    // Combo rows were added in template order, so the row number is also the template's index.
    if (KeywordsTemplates && AIndex >= 0 && AIndex < KeywordsTemplates->Templates()->Count()) {
        const TKeywordItems *items = KeywordsTemplates->Templates()->Items(AIndex)->KeywordItems();
        for (int i = 0; i < items->Count(); ++i)
            texts << items->Items(i)->Text;
    }
    // The same list serves as texts and as checked texts, so a collection starts fully ticked and
    // ticks made in the previous one are dropped.
    m_model->SetItems(texts, texts);
    updateActions();
}

QStringList TfrmKeywordsFromBox::CheckedKeywords() const
{
    return m_model->CheckedTexts();
}

void TfrmKeywordsFromBox::updateActions()
{
    // OK needs at least one tick, while checking all or inverting needs just a non-empty list.
    const bool ticked = !m_model->CheckedTexts().isEmpty();
    ui->btnOK->setEnabled(ticked);
    acUncheckAll->setEnabled(ticked);
    acCheckAll->setEnabled(m_model->Count() > 0);
    acInvert->setEnabled(m_model->Count() > 0);
}

bool SelectKeywordsFromBox(QWidget *AParent, QStringList &AKeywords)
{
    TfrmKeywordsFromBox dialog(AParent);
    // On cancel the caller's list is left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AKeywords = dialog.CheckedKeywords();
    return true;
}
