/*
 * Edits one robots.txt element in a dialog with a page for each element type. EditRobotsElement
 * fills the dialog, runs it and writes back only when it was accepted. Fill copies the element
 * into FWork; the record buttons then change FWork's records at once through m_records, while the
 * text fields join them only in WriteTo. Changes of type, field text, record rows or selection
 * lead to updateOK, which decides what is enabled.
 */
#include "sitetools/ztRobotsElement.h"

#include "core/FormPlacement.h"
#include "core/ztFormLang.h"
#include "core/ztHelp.h"
#include "core/ztUtilsExt.h"
#include "sitetools/ztRobotsItemEdit.h"
#include "sitetools/ztRobotsModels.h"
#include "sitetools/ztRobotsPrompts.h"
#include "ui_ztRobotsElement.h"
#include "web/ThisAndThat.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr int kRobotsElementHelpContext = 42;

// The "..." of the button inside the URL field.
QIcon ellipsisIcon(const QWidget *AField)
{
    // The icon is a square as high as one text line, transparent so that the field shows through
    // behind the dots.
    const int side = AField->fontMetrics().height();
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(AField->font());
    painter.setPen(AField->palette().color(QPalette::ButtonText));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("..."));
    return QIcon(pixmap);
}

} // namespace

TfrmRobotsElement::TfrmRobotsElement(QWidget *AParent)
    : QDialog(AParent), ui(new Ui::frmRobotsElement)
{
    ui->setupUi(this);
    // The model keeps a pointer to the working copy's records. FWork may get new contents, but the
    // model then needs a Rebuild.
    m_records = new TRobotsRecordsModel(&FWork.Records, this);
    ui->lvRecords->setModel(m_records);
    ui->lvRecords->header()->setStretchLastSection(true);
    m_browse = ui->edURL->addAction(ellipsisIcon(ui->edURL), QLineEdit::TrailingPosition);
    m_browse->setObjectName(QStringLiteral("btnBrowseURL"));
    m_browse->setText(QStringLiteral("..."));
    m_lang = std::make_unique<TFormLang>(this, QStringLiteral("frmRobotsElement"));
    m_lang->Apply();
    LoadRobotsDialogSize(this, QStringLiteral("Tools\\Robots Editor\\Element"));
    applyTexts();
    connect(m_lang.get(), &TFormLang::LanguageApplied, this, &TfrmRobotsElement::applyTexts);

    connect(ui->cbElementType, &QComboBox::currentIndexChanged, this, &TfrmRobotsElement::typeChosen);
    for (QLineEdit *edit : {ui->edURL, ui->edSitemapComments, ui->edComments, ui->edName, ui->edValue,
                            ui->edCustomComments})
        connect(edit, &QLineEdit::textChanged, this, &TfrmRobotsElement::updateOK);
    // The selection model is created by setModel, so this connection has to come after it.
    connect(ui->lvRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmRobotsElement::updateOK);
    // An exclusion is acceptable only with at least one record, so row changes must reach updateOK
    // as well.
    connect(m_records, &QAbstractItemModel::modelReset, this, &TfrmRobotsElement::updateOK);
    connect(m_records, &QAbstractItemModel::rowsInserted, this, &TfrmRobotsElement::updateOK);
    connect(m_records, &QAbstractItemModel::rowsRemoved, this, &TfrmRobotsElement::updateOK);
    connect(ui->lvRecords, &QAbstractItemView::doubleClicked, this, &TfrmRobotsElement::EditRecord);
    connect(ui->btnEdit, &QPushButton::clicked, this, &TfrmRobotsElement::EditRecord);
    connect(ui->btnAddRobot, &QPushButton::clicked, this, &TfrmRobotsElement::AddRobot);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmRobotsElement::DeleteRecords);
    connect(ui->btnAddPath, &QPushButton::clicked, this, &TfrmRobotsElement::AddPath);
    connect(m_browse, &QAction::triggered, this, [this] {
        if (!ui->edURL->text().isEmpty())
            OpenInHTMLBrowser(ui->edURL->text());
    });
    connect(ui->btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kRobotsElementHelpContext); });
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing has called updateOK through the connections yet, so the buttons get their first
    // state here.
    updateOK();
}

TfrmRobotsElement::~TfrmRobotsElement()
{
    SaveFormPlacement(this, QStringLiteral("Tools\\Robots Editor\\Element"));
    delete ui;
}

// Runs at the start and after each language change. Clearing the list moves its index to -1, which
// would make typeChosen turn to the exclusion page; the blocked signals and the restored index
// keep the page and the choice as they were.
void TfrmRobotsElement::applyTexts()
{
    const int type = ui->cbElementType->currentIndex();
    const QSignalBlocker block(ui->cbElementType);
    ui->cbElementType->clear();
    ui->cbElementType->addItems(RobotsElementTypeNames());
    ui->cbElementType->setCurrentIndex(type);
    m_records->SetHeaders({m_lang->Tr(QStringLiteral("IDS_Type"), QStringLiteral("Type")),
                           m_lang->Tr(QStringLiteral("IDS_Value"), QStringLiteral("Value")),
                           m_lang->Tr(QStringLiteral("IDS_Comments"), QStringLiteral("Comments"))});
    ui->lvRecords->header()->resizeSection(0, 100);
    ui->lvRecords->header()->resizeSection(1, 150);
}

// Loads the working copy first and the fields after it. The value goes into both the URL and the
// custom value field, and the comment into all three comment fields, so a new element keeps them
// when its type is switched. The type of an existing element is locked.
void TfrmRobotsElement::Fill(const TZTRobotsElement &AElement, bool AIsNew)
{
    FIsNewElement = AIsNew;
    AElement.AssignTo(FWork);
    // AssignTo changed the records without the model's knowledge, so the views are told to read
    // them again.
    m_records->Rebuild();
    ui->cbElementType->setCurrentIndex(int(AElement.ElementType));
    // Called directly because setCurrentIndex sends no signal when the index is already the wanted
    // one.
    typeChosen(int(AElement.ElementType));
    ui->cbElementType->setEnabled(AIsNew);
    ui->edURL->setText(AElement.Value);
    ui->edValue->setText(AElement.Value);
    ui->edName->setText(AElement.Name);
    for (QLineEdit *edit : {ui->edSitemapComments, ui->edComments, ui->edCustomComments})
        edit->setText(AElement.Comment);
    updateOK();
}

// Takes over only the fields of the chosen type; the others stay as Fill copied them. A comment
// element, for example, keeps its Name and Value untouched.
void TfrmRobotsElement::WriteTo(TZTRobotsElement &AElement)
{
    // With no choice the index is -1, which the clamp turns into 0.
    FWork.ElementType = TRobotsElementType(std::clamp(ui->cbElementType->currentIndex(), 0, int(reCustom)));
    switch (FWork.ElementType) {
    // The records were changed in FWork as they were edited, so there is no field left to collect.
    case reExclusion:
        break;
    case reSitemap:
        FWork.Value = ui->edURL->text();
        FWork.Comment = ui->edSitemapComments->text();
        break;
    case reComment:
        FWork.Comment = ui->edComments->text();
        break;
    case reCustom:
        FWork.Name = ui->edName->text();
        FWork.Value = ui->edValue->text();
        FWork.Comment = ui->edCustomComments->text();
        break;
    }
    FWork.AssignTo(AElement);
}

void TfrmRobotsElement::typeChosen(int AIndex)
{
    // The order must match the numbers of TRobotsElementType, because Fill passes the type as the
    // index: 1 gives the sitemap page. An index outside the list, such as -1, falls back to the
    // exclusion page.
    const QList<QWidget *> pages{ui->tsExclusion, ui->tsSitemap, ui->tsComments, ui->tsCustom};
    ui->pcElement->setCurrentWidget(pages.value(AIndex, ui->tsExclusion));
    updateOK();
}

// Judges only the page that is showing, so text left on a hidden page cannot block OK. A sitemap
// needs a valid URL, a comment its text and a custom element its name; the remaining fields may be
// empty as far as ok is concerned.
void TfrmRobotsElement::updateOK()
{
    QStringList fields;
    bool ok = false;
    const QWidget *page = ui->pcElement->currentWidget();
    if (page == ui->tsExclusion) {
        // The list of fields stays empty here, and all_of is true for an empty list, so the record
        // count alone decides.
        ok = m_records->rowCount() > 0;
    } else if (page == ui->tsSitemap) {
        ok = IsValidURL(ui->edURL->text());
        fields = {ui->edURL->text(), ui->edSitemapComments->text()};
    } else if (page == ui->tsComments) {
        ok = !ui->edComments->text().isEmpty();
        fields = {ui->edComments->text()};
    } else {
        ok = !ui->edName->text().isEmpty();
        fields = {ui->edName->text(), ui->edValue->text(), ui->edCustomComments->text()};
    }
    m_browse->setEnabled(IsValidURL(ui->edURL->text()));
    // A line break in a field would write lines of its own.
    ui->btnOK->setEnabled(ok && std::all_of(fields.begin(), fields.end(), IsValidRobotsFieldText));
    const bool selected = ui->lvRecords->selectionModel()->hasSelection();
    ui->btnEdit->setEnabled(selected);
    ui->btnDelete->setEnabled(selected);
}

void TfrmRobotsElement::AddRobot()
{
    editNewRecord(m_records->AddAgent());
}

void TfrmRobotsElement::AddPath()
{
    editNewRecord(m_records->AddDisallow());
}

void TfrmRobotsElement::editNewRecord(TZTRobotsRecord *ARecord)
{
    // The record stands where it was added; Cancel takes it out again.
    if (!EditRobotsRecord(ARecord, true, this)) {
        m_records->RemoveRecord(FWork.Records.IndexOf(ARecord));
        return;
    }
    // The row is looked up from the record, since a new agent goes in at the records'
    // AgentPosition, which need not be the end.
    const int row = FWork.Records.IndexOf(ARecord);
    // The view learned of the row when it still held its initial values, so it must be told about
    // the edited ones.
    m_records->RecordChanged(row);
    ui->lvRecords->setCurrentIndex(m_records->index(row, 0));
}

// Works on the current row. Without one the row is -1, RecordAt returns null and nothing opens.
// After Cancel the record is unchanged, so no update is sent.
void TfrmRobotsElement::EditRecord()
{
    const int row = ui->lvRecords->currentIndex().row();
    TZTRobotsRecord *record = m_records->RecordAt(row);
    if (record && EditRobotsRecord(record, false, this))
        m_records->RecordChanged(row);
}

void TfrmRobotsElement::DeleteRecords()
{
    QList<int> rows;
    for (const QModelIndex &index : ui->lvRecords->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty()
        || !RobotsConfirm(this, m_lang->Tr(QStringLiteral("IDS_0"),
                                           QStringLiteral("Are you sure you want to delete the selected item(s)?"))))
        return;
    // Highest row first, so that a removal does not shift the rows still to come. With rows 1 and
    // 3 selected, removing 1 first would turn 3 into 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        m_records->RemoveRecord(row);
}

bool EditRobotsElement(TZTRobotsElement *AElement, bool AIsNew, QWidget *AParent)
{
    if (!AElement)
        return false;
    TfrmRobotsElement dialog(AParent ? AParent : QApplication::activeWindow());
    dialog.Fill(*AElement, AIsNew);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // After exec the dialog is hidden but still exists, so its fields can be read here.
    dialog.WriteTo(*AElement);
    return true;
}
