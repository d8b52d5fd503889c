/*
 * Builds the six pages of project settings and carries values between their controls, a TZTProject
 * and the template stores. LoadFromProject fills the controls with FLoading set, so that the
 * change handlers leave the stored verification state alone; SaveToProject reads them back. Edits
 * to the access data reset FLocationVerified and raise FAccessEdits. TestConnection copies that
 * data, runs the test on a worker thread and shares a TConnectionTest with it; ConnectionTestEnded
 * then drops the outcome if FAccessEdits has moved on. Template changes are locked, saved and
 * unlocked in one go.
 */
#include "shell/ztProjectPages.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztLocationTest.h"
#include "core/ztProjectSetup.h"
#include "core/ztTemplates.h"
#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "platform/HandOver.h"
#include "core/ShellPrompts.h"
#include "core/ztEditorHelpers.h"
#include "core/ztToolRegistry.h"
#include "shell/ztProjectEditors.h"
#include "core/ztSelectTemplate.h"
#include "core/ztTemplateProperties.h"
#include "ui_ztPageAccess.h"
#include "ui_ztPageAdvanced.h"
#include "ui_ztPageCompetitors.h"
#include "ui_ztPageKeywords.h"
#include "ui_ztPageSubmission.h"
#include "ui_ztPageWebsite.h"
#include "web/ThisAndThat.h"
#include "web/ztInternetProgress.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QStyle>
#include <QTextBlock>
#include <QThread>
#include <QUrl>

// The constructor and destructor are written here because this is where the ui_ headers make the
// Ui classes complete. A unique_ptr to a class that is merely declared cannot delete it, so a page
// destructor generated elsewhere would not compile.
#define VX_PROJECT_PAGE_IMPL(Name)                                                                 \
    Name::Name(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::Name>())                \
    {                                                                                              \
        ui->setupUi(this);                                                                         \
    }                                                                                              \
    Name::~Name() = default;
VX_PROJECT_PAGE_IMPL(TfraWebsitePage)
VX_PROJECT_PAGE_IMPL(TfraKeywordsPage)
VX_PROJECT_PAGE_IMPL(TfraSubmissionPage)
VX_PROJECT_PAGE_IMPL(TfraAccessPage)
VX_PROJECT_PAGE_IMPL(TfraAdvancedPage)
VX_PROJECT_PAGE_IMPL(TfraCompetitorsPage)
#undef VX_PROJECT_PAGE_IMPL

namespace {

// Suggestions for the default file box. The text of the box is read with currentText, so a name
// outside this list is stored just as well.
const QStringList kDefaultFiles = {
    QStringLiteral("index.htm"),   QStringLiteral("index.html"),   QStringLiteral("default.htm"),
    QStringLiteral("default.html"), QStringLiteral("home.htm"),    QStringLiteral("home.html"),
    QStringLiteral("start.htm"),   QStringLiteral("start.html"),  QStringLiteral("index.php"),
    QStringLiteral("default.asp"), QStringLiteral("default.aspx")};

// The scan level that stands for "no limit" in a project. LoadFromProject turns it into a cleared
// check box, and SaveToProject writes it when the box is cleared.
constexpr int kPagesNoScanLimit = 65535;

// The page's own text boxes, selection boxes and editors, not those inside
// its group boxes or panels.
bool directlyOnPage(const QWidget *w, const QWidget *page)
{
    // The walk goes up from the parent, so a group box passed as w is not counted as its own
    // container. It ends at the page, or at a null parent if w is not inside the page at all; that
    // second case also gives true, so callers should pass descendants of the page, as PageControls
    // does.
    for (const QWidget *p = w->parentWidget(); p && p != page; p = p->parentWidget())
        if (qobject_cast<const QGroupBox *>(p))
            return false;
    return true;
}

// Text boxes, selection boxes and editors count here; check boxes, buttons and labels do not, so
// they have no say in whether a page is filled.
bool isBox(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

// A line edit that belongs to an editable combo box is the box's part.
bool isOwnBox(const QWidget *w)
{
    // An editable combo box holds a line edit as a child widget. Without this test findChildren
    // would deliver both, and one empty combo box would be looked at twice.
    return isBox(w) && !(qobject_cast<const QLineEdit *>(w) && qobject_cast<const QComboBox *>(w->parentWidget()));
}

// setPlainText puts the cursor back at the start, which would throw the user to the top while
// typing. The old position is therefore saved and set again, cut to the new length because a
// cursor cannot be placed past the end: with position 40 and a new text of 25 characters it lands
// at 25.
void setPlainTextKeepingCursor(QPlainTextEdit *edit, const QString &text)
{
    const int position = edit->textCursor().position();
    edit->setPlainText(text);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(qMin(position, int(text.size())));
    edit->setTextCursor(cursor);
}

} // namespace

// What the worker and the page share; it outlives both.
struct TProjectPages::TConnectionTest
{
    // A copy of the fields taken on the page's thread before the start, so the worker has no need
    // to touch a widget.
    TLocationSettings Settings;
    // Set by the page and read by the worker and its host key question, hence atomic.
    std::atomic_bool Cancel = false;
    // Written by the worker without a lock. The page may read it after waiting for the thread to
    // end, as ConnectionTestEnded does.
    TLocationTestResult Result;
    // The value of FAccessEdits at the start of the test; a different count at the end means the
    // tested data is no longer what the page shows.
    int AccessEdits = 0;
    // A plain pointer that the page must delete, after waiting for it. The thread's function holds
    // a shared_ptr to this struct, so deleting the thread is also what releases that reference.
    QThread *Thread = nullptr;
};

// The pages are children of AOwner, not of this object, so Qt deletes them together with the
// owner. Lookups and default files are filled in before Connect, so filling them does not reach
// the handlers; the calls after Connect then bring the dependent controls into line by hand.
TProjectPages::TProjectPages(bool AWizard, QWidget *AOwner)
    : QObject(AOwner), Website(new TfraWebsitePage(AOwner)), Keywords(new TfraKeywordsPage(AOwner)),
      Submission(new TfraSubmissionPage(AOwner)), Access(new TfraAccessPage(AOwner)),
      Advanced(new TfraAdvancedPage(AOwner)), Competitors(new TfraCompetitorsPage(AOwner)), FWizard(AWizard)
{
    // Each page gets its own TFormLang, but all use the "TProjectPages" section. That is why Tr
    // can take the first one for messages of any page.
    for (int p = 0; p < PageCount; ++p) {
        auto *lang = new TFormLang(Page(p), QStringLiteral("TProjectPages"));
        lang->Apply();
        FLangs << lang;
    }
    // SaveToProject, OpenURL and SaveTemplate ask this function for the address instead of reading
    // the box. By default it reads the page's own box, which is hidden in the wizard.
    CurrentURL = [this] { return Website->ui->edtURL->currentText(); };
    Access->ui->cbDefFileName->addItems(kDefaultFiles);
    // Adding items to an empty combo box selects the first of them. Without this line a fresh page
    // would look as if "index.htm" had been chosen.
    Access->ui->cbDefFileName->setCurrentIndex(-1);
    if (AWizard) {
        // The address is asked for on the wizard's first page.
        Website->ui->lblURL->hide();
        Website->ui->pnlURL->hide();
        Website->ui->edtURL->setObjectName(QStringLiteral("edtWebsiteURL"));
        Advanced->ui->pnlJobs->hide();
    } else {
        Access->ui->Panel7->hide();
    }
    FillLookups();
    Connect();
    UpdateLocationGroups();
    CompetitorModeChanged();
    ShowLocationState();
    ShowConnectionTestBusy(false);
}

TProjectPages::~TProjectPages()
{
    // A test still running ends within about a second once cancelled.
    if (FTest) {
        // The worker may be waiting for an answer to the host key question; the flag also ends
        // that wait. Deleting a QThread that still runs would abort the program, so the order is
        // cancel, wait, delete.
        FTest->Cancel = true;
        FTest->Thread->wait();
        delete FTest->Thread;
    }
}

// Gives null for a number that is not a page. PageOf and the constructor use the result unchecked
// for 0 to PageCount - 1, so a new page needs a case here and the numbers must stay without gaps.
QWidget *TProjectPages::Page(int APage) const
{
    switch (APage) {
    case pgWebsite:
        return Website;
    case pgKeywords:
        return Keywords;
    case pgSubmission:
        return Submission;
    case pgAccess:
        return Access;
    case pgAdvanced:
        return Advanced;
    case pgCompetitors:
        return Competitors;
    default:
        return nullptr;
    }
}

// Gives -1 for a null control and for one that lies on none of the pages.
int TProjectPages::PageOf(const QWidget *AControl) const
{
    for (int p = 0; p < PageCount; ++p)
        if (AControl && Page(p)->isAncestorOf(AControl))
            return p;
    return -1;
}

QString TProjectPages::Tr(const QString &AKey, const QString &AFallback) const
{
    return FLangs.first()->Tr(AKey, AFallback);
}

void TProjectPages::FillLookups()
{
    // Without the data module the language and country boxes stay unfilled. SaveToProject then
    // keeps the ids the project already has, as it writes an id just when ComboID finds one.
    if (DM) {
        vx::gui::FillComboFromTable(Website->ui->cbLanguage, DM->cdLanguages);
        vx::gui::FillComboFromTable(Website->ui->cbCountry, DM->cdCountries);
        vx::gui::FillComboFromTable(Submission->ui->cbSubCountry, DM->cdCountries);
    }
    vx::gui::FillEngineCombo(Keywords->ui->cbPreferredEngine);
    vx::gui::FillTemplateCombo(Advanced->ui->cbSubmissionTemplates, SubmissionTemplates ? SubmissionTemplates->Templates() : nullptr, true);
    vx::gui::FillTemplateCombo(Advanced->ui->cbCustomerTemplates, CustomerTemplates ? CustomerTemplates->Templates() : nullptr, true);
    vx::gui::FillTemplateCombo(Advanced->ui->cbReportTemplates, ReportTemplates ? ReportTemplates->Templates() : nullptr, true);
}

void TProjectPages::Connect()
{
    Ui::TfraWebsitePage &w = *Website->ui;
    connect(w.btnOpenURL, &QPushButton::clicked, this, &TProjectPages::OpenURL);
    connect(w.btnValidateURL, &QPushButton::clicked, this, &TProjectPages::ValidateURLField);
    connect(w.btnLocalFile, &QPushButton::clicked, this, &TProjectPages::PickLocalFile);

    Ui::TfraKeywordsPage &k = *Keywords->ui;
    // SetKeywordLines relies on this connection: setting the text is what cuts the list and
    // refills the primary keyword box.
    connect(k.memKeywords, &QPlainTextEdit::textChanged, this, &TProjectPages::KeywordsChanged);
    connect(k.btnAddKeywords, &QPushButton::clicked, this, &TProjectPages::AddKeywords);
    connect(k.btnLoadCollection, &QPushButton::clicked, this, [this] { LoadFromCollection(FWizard); });
    connect(k.btnLoadKeywordFile, &QPushButton::clicked, this, &TProjectPages::LoadKeywordFile);
    // Checked once, here: a provider registered after the pages were built would not enable the
    // button.
    k.btnLoadCollection->setEnabled(bool(ToolProviders().SelectKeywordsFromBox));

    Ui::TfraAccessPage &a = *Access->ui;
    // Muted during loading, because the handler puts in the type's usual port and resets the
    // verification. LoadFromProject calls what it needs itself.
    connect(a.cbLocationType, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            LocationTypeChanged();
    });
    for (QLineEdit *e : {a.edtLocalFolder, a.edtUserName, a.edtPassword, a.edtHost, a.edtPath})
        connect(e, &QLineEdit::textChanged, this, &TProjectPages::AccessChanged);
    // A verified connection was one to this port.
    connect(a.edtPort, &QSpinBox::valueChanged, this, &TProjectPages::AccessChanged);
    connect(a.chkPasvMode, &QCheckBox::toggled, this, &TProjectPages::AccessChanged);
    connect(a.cbDefFileName, &QComboBox::editTextChanged, this, &TProjectPages::AccessChanged);
    // Changes how the password is shown and not what it is, so a verified connection stays
    // verified.
    connect(a.chkMask, &QCheckBox::toggled, this, [this](bool on) {
        Access->ui->edtPassword->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    });
    connect(a.chkNoAccess, &QCheckBox::toggled, this, &TProjectPages::NoAccessChanged);
    connect(a.btnBrowseFolder, &QPushButton::clicked, this, &TProjectPages::BrowseLocalFolder);
    connect(a.btnTestConnect, &QPushButton::clicked, this, &TProjectPages::TestConnection);
    connect(a.btnCancelTest, &QPushButton::clicked, this, &TProjectPages::CancelConnectionTest);

    Ui::TfraAdvancedPage &d = *Advanced->ui;
    connect(d.chkLimitMaxScan, &QCheckBox::toggled, d.seMaxScanLevel, &QWidget::setEnabled);
    connect(d.btnSkipURL, &QPushButton::clicked, this, &TProjectPages::EditSkipURL);
    connect(d.btnSessionIDs, &QPushButton::clicked, this, &TProjectPages::EditSessionIDs);
    // The store pointer is a global that is read at the click, not when the connection is made.
    connect(d.btnNewSubmissionTemplate, &QPushButton::clicked, this, [this] { NewProjectTemplate(SubmissionTemplates); });
    connect(d.btnNewCustomerTemplate, &QPushButton::clicked, this, [this] { NewProjectTemplate(CustomerTemplates); });
    connect(d.btnNewReportTemplate, &QPushButton::clicked, this, [this] { NewProjectTemplate(ReportTemplates); });

    Ui::TfraCompetitorsPage &c = *Competitors->ui;
    // Switching from one radio button to another fires this twice, once for the button going off
    // and once for the one going on. The handler reads the current state rather than the signal's
    // argument, so the order does not matter.
    for (QRadioButton *r : {c.rbCompetNone, c.rbCompetAuto, c.rbCompetManual})
        connect(r, &QRadioButton::toggled, this, &TProjectPages::CompetitorModeChanged);
    connect(c.memCompetitors, &QPlainTextEdit::textChanged, this, &TProjectPages::CompetitorsChanged);
}

// ---------------------------------------------------------------- filling and writing back

void TProjectPages::LoadFromProject(const TZTProject &P)
{
    // While this is set, AccessChanged still counts the edits but does not reset the verification.
    // The project's stored state would otherwise be lost with the first field filled in. It must
    // be cleared again before the method ends.
    FLoading = true;
    Ui::TfraWebsitePage &w = *Website->ui;
    w.edtTitle->setText(P.Title);
    w.edtURL->setEditText(P.URL);
    vx::gui::SelectComboByID(w.cbLanguage, P.Language);
    w.edtDescriptionShort->setPlainText(P.DescriptionShort);
    vx::gui::SelectComboByID(w.cbCountry, P.Country);
    w.reComments->setPlainText(P.Comments);

    Ui::TfraKeywordsPage &k = *Keywords->ui;
    SetKeywordLines(P.Keywords()->List());
    k.cbPrimaryKeyword->setEditText(P.PrimaryKeyword());
    vx::gui::SelectComboByText(k.cbPreferredEngine, P.PrimaryEngines);
    k.seMaxTop100->setValue(P.MaxTop100);

    Ui::TfraAccessPage &a = *Access->ui;
    // The index handler is muted here, so the groups have to be switched by the
    // UpdateLocationGroups call below.
    a.cbLocationType->setCurrentIndex(int(P.LocationType));
    // The wizard's new project starts from the type's own port and state.
    if (FWizard)
        LocationTypeChanged();
    UpdateLocationGroups();
    a.edtLocalFolder->setText(P.LocalFolder);
    a.edtHost->setText(P.HostName);
    a.edtPort->setValue(P.HostPort);
    a.edtPath->setText(P.HostDir);
    a.edtUserName->setText(P.FTPUserName);
    a.edtPassword->setText(P.Password());
    a.chkPasvMode->setChecked(P.Passive);
    a.cbDefFileName->setEditText(P.DefaultPage);
    a.chkNoAccess->setChecked(P.NoAccess);
    // Called directly because toggled is not emitted when the check box already had the project's
    // value.
    NoAccessChanged();

    Ui::TfraAdvancedPage &d = *Advanced->ui;
    // A level of 5 checks the box and shows 5. A level of 65535 clears it and shows 1 in the
    // disabled spin box; that 1 is a mere placeholder, since SaveToProject writes 65535 again
    // while the box is cleared.
    const bool limited = P.MaxScanLevel() < kPagesNoScanLimit;
    d.chkLimitMaxScan->setChecked(limited);
    d.seMaxScanLevel->setValue(limited ? P.MaxScanLevel() : 1);
    d.seMaxScanLevel->setEnabled(limited);
    d.seMaxScanPages->setValue(P.MaxScanPages());
    d.seMaxRankPages->setValue(P.MaxRankPages());
    d.chkScanSubdomains->setChecked(P.ScanSubdomains);
    d.chkExternalLinks->setChecked(P.ExternalLinks);
    d.cbSkipURL->setEditText(P.TextToSkip);
    d.cbSessionIDs->setEditText(P.CleanSessionID);
    vx::gui::SelectComboByText(d.cbSubmissionTemplates, P.SubmissionTemplate);
    vx::gui::SelectComboByText(d.cbCustomerTemplates, P.CustomerTemplate);
    vx::gui::SelectComboByText(d.cbReportTemplates, P.ReportTemplate());
    d.chkLogActive->setChecked(P.LogActive);

    Ui::TfraCompetitorsPage &c = *Competitors->ui;
    // Exactly one of the three conditions holds, and any mode other than cmNone and cmManual
    // counts as automatic. Clearing the checked button of an exclusive set has no effect by
    // itself; it goes off when the right one is checked.
    c.rbCompetNone->setChecked(P.CompetitorMode == cmNone);
    c.rbCompetManual->setChecked(P.CompetitorMode == cmManual);
    c.rbCompetAuto->setChecked(P.CompetitorMode != cmNone && P.CompetitorMode != cmManual);
    c.memCompetitors->setPlainText(P.CompetitorURLs()->Text());
    FLoading = false;
    CompetitorModeChanged();
    // Taken over after the fields are filled, and assigned directly instead of through
    // SetLocationVerified, so that loading a project does not call OnLocationVerified.
    if (!FWizard)
        FLocationVerified = P.LocationVerified;
    ShowLocationState();
}

// Copies the controls into P without checking them; FirstEmptyRequired and CheckCompetitors are
// the separate checks. The fields of the submission page are not written here, as they pass
// between page and templates alone.
void TProjectPages::SaveToProject(TZTProject &P) const
{
    const Ui::TfraWebsitePage &w = *Website->ui;
    P.Title = w.edtTitle->text();
    P.URL = CanonicalizeURL(CurrentURL().trimmed(), vx::urlBrowserMode);
    int id = 0;
    // When ComboID finds no id, the language in P stays as it was instead of being overwritten
    // with 0. The country below and the ids in SaveTemplate follow the same rule.
    if (vx::gui::ComboID(w.cbLanguage, id))
        P.Language = id;
    P.DescriptionShort = w.edtDescriptionShort->toPlainText();
    if (vx::gui::ComboID(w.cbCountry, id))
        P.Country = id;
    P.Comments = w.reComments->toPlainText();

    const Ui::TfraKeywordsPage &k = *Keywords->ui;
    P.Keywords()->SetList(KeywordLines());
    P.SetPrimaryKeyword(k.cbPrimaryKeyword->currentText());
    // With nothing selected the project keeps its engine.
    if (k.cbPreferredEngine->currentIndex() >= 0)
        P.PrimaryEngines = k.cbPreferredEngine->currentText();
    P.MaxTop100 = k.seMaxTop100->value();

    const Ui::TfraAccessPage &a = *Access->ui;
    // currentIndex is -1 when nothing is selected; the bound turns that into 0, so that the cast
    // gets a number from 0 to 2. TestConnection and SaveTemplate do the same.
    P.LocationType = TLocationType(qBound(0, a.cbLocationType->currentIndex(), 2));
    P.LocalFolder = a.edtLocalFolder->text();
    P.HostName = a.edtHost->text();
    P.HostPort = a.edtPort->value();
    P.HostDir = a.edtPath->text();
    P.FTPUserName = a.edtUserName->text();
    P.SetPassword(a.edtPassword->text());
    P.Passive = a.chkPasvMode->isChecked();
    P.DefaultPage = a.cbDefFileName->currentText();
    P.NoAccess = a.chkNoAccess->isChecked();
    P.LocationVerified = FLocationVerified;

    const Ui::TfraAdvancedPage &d = *Advanced->ui;
    P.SetMaxScanLevel(d.chkLimitMaxScan->isChecked() ? d.seMaxScanLevel->value() : kPagesNoScanLimit);
    P.SetMaxScanPages(d.seMaxScanPages->value());
    P.SetMaxRankPages(d.seMaxRankPages->value());
    P.ScanSubdomains = d.chkScanSubdomains->isChecked();
    P.ExternalLinks = d.chkExternalLinks->isChecked();
    P.TextToSkip = d.cbSkipURL->currentText();
    P.CleanSessionID = d.cbSessionIDs->currentText();
    P.SubmissionTemplate = d.cbSubmissionTemplates->currentText();
    P.CustomerTemplate = d.cbCustomerTemplates->currentText();
    P.SetReportTemplate(d.cbReportTemplates->currentText());
    P.LogActive = d.chkLogActive->isChecked();

    const Ui::TfraCompetitorsPage &c = *Competitors->ui;
    // The list is written in manual mode alone. In the other modes the addresses already in the
    // project stay there, so they are back when the user returns to manual.
    if (c.rbCompetManual->isChecked()) {
        P.CompetitorURLs()->SetList(CompetitorLines());
        P.CompetitorMode = cmManual;
    } else {
        P.CompetitorMode = c.rbCompetNone->isChecked() ? cmNone : cmAuto;
    }
}

QStringList TProjectPages::KeywordLines() const
{
    return vx::gui::TrimmedLines(Keywords->ui->memKeywords->toPlainText());
}

QStringList TProjectPages::CompetitorLines() const
{
    return vx::gui::TrimmedLines(Competitors->ui->memCompetitors->toPlainText());
}

// Replaces the whole text. The resulting textChanged runs KeywordsChanged, so lines beyond
// MaxKeywordLines are cut without the callers having to count.
void TProjectPages::SetKeywordLines(const QStringList &ALines)
{
    Keywords->ui->memKeywords->setPlainText(ALines.join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------- change rules

void TProjectPages::KeepLines(QPlainTextEdit *AEdit, int AMax)
{
    // This early return also ends the recursion. Setting the shortened text fires textChanged,
    // which leads back here with exactly AMax lines: with AMax 3, the lines a, b, c, d become a,
    // b, c, and the inner call finds 3 <= 3 and leaves.
    if (AEdit->document()->blockCount() <= AMax)
        return;
    QStringList lines = AEdit->toPlainText().split(QLatin1Char('\n'));
    lines = lines.mid(0, AMax);
    setPlainTextKeepingCursor(AEdit, lines.join(QLatin1Char('\n')));
}

void TProjectPages::KeywordsChanged()
{
    QPlainTextEdit *edit = Keywords->ui->memKeywords;
    KeepLines(edit, MaxKeywordLines);
    QComboBox *primary = Keywords->ui->cbPrimaryKeyword;
    // Saved because clear empties the text and addItems on an empty box selects the first keyword.
    // Without the restore below, each keystroke in the list would replace the chosen primary
    // keyword. The text is put back even if that keyword is no longer in the list.
    const QString current = primary->currentText();
    // Keeps the passing states, first empty and then the first keyword, from being signalled by
    // the box.
    const QSignalBlocker block(primary);
    primary->clear();
    primary->addItems(KeywordLines());
    primary->setEditText(current);
}

void TProjectPages::CompetitorsChanged()
{
    KeepLines(Competitors->ui->memCompetitors, MaxCompetitorLines);
}

void TProjectPages::CompetitorModeChanged()
{
    Competitors->ui->memCompetitors->setEnabled(Competitors->ui->rbCompetManual->isChecked());
}

void TProjectPages::UpdateLocationGroups()
{
    // No selection gives -1, which falls in with the local type and shows the folder group. The
    // clear text notice is for plain FTP, not for SFTP.
    const int type = Access->ui->cbLocationType->currentIndex();
    Access->ui->gbLocal->setVisible(type <= int(tlLocal));
    Access->ui->gbServer->setVisible(type > int(tlLocal));
    Access->ui->lblFtpClearText->setVisible(type == int(tlFTP));
}

void TProjectPages::LocationTypeChanged()
{
    UpdateLocationGroups();
    const int type = Access->ui->cbLocationType->currentIndex();
    // LoadFromProject may call this with FLoading already set, so the old value is restored rather
    // than false. Setting false would let the fields filled afterwards count as user edits.
    const bool wasLoading = FLoading;
    FLoading = true;
    // SFTP gets 22; the other types get 21, including local, where the port's group is hidden. The
    // change runs under FLoading so that the verification is reset once, by the call at the end,
    // and not a second time through AccessChanged.
    Access->ui->edtPort->setValue(type == int(tlSFTP) ? 22 : 21);
    FLoading = wasLoading;
    SetLocationVerified(0);
}

void TProjectPages::AccessChanged()
{
    // Counted even while loading, since a running test must notice any change to its data and not
    // just those made by the user.
    ++FAccessEdits;
    if (!FLoading)
        SetLocationVerified(0);
}

void TProjectPages::NoAccessChanged()
{
    Ui::TfraAccessPage &a = *Access->ui;
    const bool enabled = !a.chkNoAccess->isChecked();
    // Direct children suffice, because a disabled group box disables what is inside it. The
    // default file box with its label stays usable without access, and the check box itself must
    // stay usable or it could not be cleared again.
    for (QWidget *w : Access->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == a.chkNoAccess || w == a.cbDefFileName || w == a.lblDefFileName)
            continue;
        w->setEnabled(enabled);
    }
}

// AState is 0 for not verified, 1 for verified and 2 for a failed test. The page is updated before
// OnLocationVerified is called, so the callback finds it showing the new state.
void TProjectPages::SetLocationVerified(int AState)
{
    FLocationVerified = AState;
    ShowLocationState();
    if (OnLocationVerified)
        OnLocationVerified(AState);
}

void TProjectPages::ShowLocationState()
{
    // The warning icon and text serve for 0 and for any value other than 1 and 2.
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxWarning;
    QString text = Tr(QStringLiteral("IDS_14"), QStringLiteral("Connection is not verified."));
    if (FLocationVerified == 1) {
        icon = QStyle::SP_MessageBoxInformation;
        text = Tr(QStringLiteral("IDS_15"), QStringLiteral("Connection verified."));
    } else if (FLocationVerified == 2) {
        icon = QStyle::SP_MessageBoxCritical;
        text = Tr(QStringLiteral("IDS_16"), QStringLiteral("Wrong connection data!"));
    }
    Access->ui->Image1->setPixmap(QApplication::style()->standardIcon(icon).pixmap(16, 16));
    Access->ui->lblConnectionVerified->setText(text);
}

// ---------------------------------------------------------------- connection test

void TProjectPages::TestConnection()
{
    // One test at a time: FTest is set from the start of a test until ConnectionTestEnded takes it
    // away.
    if (FTest)
        return;
    const Ui::TfraAccessPage &a = *Access->ui;
    auto test = std::make_shared<TConnectionTest>();
    TLocationSettings &s = test->Settings;
    s.Type = TLocationType(qBound(0, a.cbLocationType->currentIndex(), 2));
    s.LocalFolder = a.edtLocalFolder->text();
    s.Host = a.edtHost->text();
    s.Port = a.edtPort->value();
    s.Path = a.edtPath->text();
    s.UserName = a.edtUserName->text();
    s.Password = a.edtPassword->text();
    s.Passive = a.chkPasvMode->isChecked();
    s.DefaultFile = a.cbDefFileName->currentText();
    test->AccessEdits = FAccessEdits;

    // A new host key is the user's call: asked on this thread while the
    // worker waits. A cancelled test (or a page going away) stops waiting.
    const auto ask = [this, test](const TSSHHostKey &key) {
        bool yes = false;
        vx::callAndWait(
            this, [this, key, &yes] { yes = AskUnknownHostKey(Access->window(), key); },
            [test] { return test->Cancel.load(); });
        // A yes that comes after the test was cancelled counts as a no.
        return yes && !test->Cancel.load();
    };
    test->Thread = QThread::create([test, ask] {
        // An exception that left the thread's function would end the program. It becomes a
        // ConnectFailed result instead, with its text as the detail shown to the user.
        try {
            test->Result = TestLocation(test->Settings, ask, &test->Cancel);
        } catch (const std::exception &e) {
            test->Result = {TLocationFailure::ConnectFailed, {}, QString::fromLocal8Bit(e.what())};
        } catch (...) {
            test->Result = {TLocationFailure::ConnectFailed, {}, QStringLiteral("Unexpected error")};
        }
    });
    // Connected before the start, as a very short test could otherwise end unnoticed and leave the
    // page busy. The signal comes from the worker, so Qt queues it and the handler runs on the
    // page's own thread.
    connect(test->Thread, &QThread::finished, this, &TProjectPages::ConnectionTestEnded);
    FTest = test;
    ShowConnectionTestBusy(true);
    a.lblConnectionVerified->setText(Tr(QStringLiteral("IDS_3"), QStringLiteral("Please wait...")));
    test->Thread->start();
}

void TProjectPages::CancelConnectionTest()
{
    if (FTest)
        FTest->Cancel = true;
}

// Only Cancel stays usable while the test runs: the test is of the data
// that was there when it started.
void TProjectPages::ShowConnectionTestBusy(bool ABusy)
{
    Ui::TfraAccessPage &a = *Access->ui;
    for (QWidget *w : {static_cast<QWidget *>(a.cbLocationType), static_cast<QWidget *>(a.gbLocal),
                       static_cast<QWidget *>(a.gbServer), static_cast<QWidget *>(a.cbDefFileName),
                       static_cast<QWidget *>(a.chkNoAccess), static_cast<QWidget *>(a.btnTestConnect)})
        w->setEnabled(!ABusy);
    a.btnCancelTest->setVisible(ABusy);
    a.pbConnectionTest->setVisible(ABusy);
    a.Image1->setVisible(!ABusy);
    // The button just pressed has been disabled, so the focus goes to the one that is still of
    // use. Afterwards NoAccessChanged must run last: the loop has enabled all the groups, and it
    // disables them again if the no access box is checked.
    if (ABusy)
        a.btnCancelTest->setFocus();
    else
        NoAccessChanged();
}

void TProjectPages::ConnectionTestEnded()
{
    // Moving the pointer out leaves FTest empty, so a new test may start and the destructor has
    // nothing to wait for. The local copy keeps the result alive until this method returns, past
    // the message boxes.
    const std::shared_ptr<TConnectionTest> test = std::move(FTest);
    if (!test)
        return;
    // The finished signal is sent while the thread is still winding down; waiting makes the delete
    // safe from hitting a running thread.
    test->Thread->wait();
    delete test->Thread;
    test->Thread = nullptr;
    ShowConnectionTestBusy(false);
    const Ui::TfraAccessPage &a = *Access->ui;
    const TLocationTestResult &r = test->Result;
    // The second condition covers a test that completed just before the user cancelled: its
    // outcome is dropped too. FLocationVerified keeps its value from before the test.
    if (r.Failure == TLocationFailure::Cancelled || test->Cancel) {
        ShowLocationState();
        // Put over the text that ShowLocationState has just set, so the icon shows the earlier
        // state and the label tells of the cancelling.
        a.lblConnectionVerified->setText(
            Tr(QStringLiteral("IDS_17"), QStringLiteral("The connection test was cancelled.")));
        a.btnTestConnect->setFocus();
        return;
    }
    QWidget *window = Access->window();
    QString reason;
    // There is no default case, so a compiler can warn when a new failure is added without a text.
    // None and Cancelled need no reason, as they do not reach the error message.
    switch (r.Failure) {
    case TLocationFailure::None:
    case TLocationFailure::Cancelled:
        break;
    case TLocationFailure::NoLocalFolder:
        reason = Tr(QStringLiteral("IDS_4"), QStringLiteral("Local folder name is not specified."));
        break;
    case TLocationFailure::LocalFolderMissing:
        reason = vx::formatMessage(Tr(QStringLiteral("IDS_5"), QStringLiteral("Local folder \"%s\" not found.")), {r.Arg});
        break;
    case TLocationFailure::DefaultFileMissing:
        reason = vx::formatMessage(Tr(QStringLiteral("IDS_6"), QStringLiteral("Default file (home page) \"%s\" not found.")), {r.Arg});
        break;
    case TLocationFailure::NoHost:
        reason = Tr(QStringLiteral("IDS_7"), QStringLiteral("Host name is not specified."));
        break;
    case TLocationFailure::NoPath:
        reason = Tr(QStringLiteral("IDS_8"), QStringLiteral("FTP path is not specified."));
        break;
    case TLocationFailure::ConnectFailed:
        reason = r.Detail;
        break;
    case TLocationFailure::FolderMissing:
        reason = vx::formatMessage(Tr(QStringLiteral("IDS_9"), QStringLiteral("FTP directory \"%s\" not found.")), {r.Arg});
        break;
    }
    // A test started at count 7 with five fields changed since would compare 7 with 12, and its
    // outcome is neither stored nor announced. The disabled controls stop the user from typing but
    // do not stop code from setting them.
    if (test->AccessEdits != FAccessEdits) {
        // The data changed meanwhile (a template loaded): the outcome is not theirs.
        ShowLocationState();
        return;
    }
    if (r.ok()) {
        SetLocationVerified(1);
        vx::gui::showInformation(window, Tr(QStringLiteral("IDS_11"), QStringLiteral("Connection successful!")));
        return;
    }
    // Set before the message box opens, so the page behind it already shows the failure.
    SetLocationVerified(2);
    vx::gui::showError(window, Tr(QStringLiteral("IDS_12"), QStringLiteral("Connection failed.")) + QLatin1Char('\n')
                                   + Tr(QStringLiteral("IDS_13"), QStringLiteral("Error:")) + QLatin1Char(' ') + reason);
}

// ---------------------------------------------------------------- buttons

void TProjectPages::AddKeywords()
{
    QStringList keywords = KeywordLines();
    if (EditKeywordList(keywords, Keywords->window()))
        SetKeywordLines(keywords);
}

void TProjectPages::LoadFromCollection(bool AAppend)
{
    QStringList picked;
    if (!Tools::SelectKeywordsFromBox(picked))
        return;
    // The keywords button passes FWizard, so the wizard adds the picked keywords to the list while
    // the project dialog replaces it. Joined lists are not searched for duplicates.
    SetKeywordLines(AAppend ? KeywordLines() + picked : picked);
}

void TProjectPages::LoadKeywordFile()
{
    const QStringList files = vx::gui::pickOpenFiles(
        Keywords->window(), QString(), QString(),
        Tr(QStringLiteral("IDS_FilterKeywords"), QStringLiteral("Text Files (*.txt)|*.txt|CSV Files (*.csv)|*.csv|All Files (*.*)|*.*")),
        false);
    if (files.isEmpty())
        return;
    // The file is read and split before SetKeywordLines is called, so a vx::Error on the way
    // leaves the present keywords untouched.
    try {
        SetKeywordLines(vx::KeywordFileLines(vx::gui::ReadTextLines(files.first()).join(QLatin1Char('\n'))));
    } catch (const vx::Error &e) {
        vx::gui::showWarning(Keywords->window(), e.message());
    }
}

void TProjectPages::OpenURL()
{
    OpenInHTMLBrowser(CurrentURL().trimmed());
}

void TProjectPages::ValidateURLField()
{
    // ValidateURL works on this copy and may alter it. The box gets the result if the address is
    // accepted; a declined one stays as the user typed it.
    QString url = Website->ui->edtURL->currentText().trimmed();
    if (ValidateURL(url, true))
        Website->ui->edtURL->setEditText(url);
}

void TProjectPages::PickLocalFile()
{
    const QStringList files = vx::gui::pickOpenFiles(
        Website->window(), QString(), QString(),
        Tr(QStringLiteral("IDS_FilterPages"),
           QStringLiteral("HTML Files (*.htm;*.html;*.php;*.asp)|*.htm;*.html;*.php;*.asp|All Files (*.*)|*.*")),
        false);
    if (!files.isEmpty())
        Website->ui->edtURL->setEditText(QUrl::fromLocalFile(QFileInfo(files.first()).absoluteFilePath()).toString());
}

void TProjectPages::BrowseLocalFolder()
{
    const QString folder = vx::gui::pickFolder(Access->window(), QString(), Access->ui->edtLocalFolder->text());
    // An empty result leaves the old folder. A different text goes through AccessChanged and so
    // resets the verification.
    if (!folder.isEmpty())
        Access->ui->edtLocalFolder->setText(QDir::toNativeSeparators(folder));
}

void TProjectPages::EditSkipURL()
{
    QString value = Advanced->ui->cbSkipURL->currentText();
    if (EditDelimitedList(Advanced->ui->lblSkipURL->text(), value, Advanced->window()))
        Advanced->ui->cbSkipURL->setEditText(value);
}

void TProjectPages::EditSessionIDs()
{
    QString value = Advanced->ui->cbSessionIDs->currentText();
    if (EditDelimitedList(Advanced->ui->lblSessionIDs->text(), value, Advanced->window()))
        Advanced->ui->cbSessionIDs->setEditText(value);
}

namespace {

void tellTemplatesInUse(QWidget *parent)
{
    TFormLang lang(parent, QStringLiteral("TProjectPages"));
    vx::gui::showInformation(parent, lang.Tr(QStringLiteral("IDS_Locked"),
                                             QStringLiteral("These templates are being accessed by an other process. Please try this operation again later.")));
}

// The store keeps its lock only for the span of one change.
struct Unlock
{
    TBaseTemplatesStorage *s;
    // Runs on each way out of the caller, including the early returns after a cancelled dialog.
    // Create it after LockForChange has succeeded, or it would release a lock that was never
    // taken.
    ~Unlock() { s->UnLock(); }
};

} // namespace

bool NewTemplateIntoBox(TBaseTemplatesStorage *AStore, QComboBox *ABox, QWidget *AParent)
{
    if (!AStore)
        return false;
    try {
        AStore->LockForChange();
    } catch (const vx::Error &) {
        tellTemplatesInUse(AParent);
        return false;
    }
    Unlock unlock{AStore};
    // The new item is in the store before the dialog opens, since the dialog edits it in place. A
    // cancelled dialog must therefore delete it again, or an unfinished template would go out with
    // the next save.
    TBaseTemplateItem *item = AStore->Templates()->Add();
    if (!::NewTemplate(item, AParent)) {
        AStore->Templates()->Delete(item->Index());
        vx::gui::FillTemplateCombo(ABox, AStore->Templates(), true);
        return false;
    }
    // Copied because LoadFromFile below rereads the store, after which the item pointer must not
    // be used.
    const QString name = item->Name;
    try {
        AStore->SaveToFile();
    } catch (const vx::Error &e) {
        AStore->LoadFromFile();
        vx::gui::showWarning(AParent, e.message());
    }
    vx::gui::FillTemplateCombo(ABox, AStore->Templates(), true);
    vx::gui::SelectComboByText(ABox, name);
    return true;
}

void TProjectPages::NewProjectTemplate(TBaseTemplatesStorage *AStore)
{
    // The report box is the fallback for any other pointer. A null store may match the wrong box,
    // which does no harm because NewTemplateIntoBox returns at once for it.
    QComboBox *box = AStore == SubmissionTemplates ? Advanced->ui->cbSubmissionTemplates
                     : AStore == CustomerTemplates ? Advanced->ui->cbCustomerTemplates
                                                   : Advanced->ui->cbReportTemplates;
    NewTemplateIntoBox(AStore, box, Advanced->window());
}

QList<QWidget *> TProjectPages::PageControls(int APage) const
{
    QList<QWidget *> controls;
    QWidget *page = Page(APage);
    // Visibility and enabling are asked relative to the page. A plain isVisible would be false for
    // the controls of a page that is not in front, and the list would come out empty. APage must
    // be a valid page, as Page gives null otherwise.
    for (QWidget *w : page->findChildren<QWidget *>())
        if (isOwnBox(w) && directlyOnPage(w, page) && w->isVisibleTo(page) && w->isEnabledTo(page))
            controls << w;
    return controls;
}

namespace {

// The result is null for an unknown kind and also when the store's global is null; LoadTemplate
// and SaveTemplate then return without doing anything.
TBaseTemplatesStorage *storeOf(TProjectPages::TTemplateKind kind)
{
    switch (kind) {
    case TProjectPages::tkWebsite:
        return WebsiteTemplates;
    case TProjectPages::tkKeywords:
        return KeywordsTemplates;
    case TProjectPages::tkSubmission:
        return SubmissionTemplates;
    case TProjectPages::tkAccess:
        return AccessTemplates;
    }
    return nullptr;
}

int pageOfKind(TProjectPages::TTemplateKind kind)
{
    switch (kind) {
    case TProjectPages::tkWebsite:
        return TProjectPages::pgWebsite;
    case TProjectPages::tkKeywords:
        return TProjectPages::pgKeywords;
    case TProjectPages::tkSubmission:
        return TProjectPages::pgSubmission;
    case TProjectPages::tkAccess:
        return TProjectPages::pgAccess;
    }
    return TProjectPages::pgWebsite;
}

} // namespace

void TProjectPages::LoadTemplate(TTemplateKind AKind, bool AWithURL, const QString &AOverwriteText)
{
    TBaseTemplatesStorage *store = storeOf(AKind);
    QWidget *window = Page(pageOfKind(AKind))->window();
    if (!store)
        return;
    TBaseTemplateItem *item = SelectTemplate(store->Templates(), QString(), window);
    if (!item)
        return;
    // The name outlives the question below, while the item pointer may not.
    const QString name = item->Name;
    if (vx::gui::AnyControl(PageControls(pageOfKind(AKind)), false)
        && vx::gui::askUser(window, QString(), AOverwriteText) != QMessageBox::Yes)
        return;
    // Looked up again: the question let the event loop run.
    item = store->Templates()->FindByName(name);
    // The item's real class decides which page is filled, not AKind. qobject_cast gives null for a
    // null item, so if the template has gone in the meantime no branch runs and the page stays as
    // it was.
    if (auto *t = qobject_cast<TWebsiteTemplateItem *>(item)) {
        Ui::TfraWebsitePage &w = *Website->ui;
        w.edtTitle->setText(t->Title);
        if (AWithURL)
            w.edtURL->setEditText(t->URL);
        w.edtDescriptionShort->setPlainText(t->DescriptionShort);
        vx::gui::SelectComboByID(w.cbLanguage, t->Language);
        vx::gui::SelectComboByID(w.cbCountry, t->Country);
    } else if (auto *t = qobject_cast<TKeywordsTemplateItem *>(item)) {
        QStringList lines;
        for (const TKeywordLine &line : t->Keywords())
            lines << line.Text;
        // The primary keyword keeps its text, because KeywordsChanged restores it after refilling
        // its box.
        SetKeywordLines(lines);
    } else if (auto *t = qobject_cast<TSubmissionTemplateItem *>(item)) {
        Ui::TfraSubmissionPage &s = *Submission->ui;
        s.edtSubFirstName->setText(t->FirstName);
        s.edtSubLastName->setText(t->LastName);
        vx::gui::SelectComboByText(s.cbSubSalutation, t->Salution);
        s.edtSubEmail->setText(t->WebmasterEmail);
        s.edtSubUserName->setText(t->UserName);
        s.edtSubPassword->setText(t->UserPassword());
        s.edtSubCompany->setText(t->Company);
        vx::gui::SelectComboByID(s.cbSubCountry, t->Country);
        s.edtSubState->setText(t->State);
        s.edtSubCity->setText(t->City);
        s.edtSubPostCode->setText(t->PostCode);
        s.edtSubAddress->setText(t->Address);
        s.edtSubPhone->setText(t->Phone);
        s.edtSubFax->setText(t->Fax);
    } else if (auto *t = qobject_cast<TAccessTemplateItem *>(item)) {
        Ui::TfraAccessPage &a = *Access->ui;
        // Must come before the port. Changing the type runs LocationTypeChanged, which sets the
        // usual port: for an SFTP template with port 2222 the box goes to 22 first and to 2222 a
        // few lines below. In the reverse order the template's port would be lost.
        a.cbLocationType->setCurrentIndex(int(t->LocationType));
        a.edtLocalFolder->setText(t->LocalFolder);
        a.cbDefFileName->setEditText(t->DefaultPage);
        a.edtHost->setText(t->HostName);
        a.edtPort->setValue(t->HostPort);
        a.edtPath->setText(t->HostDir);
        a.edtUserName->setText(t->UserName);
        a.edtPassword->setText(t->Password());
        a.chkPasvMode->setChecked(t->Passive);
    }
}

void TProjectPages::SaveTemplate(TTemplateKind AKind, const QString &ANotFilledText, bool ASkipComments)
{
    TBaseTemplatesStorage *store = storeOf(AKind);
    const int page = pageOfKind(AKind);
    QWidget *window = Page(page)->window();
    if (!store)
        return;
    QList<QWidget *> controls = PageControls(page);
    if (ASkipComments)
        controls.removeAll(Website->ui->reComments);
    if (vx::gui::AnyControl(controls, true) && vx::gui::askUser(window, QString(), ANotFilledText) != QMessageBox::Yes)
        return;
    try {
        // Taken after the question, so that other processes are not locked out while the user
        // thinks about it, but before the template is chosen, so that the store stays locked from
        // the choice to the save.
        store->LockForChange();
    } catch (const vx::Error &) {
        tellTemplatesInUse(window);
        return;
    }
    Unlock unlock{store};
    // The host name of the current address is handed over along with the list. Without a choice
    // nothing has been changed, and the guard releases the lock.
    TBaseTemplateItem *item = SelectTemplateForSave(store->Templates(), ExtractHostName(CurrentURL().trimmed()), window);
    if (!item)
        return;
    int id = 0;
    if (auto *t = qobject_cast<TWebsiteTemplateItem *>(item)) {
        const Ui::TfraWebsitePage &w = *Website->ui;
        t->Title = w.edtTitle->text();
        t->URL = CurrentURL().trimmed();
        t->DescriptionShort = w.edtDescriptionShort->toPlainText();
        if (vx::gui::ComboID(w.cbLanguage, id))
            t->Language = id;
        if (vx::gui::ComboID(w.cbCountry, id))
            t->Country = id;
    } else if (auto *t = qobject_cast<TKeywordsTemplateItem *>(item)) {
        QStringList lines = KeywordLines();
        // A primary keyword typed by hand need not be in the list, so it is added at the end: a, b
        // with primary c gives a, b, c, while primary b changes nothing. The comparison is
        // case-sensitive, so B would be added.
        const QString primary = Keywords->ui->cbPrimaryKeyword->currentText().trimmed();
        if (!primary.isEmpty() && !lines.contains(primary))
            lines << primary;
        t->StringsToKeywordItems(lines);
    } else if (auto *t = qobject_cast<TSubmissionTemplateItem *>(item)) {
        const Ui::TfraSubmissionPage &s = *Submission->ui;
        t->FirstName = s.edtSubFirstName->text();
        t->LastName = s.edtSubLastName->text();
        t->Salution = s.cbSubSalutation->currentText();
        t->WebmasterEmail = s.edtSubEmail->text();
        t->UserName = s.edtSubUserName->text();
        t->SetUserPassword(s.edtSubPassword->text());
        t->Company = s.edtSubCompany->text();
        if (vx::gui::ComboID(s.cbSubCountry, id))
            t->Country = id;
        t->State = s.edtSubState->text();
        t->City = s.edtSubCity->text();
        t->PostCode = s.edtSubPostCode->text();
        t->Address = s.edtSubAddress->text();
        t->Phone = s.edtSubPhone->text();
        t->Fax = s.edtSubFax->text();
    } else if (auto *t = qobject_cast<TAccessTemplateItem *>(item)) {
        const Ui::TfraAccessPage &a = *Access->ui;
        t->LocationType = TLocationType(qBound(0, a.cbLocationType->currentIndex(), 2));
        t->LocalFolder = a.edtLocalFolder->text();
        t->DefaultPage = a.cbDefFileName->currentText();
        t->HostName = a.edtHost->text();
        t->HostPort = a.edtPort->value();
        t->HostDir = a.edtPath->text();
        t->UserName = a.edtUserName->text();
        t->SetPassword(a.edtPassword->text());
        t->Passive = a.chkPasvMode->isChecked();
    }
    try {
        store->SaveToFile();
    } catch (const vx::Error &e) {
        // The fields above were already written into the item in memory. Rereading the file drops
        // them, so the store does not go on showing a template that was not saved.
        store->LoadFromFile();
        vx::gui::showWarning(window, e.message());
    }
}

// ---------------------------------------------------------------- checks

QWidget *TProjectPages::FirstEmptyRequired() const
{
    const Ui::TfraWebsitePage &w = *Website->ui;
    QList<QWidget *> required{w.edtTitle};
    if (!FWizard)
        required << w.edtURL;
    required << w.cbLanguage << w.edtDescriptionShort << w.cbCountry;
    for (QWidget *c : required)
        if (vx::gui::ControlText(c).trimmed().isEmpty())
            return c;
    return nullptr;
}

// True means the list can be used, and that includes an empty list and the modes that do not use
// it.
bool TProjectPages::CheckCompetitors(bool AOnline, bool ARemoveDeclined)
{
    if (!Competitors->ui->rbCompetManual->isChecked())
        return true;
    QStringList lines = Competitors->ui->memCompetitors->toPlainText().split(QLatin1Char('\n'));
    bool ok = true;
    // Goes backwards so that removing a line does not shift those still to be visited. With
    // "good", "" and "bad" and ARemoveDeclined set, index 2 is removed, then index 1, and "good"
    // at index 0 is kept: the result is one line and true.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        QString line = lines.at(i).trimmed();
        if (line.isEmpty()) {
            lines.removeAt(i);
            continue;
        }
        // ValidateURL may alter line, so the accepted form goes back into the list. Without
        // ARemoveDeclined the first declined address, counted from the end, stops the check and
        // stays in the text for the user to correct.
        if (ValidateURL(line, AOnline)) {
            lines[i] = line;
        } else if (ARemoveDeclined) {
            lines.removeAt(i);
        } else {
            ok = false;
            break;
        }
    }
    // Written back after a failure as well; the lines below the declined one are then already
    // tidied, while those above it are as typed.
    Competitors->ui->memCompetitors->setPlainText(lines.join(QLatin1Char('\n')));
    return ok;
}
