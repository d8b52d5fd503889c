/*
 * Fills a one-page dialog from a template, lets the user edit it, and copies the controls back
 * once accept() has passed its checks. The template's class, found by casts in pageOf(), picks the
 * page, the name field and the help topic; LoadFromItem() and SaveToItem() branch on the same
 * casts and have to mirror each other. While the dialog is open the keywords live in FKeywords,
 * where a loaded row carries a pointer to its stored item. Signals are connected before loading,
 * and the Update methods work out control states from the current contents, not from stored flags.
 */
#include "core/ztTemplateProperties.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztHelp.h"
#include "core/ztProjectSetup.h"
#include "core/ztTemplates.h"
#include "core/ztToolRegistry.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "core/ShellPrompts.h"
#include "core/ztEditorHelpers.h"
#include "core/ztInputQueryDlg.h"
#include "ui_ztTemplateProperties.h"
#include "web/ThisAndThat.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QStandardItemModel>

namespace {

// The values serve as tab indexes of PageControl and as offsets for the help topics, so their
// order has to match the tabs in the form.
enum TemplatePage { pgWebsite, pgKeywords, pgCustomer, pgSubmission, pgAccess, pgReport };

// The page number is added to this: the access page, number 4, opens topic 2174.
constexpr int kHelpContextBase = 2170;
// Holds a row's TKeywordItem pointer as a void pointer. Rows added or replaced in the dialog have
// no such data, and reading it gives null.
constexpr int KeywordItemRole = Qt::UserRole + 1;

// The combo's order of the style sheet kinds.
const TReportCSSType kCSSOrder[] = {rcssCustom, rcssBlue, rcssSilver, rcssRed};

// Report is the fallback without a test of its own, so an item that fits none of the casts is
// treated as a report here and in NameEdit().
int pageOf(const TBaseTemplateItem *item)
{
    if (qobject_cast<const TWebsiteTemplateItem *>(item))
        return pgWebsite;
    if (qobject_cast<const TKeywordsTemplateItem *>(item))
        return pgKeywords;
    if (qobject_cast<const TCustomerTemplateItem *>(item))
        return pgCustomer;
    if (qobject_cast<const TSubmissionTemplateItem *>(item))
        return pgSubmission;
    if (qobject_cast<const TAccessTemplateItem *>(item))
        return pgAccess;
    return pgReport;
}

// Changes only what is displayed; text() still returns the real password, so saving works the same
// with the mask on or off.
void setMasked(QLineEdit *edit, bool masked)
{
    edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

// The stored salutation selects its entry; one the list lacks is kept as it was.
void loadSalutation(QComboBox *combo, const QString &text)
{
    vx::gui::SelectComboByText(combo, text);
}

// Index -1 means that no entry is selected; the old text is then returned, so saving does not
// blank it.
QString savedSalutation(const QComboBox *combo, const QString &old)
{
    return combo->currentIndex() >= 0 ? combo->currentText() : old;
}

// The target is written only when ComboID() reports an ID. On false it keeps its stored value, and
// the initial 0 never reaches it.
void saveID(const QComboBox *combo, int &target)
{
    int id = 0;
    if (vx::gui::ComboID(combo, id))
        target = id;
}

} // namespace

TfrmTemplateEditor::TfrmTemplateEditor(TBaseTemplateItem *AItem, bool ANew, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmTemplateEditor>()), FItem(AItem),
      FKeywords(new QStandardItemModel(this))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLang = new TFormLang(this, QStringLiteral("TfrmTemplateEditor"));
    FLang->Apply();
    // setModel() gives the view a new selection model, so the connection to selectionModel() below
    // has to come after this line.
    ui->lbKeywords->setModel(FKeywords);

    // Without the data module these lists are not filled; saveID() then keeps the template's IDs
    // as long as ComboID() finds none.
    if (DM) {
        vx::gui::FillComboFromTable(ui->cbWebLanguage, DM->cdLanguages);
        for (QComboBox *c : {ui->cbWebCountry, ui->cbCusCountry, ui->cbSubCountry})
            vx::gui::FillComboFromTable(c, DM->cdCountries);
    }

    // Only the page of the template's kind stays.
    const int page = pageOf(AItem);
    // Fetched as a pointer before any tab goes, because each removal shifts the indexes behind it.
    // The loop runs from the last tab down for the same reason.
    QWidget *keep = ui->PageControl->widget(page);
    for (int i = ui->PageControl->count() - 1; i >= 0; --i)
        if (ui->PageControl->widget(i) != keep)
            ui->PageControl->removeTab(i);
    // removeTab() takes a page out of the tabs without deleting it. The other pages live on
    // hidden, so UpdateButtons() can use the keyword controls whatever the template's kind.
    for (QWidget *w : {ui->tsWebsite, ui->tsKeywords, ui->tsCustomer, ui->tsSubmission, ui->tsAccess, ui->tsReport})
        if (w != keep)
            w->hide();

    // ANew affects the caption only; loading, checking and saving are the same for new and
    // existing templates.
    if (ANew)
        setWindowTitle(FLang->Tr(QStringLiteral("IDS_1"), QStringLiteral("New Template")));
    else
        setWindowTitle(vx::formatMessage(FLang->Tr(QStringLiteral("IDS_2"), QStringLiteral("%s Properties")),
                                         {AItem->Name}));

    // OK runs the override below, which checks and then saves. Cancel goes straight to
    // QDialog::reject and leaves the template as it was.
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmTemplateEditor::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The page is captured by value, since the constructor's local is gone by the time the button
    // is clicked.
    connect(ui->btnHelp, &QPushButton::clicked, this, [page] { ShowHelpContext(kHelpContextBase + page); });
    for (QLineEdit *e : {ui->edtWebName, ui->edtKwName, ui->edtCusName, ui->edtSubName, ui->edtAccName, ui->edtRepName})
        connect(e, &QLineEdit::textChanged, this, &TfrmTemplateEditor::UpdateButtons);

    // Keywords
    connect(ui->edtKeyword, &QLineEdit::textChanged, this, &TfrmTemplateEditor::UpdateButtons);
    connect(ui->lbKeywords->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmTemplateEditor::KeywordSelected);
    connect(FKeywords, &QAbstractItemModel::rowsInserted, this, &TfrmTemplateEditor::UpdateButtons);
    connect(FKeywords, &QAbstractItemModel::rowsRemoved, this, &TfrmTemplateEditor::UpdateButtons);
    connect(ui->btnKwAdd, &QPushButton::clicked, this, &TfrmTemplateEditor::KeywordAdd);
    connect(ui->btnKwReplace, &QPushButton::clicked, this, &TfrmTemplateEditor::KeywordReplace);
    connect(ui->btnKwDelete, &QPushButton::clicked, this, &TfrmTemplateEditor::KeywordDelete);
    connect(ui->btnKwClear, &QPushButton::clicked, this, &TfrmTemplateEditor::KeywordClear);
    connect(ui->btnKwLoadFile, &QPushButton::clicked, this, &TfrmTemplateEditor::KeywordsFromFile);
    connect(ui->btnKwClipboard, &QPushButton::clicked, this, &TfrmTemplateEditor::KeywordsFromClipboard);
    connect(ui->btnKwLoadURL, &QPushButton::clicked, this, &TfrmTemplateEditor::KeywordsFromURL);
    connect(ui->btnKwCurrentProject, &QPushButton::clicked, this, &TfrmTemplateEditor::KeywordsFromProject);
    // The clipboard can change in another program while the dialog is open, and the import button
    // has to follow.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfrmTemplateEditor::UpdateButtons);
    // Lets eventFilter() see Enter before the field and the dialog handle it.
    ui->edtKeyword->installEventFilter(this);

    // Passwords and access
    connect(ui->chkSubMask, &QCheckBox::toggled, this, [this](bool on) { setMasked(ui->edtSubPassword, on); });
    connect(ui->chkAccMask, &QCheckBox::toggled, this, [this](bool on) { setMasked(ui->edtAccPassword, on); });
    connect(ui->cbAccLocation, &QComboBox::currentIndexChanged, this, &TfrmTemplateEditor::UpdateAccessGroups);
    connect(ui->btnAccBrowse, &QPushButton::clicked, this, [this] {
        // An empty result means no folder was chosen, and the field then keeps its text.
        const QString folder = vx::gui::pickFolder(this, QString(), ui->edtAccLocalFolder->text());
        if (!folder.isEmpty())
            ui->edtAccLocalFolder->setText(QDir::toNativeSeparators(folder));
    });

    // Report
    connect(ui->cbRepCSS, &QComboBox::currentIndexChanged, this, &TfrmTemplateEditor::UpdateCSSControls);
    connect(ui->btnRepSelectCSS, &QPushButton::clicked, this, &TfrmTemplateEditor::SelectCSS);
    connect(ui->btnRepSelectLogo, &QPushButton::clicked, this, &TfrmTemplateEditor::SelectLogo);
    connect(ui->btnRepDefaultLogo, &QPushButton::clicked, this, &TfrmTemplateEditor::RestoreDefaultLogo);

    // Controls signal only real changes: setting location 0 on a combo already at 0 emits nothing.
    // The three updates are therefore called once by hand after loading.
    LoadFromItem();
    UpdateAccessGroups();
    UpdateCSSControls();
    UpdateButtons();
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
TfrmTemplateEditor::~TfrmTemplateEditor() = default;

// The constructor removed all other tabs, so the remaining page is at index 0 whatever its
// TemplatePage value.
QWidget *TfrmTemplateEditor::VisiblePage() const
{
    return ui->PageControl->widget(0);
}

QLineEdit *TfrmTemplateEditor::NameEdit() const
{
    switch (pageOf(FItem)) {
    case pgWebsite:
        return ui->edtWebName;
    case pgKeywords:
        return ui->edtKwName;
    case pgCustomer:
        return ui->edtCusName;
    case pgSubmission:
        return ui->edtSubName;
    case pgAccess:
        return ui->edtAccName;
    default:
        return ui->edtRepName;
    }
}

// ---------------------------------------------------------------- filling and writing back

void TfrmTemplateEditor::LoadFromItem()
{
    NameEdit()->setText(FItem->Name);
    if (auto *t = qobject_cast<TWebsiteTemplateItem *>(FItem)) {
        ui->edtWebTitle->setText(t->Title);
        ui->edtWebURL->setText(t->URL);
        vx::gui::SelectComboByID(ui->cbWebLanguage, t->Language);
        ui->edtWebDescription->setPlainText(t->DescriptionShort);
        vx::gui::SelectComboByID(ui->cbWebCountry, t->Country);
    } else if (auto *t = qobject_cast<TKeywordsTemplateItem *>(FItem)) {
        // The pointer travels with the row because the text alone would not tell SaveToItem()
        // which stored item the row came from.
        for (const TKeywordLine &line : t->Keywords()) {
            auto *row = new QStandardItem(line.Text);
            row->setData(QVariant::fromValue(static_cast<void *>(line.Item)), KeywordItemRole);
            FKeywords->appendRow(row);
        }
        // Starts on the first keyword; an empty list passes -1, which clears the selection and the
        // edit field.
        SelectKeyword(FKeywords->rowCount() > 0 ? 0 : -1);
    } else if (auto *t = qobject_cast<TCustomerTemplateItem *>(FItem)) {
        ui->edtCusFirstName->setText(t->FirstName);
        ui->edtCusLastName->setText(t->LastName);
        loadSalutation(ui->cbCusSalutation, t->Salution);
        ui->edtCusEmail->setText(t->GeneralEmail);
        ui->edtCusCompany->setText(t->Company);
        vx::gui::SelectComboByID(ui->cbCusCountry, t->Country);
        ui->edtCusState->setText(t->State);
        ui->edtCusPostCode->setText(t->PostCode);
        ui->edtCusCity->setText(t->City);
        ui->edtCusAddress->setText(t->Address);
        ui->edtCusPhone->setText(t->Phone);
        ui->edtCusFax->setText(t->Fax);
    } else if (auto *t = qobject_cast<TSubmissionTemplateItem *>(FItem)) {
        ui->edtSubFirstName->setText(t->FirstName);
        ui->edtSubLastName->setText(t->LastName);
        loadSalutation(ui->cbSubSalutation, t->Salution);
        ui->edtSubEmail->setText(t->WebmasterEmail);
        ui->edtSubUserName->setText(t->UserName);
        ui->edtSubPassword->setText(t->UserPassword());
        ui->edtSubCompany->setText(t->Company);
        vx::gui::SelectComboByID(ui->cbSubCountry, t->Country);
        ui->edtSubState->setText(t->State);
        ui->edtSubPostCode->setText(t->PostCode);
        ui->edtSubCity->setText(t->City);
        ui->edtSubAddress->setText(t->Address);
        ui->edtSubPhone->setText(t->Phone);
        ui->edtSubFax->setText(t->Fax);
    } else if (auto *t = qobject_cast<TAccessTemplateItem *>(FItem)) {
        // The enum value is used directly as the combo index, so the entries have to stand in the
        // order of TLocationType.
        ui->cbAccLocation->setCurrentIndex(int(t->LocationType));
        ui->edtAccLocalFolder->setText(t->LocalFolder);
        ui->edtAccHost->setText(t->HostName);
        ui->edtAccPort->setValue(t->HostPort);
        ui->edtAccPath->setText(t->HostDir);
        ui->edtAccUserName->setText(t->UserName);
        ui->edtAccPassword->setText(t->Password());
        ui->chkAccPassive->setChecked(t->Passive);
        // Set as free text, so a page name that is not among the combo's entries is shown too.
        ui->cbAccDefFile->setEditText(t->DefaultPage);
    } else if (auto *t = qobject_cast<TReportTemplateItem *>(FItem)) {
        // The position in kCSSOrder is the combo index: rcssSilver gives 2. A kind not in the
        // table gives 4, one past the end, and entry 1, blue, is shown instead.
        const int css = int(std::find(std::begin(kCSSOrder), std::end(kCSSOrder), t->ReportCSS) - std::begin(kCSSOrder));
        ui->cbRepCSS->setCurrentIndex(css < 4 ? css : 1);
        if (t->ReportCSS == rcssCustom)
            ui->edtRepCustomCSS->setText(t->ReportCustomCSS);
        // An empty stored text stands for the default, which is shown in full so that the user can
        // edit it.
        ui->memRepDesc->setPlainText(t->ReportDesc.isEmpty() ? strSReportDescA : t->ReportDesc);
        ui->memRepFooter->setPlainText(t->ReportFooter.isEmpty() ? strSReportFooter : t->ReportFooter);
        // An empty path stands for the built-in logo.
        if (t->ReportLogo.isEmpty()) {
            RestoreDefaultLogo();
        } else {
            // The path stays in the field even if the image cannot be read; the caption then shows
            // the reason.
            ui->edtRepLogo->setText(t->ReportLogo);
            QString error;
            if (!LoadLogo(t->ReportLogo, error))
                ui->lblRepLogoCaption->setText(error);
        }
    }
}

void TfrmTemplateEditor::SaveToItem()
{
    // Trimmed in the same way as in accept(), so the name stored is the one that was checked for
    // duplicates.
    FItem->Name = NameEdit()->text().trimmed();
    if (auto *t = qobject_cast<TWebsiteTemplateItem *>(FItem)) {
        t->Title = ui->edtWebTitle->text();
        t->URL = ui->edtWebURL->text();
        saveID(ui->cbWebLanguage, t->Language);
        t->DescriptionShort = ui->edtWebDescription->toPlainText();
        saveID(ui->cbWebCountry, t->Country);
    } else if (auto *t = qobject_cast<TKeywordsTemplateItem *>(FItem)) {
        TKeywordLines lines;
        // Rows are collected in list order, each text together with its item pointer, which is
        // null for keywords new in this dialog.
        for (int r = 0; r < FKeywords->rowCount(); ++r) {
            const QStandardItem *row = FKeywords->item(r);
            lines.append({row->text(), static_cast<TKeywordItem *>(row->data(KeywordItemRole).value<void *>())});
        }
        t->StringsToKeywordItems(lines);
    } else if (auto *t = qobject_cast<TCustomerTemplateItem *>(FItem)) {
        t->FirstName = ui->edtCusFirstName->text();
        t->LastName = ui->edtCusLastName->text();
        t->Salution = savedSalutation(ui->cbCusSalutation, t->Salution);
        t->GeneralEmail = ui->edtCusEmail->text();
        t->Company = ui->edtCusCompany->text();
        saveID(ui->cbCusCountry, t->Country);
        t->State = ui->edtCusState->text();
        t->PostCode = ui->edtCusPostCode->text();
        t->City = ui->edtCusCity->text();
        t->Address = ui->edtCusAddress->text();
        t->Phone = ui->edtCusPhone->text();
        t->Fax = ui->edtCusFax->text();
    } else if (auto *t = qobject_cast<TSubmissionTemplateItem *>(FItem)) {
        t->FirstName = ui->edtSubFirstName->text();
        t->LastName = ui->edtSubLastName->text();
        t->Salution = savedSalutation(ui->cbSubSalutation, t->Salution);
        t->WebmasterEmail = ui->edtSubEmail->text();
        t->UserName = ui->edtSubUserName->text();
        t->SetUserPassword(ui->edtSubPassword->text());
        t->Company = ui->edtSubCompany->text();
        saveID(ui->cbSubCountry, t->Country);
        t->State = ui->edtSubState->text();
        t->PostCode = ui->edtSubPostCode->text();
        t->City = ui->edtSubCity->text();
        t->Address = ui->edtSubAddress->text();
        t->Phone = ui->edtSubPhone->text();
        t->Fax = ui->edtSubFax->text();
    } else if (auto *t = qobject_cast<TAccessTemplateItem *>(FItem)) {
        // No selection, index -1, becomes 0, in line with UpdateAccessGroups(), which shows the
        // local group for it.
        t->LocationType = TLocationType(qBound(0, ui->cbAccLocation->currentIndex(), 2));
        t->LocalFolder = ui->edtAccLocalFolder->text();
        t->HostName = ui->edtAccHost->text();
        t->HostPort = ui->edtAccPort->value();
        t->HostDir = ui->edtAccPath->text();
        t->UserName = ui->edtAccUserName->text();
        t->SetPassword(ui->edtAccPassword->text());
        t->Passive = ui->chkAccPassive->isChecked();
        t->DefaultPage = ui->cbAccDefFile->currentText();
    } else if (auto *t = qobject_cast<TReportTemplateItem *>(FItem)) {
        const int css = ui->cbRepCSS->currentIndex();
        // With no selection, index -1, the stored kind is left alone.
        if (css >= 0 && css < 4)
            t->ReportCSS = kCSSOrder[css];
        t->ReportCustomCSS = ui->edtRepCustomCSS->text();
        // The default texts are kept empty, so they follow later changes of the default.
        const QString desc = ui->memRepDesc->toPlainText(), footer = ui->memRepFooter->toPlainText();
        t->ReportDesc = desc == strSReportDescA ? QString() : desc;
        t->ReportFooter = footer == strSReportFooter ? QString() : footer;
        const QString logo = ui->edtRepLogo->text();
        // A path that does not lead to a file is stored as empty, so the next load shows the
        // default logo.
        t->ReportLogo = !logo.isEmpty() && QFileInfo(logo).isFile() ? logo : QString();
    }
}

void TfrmTemplateEditor::accept()
{
    // accept() is public and can be called without a click on OK, so the button's condition, a
    // name that is not blank, is tested again.
    if (!ui->btnOK->isEnabled())
        return;
    QLineEdit *email = nullptr;
    if (pageOf(FItem) == pgCustomer)
        email = ui->edtCusEmail;
    else if (pageOf(FItem) == pgSubmission)
        email = ui->edtSubEmail;
    // A blank address passes without a question. An invalid one is not forbidden; it needs a Yes,
    // and any other answer puts the focus back on the field.
    if (email && !email->text().isEmpty() && !IsValidEmail(email->text())) {
        const QString text = vx::formatMessage(
            FLang->Tr(QStringLiteral("IDS_6"), QStringLiteral("The entered Email \"%s\" is invalid. Are you sure you want to use it?")),
            {email->text()});
        if (vx::gui::askUser(this, QString(), text) != QMessageBox::Yes) {
            email->setFocus();
            return;
        }
    }
    const QString name = NameEdit()->text().trimmed();
    // The cast gives null when the item does not belong to a TBaseTemplates collection; the name
    // is then not compared with others.
    if (auto *templates = qobject_cast<TBaseTemplates *>(FItem->Collection())) {
        for (int i = 0; i < templates->Count(); ++i) {
            TBaseTemplateItem *other = templates->Items(i);
            // The item is itself in the collection and has to be skipped, or an unchanged name
            // would clash with itself. "News" and "news" count as the same name.
            if (other != FItem && other->Name.compare(name, Qt::CaseInsensitive) == 0) {
                vx::gui::showWarning(this, FLang->Tr(QStringLiteral("IDS_0"),
                                                     QStringLiteral("Another template with the same name already exists. Please choose different name.")));
                NameEdit()->setFocus();
                return;
            }
        }
    }
    // Nothing before this line changes the template, so each early return above leaves it
    // untouched and the dialog open.
    SaveToItem();
    QDialog::accept();
}

// ---------------------------------------------------------------- button states

void TfrmTemplateEditor::UpdateButtons()
{
    // A name of spaces only counts as empty and keeps OK disabled.
    ui->btnOK->setEnabled(!NameEdit()->text().trimmed().isEmpty());
    const QString text = ui->edtKeyword->text().trimmed();
    // Selecting a row copies its text into the field, which makes it a duplicate, so Add and
    // Replace stay disabled until the text is edited.
    const bool canAdd = !text.isEmpty() && !vx::ContainsText(KeywordTexts(), text);
    const bool selected = SelectedKeyword() >= 0;
    ui->btnKwAdd->setEnabled(canAdd);
    ui->btnKwReplace->setEnabled(canAdd && selected);
    ui->btnKwDelete->setEnabled(selected);
    ui->btnKwClear->setEnabled(FKeywords->rowCount() > 0);
    // The clipboard may return no data object at all, hence the null test before hasText(). The
    // button also needs a registered import tool.
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    ui->btnKwClipboard->setEnabled(bool(ToolProviders().ImportKeywordsFromClipboard) && clip && clip->hasText()
                                   && !clip->text().isEmpty());
    ui->btnKwLoadURL->setEnabled(bool(ToolProviders().GetKeywordsFromURL));
}

void TfrmTemplateEditor::UpdateAccessGroups()
{
    // Index -1, nothing selected, counts as local.
    const bool local = ui->cbAccLocation->currentIndex() <= 0;
    ui->gbAccLocal->setVisible(local);
    ui->gbAccServer->setVisible(!local);
    ui->lblAccFtpClear->setVisible(ui->cbAccLocation->currentIndex() == int(tlFTP));
}

void TfrmTemplateEditor::UpdateCSSControls()
{
    // Entry 0 is rcssCustom in kCSSOrder; if that table is reordered, this test has to change with
    // it.
    const bool custom = ui->cbRepCSS->currentIndex() == 0;
    for (QWidget *w : {static_cast<QWidget *>(ui->edtRepCustomCSS), static_cast<QWidget *>(ui->btnRepSelectCSS),
                       static_cast<QWidget *>(ui->lblRepCustomCSS)})
        w->setEnabled(custom);
}

// ---------------------------------------------------------------- keywords

QStringList TfrmTemplateEditor::KeywordTexts() const
{
    QStringList texts;
    for (int r = 0; r < FKeywords->rowCount(); ++r)
        texts << FKeywords->item(r)->text();
    return texts;
}

int TfrmTemplateEditor::SelectedKeyword() const
{
    // A view can have a current row that is not selected, so both are required; otherwise Delete
    // and Replace could act on a row the user does not see marked.
    const QModelIndex current = ui->lbKeywords->currentIndex();
    return current.isValid() && ui->lbKeywords->selectionModel()->isSelected(current) ? current.row() : -1;
}

void TfrmTemplateEditor::SelectKeyword(int ARow)
{
    // Any row outside the list, usually -1, means no selection.
    if (ARow < 0 || ARow >= FKeywords->rowCount()) {
        ui->lbKeywords->selectionModel()->clearCurrentIndex();
        ui->lbKeywords->selectionModel()->clearSelection();
    } else {
        ui->lbKeywords->setCurrentIndex(FKeywords->index(ARow, 0));
    }
    // Called directly because currentChanged may not fire: after a replace the same row is still
    // current, yet the edit field has to take the new text.
    KeywordSelected();
}

void TfrmTemplateEditor::KeywordSelected()
{
    const int row = SelectedKeyword();
    ui->edtKeyword->setText(row >= 0 ? FKeywords->item(row)->text() : QString());
    // Needed even after setText(), which emits nothing when the text is the same although the
    // selection may have changed.
    UpdateButtons();
}

void TfrmTemplateEditor::AppendKeywords(const QStringList &AKeywords)
{
    // The list grows along with the model, so repeats within AKeywords are caught as well: "Shoes"
    // followed by "shoes " adds one row.
    QStringList present = KeywordTexts();
    for (const QString &k : AKeywords) {
        const QString text = k.trimmed();
        if (text.isEmpty() || vx::ContainsText(present, text))
            continue;
        FKeywords->appendRow(new QStandardItem(text));
        present << text;
    }
    UpdateButtons();
}

void TfrmTemplateEditor::KeywordAdd()
{
    // eventFilter() calls this without looking at the button, so the test here keeps blank and
    // duplicate texts out and leaves them in the field.
    if (!ui->btnKwAdd->isEnabled())
        return;
    AppendKeywords({ui->edtKeyword->text()});
    ui->edtKeyword->clear();
}

void TfrmTemplateEditor::KeywordReplace()
{
    const int row = SelectedKeyword();
    const QString text = ui->edtKeyword->text().trimmed();
    // The new text has to differ from all listed keywords, the selected one included.
    if (row < 0 || text.isEmpty() || vx::ContainsText(KeywordTexts(), text))
        return;
    // Another keyword: the research data of the old one does not apply.
    auto *item = new QStandardItem(text);
    // The model owns its items and deletes the old one here. The new item carries no TKeywordItem
    // pointer.
    FKeywords->setItem(row, item);
    SelectKeyword(row);
}

void TfrmTemplateEditor::KeywordDelete()
{
    const int row = SelectedKeyword();
    if (row < 0)
        return;
    FKeywords->removeRow(row);
    // Moves to the row above: deleting row 3 selects row 2. Deleting row 0 selects the new row 0,
    // or nothing when the list is now empty.
    SelectKeyword(row > 0 ? row - 1 : (FKeywords->rowCount() > 0 ? 0 : -1));
}

void TfrmTemplateEditor::KeywordClear()
{
    // clear() resets the model and emits no rowsRemoved, so the buttons are refreshed through
    // SelectKeyword() instead.
    FKeywords->clear();
    SelectKeyword(-1);
}

void TfrmTemplateEditor::KeywordsFromFile()
{
    const QStringList files = vx::gui::pickOpenFiles(
        this, QString(), QString(),
        FLang->Tr(QStringLiteral("IDS_FilterText"), QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*")), false);
    if (files.isEmpty())
        return;
    // The lines are read completely before any is added, so a read error leaves the keyword list
    // as it was.
    try {
        AppendKeywords(vx::gui::ReadTextLines(files.first()));
    } catch (const vx::Error &e) {
        vx::gui::showWarning(this, e.message());
    }
}

void TfrmTemplateEditor::KeywordsFromClipboard()
{
    QStringList keywords;
    if (Tools::ImportKeywordsFromClipboard(this, keywords))
        AppendKeywords(keywords);
}

void TfrmTemplateEditor::KeywordsFromURL()
{
    // Tested before the input box, so nobody types a URL for a tool that is not there.
    if (!ToolProviders().GetKeywordsFromURL) {
        ShowToolNotAvailable(this);
        return;
    }
    QString url;
    if (!ShowInputQuery(FLang->Tr(QStringLiteral("IDS_24"), QStringLiteral("Import keywords from URL")),
                        FLang->Tr(QStringLiteral("IDS_25"), QStringLiteral("Enter URL:")), url, QString(), this))
        return;
    QStringList keywords;
    if (Tools::GetKeywordsFromURL(url, keywords))
        AppendKeywords(keywords);
}

void TfrmTemplateEditor::KeywordsFromProject()
{
    if (!CurrentProject || CurrentProject->Keywords()->Count() == 0)
        return;
    // PrimaryKeyword() goes first; if the list repeats it, AppendKeywords() drops the second one,
    // and it skips an empty one too.
    AppendKeywords(QStringList{CurrentProject->PrimaryKeyword()} + CurrentProject->Keywords()->List());
}

bool TfrmTemplateEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->edtKeyword && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A comma or semicolon ends a keyword as Enter does.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->text() == QLatin1String(",")
            || key->text() == QLatin1String(";")) {
            KeywordAdd();
            // The key is consumed even when nothing could be added, so Enter does not press the
            // dialog's default button and a typed separator does not land in the field.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- report

bool TfrmTemplateEditor::LoadLogo(const QString &AFileName, QString &AError)
{
    QImageReader reader(AFileName);
    const QImage image = reader.read();
    // On failure the preview is emptied and the reader's message is handed back; how to show it is
    // left to the caller.
    if (image.isNull()) {
        AError = reader.errorString();
        ui->imgRepLogo->clear();
        return false;
    }
    // Scaled to fit with its proportions kept: a 400 x 200 image in a 100 x 100 label becomes 100
    // x 50.
    ui->imgRepLogo->setPixmap(QPixmap::fromImage(
        image.scaled(ui->imgRepLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}

void TfrmTemplateEditor::RestoreDefaultLogo()
{
    try {
        // The logo is written out of the program's resources as a real file, into the temporary
        // folder when no report folder is set.
        const QString folder = g_ReportFolder.isEmpty() ? TempFolder : g_ReportFolder;
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(DefaultLogoFileName);
        QFile resource(ReportResourcePath(DefaultLogoResource));
        if (!resource.open(QIODevice::ReadOnly))
            throw vx::Error(resource.errorString());
        const QByteArray data = resource.readAll();
        vx::saveFileSafely(file, [&data](QIODevice &device) {
            // A short write counts as a failure and is raised from inside the callback.
            if (device.write(data) != data.size())
                throw vx::Error(device.errorString());
        });
        QString error;
        if (!LoadLogo(file, error))
            throw vx::Error(error);
        // Reached only once the preview has loaded, so a failure leaves the path field unchanged.
        // Empty and disabled marks the default logo; SelectLogo() enables the field again.
        ui->edtRepLogo->clear();
        ui->edtRepLogo->setEnabled(false);
        ui->lblRepLogoCaption->clear();
    } catch (const vx::Error &e) {
        ui->lblRepLogoCaption->setText(e.message());
    }
}

void TfrmTemplateEditor::SelectLogo()
{
    ui->lblRepLogoCaption->setText(FLang->Tr(QStringLiteral("ID_NOIMAGE"), QStringLiteral("Image not found")));
    // The current path is offered as the starting point only if it is an existing file.
    const QString current = ui->edtRepLogo->text();
    const QStringList files = vx::gui::pickOpenFiles(
        this, QString(), QFileInfo(current).isFile() ? current : QString(),
        FLang->Tr(QStringLiteral("IDS_FilterImage"),
                  QStringLiteral("Image Files (*.png;*.gif;*.jpg;*.jpeg;)|*.png;*.gif;*.jpg;*.jpeg;|All Files (*.*)|*.*")),
        false);
    if (files.isEmpty())
        return;
    QString error;
    if (!LoadLogo(files.first(), error)) {
        vx::gui::showWarning(this, error);
        return;
    }
    // The path is taken over only after the image could be read.
    ui->edtRepLogo->setEnabled(true);
    ui->edtRepLogo->setText(files.first());
    ui->lblRepLogoCaption->clear();
}

void TfrmTemplateEditor::SelectCSS()
{
    const QString current = ui->edtRepCustomCSS->text();
    const QStringList files = vx::gui::pickOpenFiles(
        this, QString(), QFileInfo(current).isFile() ? current : QString(),
        FLang->Tr(QStringLiteral("IDS_FilterCSS"), QStringLiteral("CSS Files (*.css)|*.css|All Files (*.*)|*.*")), false);
    // The file is not opened here; only its path is taken, and cancelling keeps the old one.
    if (!files.isEmpty())
        ui->edtRepCustomCSS->setText(files.first());
}

// ---------------------------------------------------------------- routines

bool EditTemplate(TBaseTemplateItem *AItem, QWidget *AParent)
{
    if (!AItem)
        return false;
    // Without a parent the active window is used, so the modal dialog has an owner to stay in
    // front of.
    TfrmTemplateEditor dialog(AItem, false, AParent ? AParent : QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool NewTemplate(TBaseTemplateItem *AItem, QWidget *AParent)
{
    if (!AItem)
        return false;
    TfrmTemplateEditor dialog(AItem, true, AParent ? AParent : QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}
