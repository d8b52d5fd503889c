// The options dialog driven as a user drives it: every page's values reach
// the settings on OK and none on Cancel, the defaults tree and the proxy
// list with their files, "Restore default settings", the web-file list, and
// the projects folder chosen, moved, refused or kept.
#include "core/ztOptionsForm.h"

#include "core/ztClasses.h"
#include "core/ztCronJobs.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztOptionsHelpers.h"
#include "core/ztServiceAddresses.h"
#include "platform/Settings.h"
#include "support/FakeMainForm.h"
#include "support/MemoryCrontab.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Dialog = TfrmOptions;

// Finds a control by type and object name. A missing one is recorded as a test failure naming the
// control and gives null, so callers need a name that exists. The helpers below build on this to
// work the dialog by mouse and keyboard, so that its own input limits and signals take part.
template <class T = QWidget>
T *find(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        ADD_FAILURE() << "no control " << name;
    return w;
}

// Clicks the middle of a button, or for a check box a point 8 pixels from its left edge at half
// height.
void click(QWidget *dialog, const char *name)
{
    auto *button = find<QAbstractButton>(dialog, name);
    // A check box reacts on its box and label, not on the empty room beside them.
    const QPoint at = qobject_cast<QCheckBox *>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

// Replaces the whole content of a field by typing. Each line break in the text becomes a press of
// Return, so "a\n\nb" types a, Return, Return, b.
void type(QWidget *dialog, const char *name, const QString &text)
{
    QWidget *w = find(dialog, name);
    // QWidget has no selectAll, so each kind of field is selected through its own class.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        spin->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->selectAll();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->selectAll();
    // Deleting first, rather than typing over the selection, lets an empty text clear the field
    // too.
    QTest::keyClick(w, Qt::Key_Delete);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClicks(w, lines.at(i));
    }
}

// A closed combo box steps through its items with the arrow keys.
void choose(QWidget *dialog, const char *name, int index)
{
    auto *box = find<QComboBox>(dialog, name);
    // One key press moves one item, so the loops end only if the index exists in the list.
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
}

void goToPage(QWidget *dialog, int page)
{
    auto *list = find<QListView>(dialog, "lvPages");
    // The page list and the stacked pages share one order, so clicking a row must bring up the
    // page with the same index.
    const QRect r = list->visualRect(list->model()->index(page, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(find<QStackedWidget>(dialog, "pcOptions")->currentIndex(), page);
}

// Clicks the row of that text in a view.
void clickRow(QAbstractItemView *view, const QModelIndex &index)
{
    // A row out of sight has no point in the viewport to click, so it is scrolled into view first.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Searches depth first and compares the first column. A parent is tested before its children, the
// first match wins, and an invalid index means there is none.
QModelIndex findRow(QAbstractItemModel *model, const QString &text, const QModelIndex &parent = {})
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        if (i.data().toString() == text)
            return i;
        const QModelIndex below = findRow(model, text, i);
        if (below.isValid())
            return below;
    }
    return {};
}

// The addresses of the outside services, in the options page's order.
QStringList serviceAddresses()
{
    QStringList out;
    // Setting points at the global string itself, so this reads the values in force at the moment.
    for (const TServiceAddress &a : ServiceAddresses())
        out << *a.Setting;
    return out;
}

// Everything the dialog may store, in one comparable value.
QVariantList settingsSnapshot()
{
    // Stays empty when there is no defaults tree, so a snapshot can be taken at any time.
    QVariantList weights;
    if (DefaultAnalysisItem)
        for (int g = 0; g < DefaultAnalysisItem->Items()->Count(); ++g) {
            const TsviValueItem *group = DefaultAnalysisItem->Items()->Items(g);
            for (int c = 0; c < group->SubItems()->Count(); ++c) {
                const TsviValueItem *i = group->SubItems()->Items(c);
                // One text per check holds its number, weight and importance, such as "258:100:1",
                // so a single changed weight makes two snapshots differ.
                weights << QStringLiteral("%1:%2:%3").arg(i->ID).arg(i->Weight).arg(i->Importance);
            }
        }
    // The values are copied into the list, so a snapshot taken earlier does not change along with
    // the globals.
    return {g_Language, g_Theme, g_OpenLastProject, g_AutoRunQuickRating, g_ValidHTMLExtensions,
            g_HTTPProxyType, g_HTTPProxy, g_HTTPProxyPort, g_HTTPProxyUserName, g_HTTPProxyPassword,
            g_FTPProxyType, g_FTPProxy, g_FTPProxyPort, g_FTPProxyUserName, g_FTPProxyPassword,
            g_MaxThreads, g_Timeout, g_MinDelayHome, g_MaxDelayHome, g_MinDelayQuery, g_MaxDelayQuery,
            g_VisitHomePage, g_UserAgent, g_UserRandomUserAgent, CharSetToString(WordDelimiters),
            g_UseSEOmoz, g_UseOwnSeoMoz, g_SeoMozUser, g_seoMozPassword, MaxBacklinks, g_Sounds,
            g_SoundsDisabled, g_ProxyActivate, g_ProxyRandomize, g_ProxyMaxRequests, ProxyList,
            g_PDFCommonFontName, g_PDFCommonFontSize, g_PDFH1FontSize, g_PDFH2FontSize, g_PDFH3FontSize,
            g_PDFH4FontSize, g_HTMLBrowser, g_HTMLEditor, g_DocumentsPath, g_ReportFolder, weights,
            serviceAddresses()};
}

// Gives each test a home folder, default settings and a defaults tree of its own, and replaces the
// dialog's prompts with answers the test sets. run() opens the real dialog, lets the test work on
// it and closes it. The globals can then be compared with what was typed.
class OptionsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, so that the settings read below belong to the test's own home.
        env = std::make_unique<vx::test::TestEnv>();
        RestoreDefaultGlobalSettings();
        ReinitializeGlobals();
        LoadGlobalSettings();
        // The dialog empties the name of a font that is not installed. An installed one is set
        // here so that an OK without edits leaves it as it is.
        g_PDFCommonFontName = QFontDatabase::families().value(0);
        ProxyList.clear();
        MaxBacklinks = 100;
        // The tree in use is put aside for TearDown, which deletes the test's tree and puts this
        // one back.
        m_defaults = DefaultAnalysisItem;
        DefaultAnalysisItem = new TSiteAnalysisItem;
        // Filled before the initializer below is set, so check 258 has importance 1 here, while
        // restoring the defaults in the dialog gives it 2. The ratings tests rely on this
        // difference.
        DefaultAnalysisItem->Initialize();
        // A catalogue: titles, one category, a factory importance.
        SetRatingItemInitializer([](TsviValueItem *item) {
            item->Title = QStringLiteral("Check %1").arg(item->ID);
            // A group index of 0 leaves the category empty, so the catalogue has items with and
            // without one.
            item->Category = item->GroupIndex ? QStringLiteral("Meta Tags") : QString();
            item->Importance = item->ID == 258 ? 2 : 1;
        });
        // The prompts read the fixture's members when they are called, so a test can set its
        // answers after SetUp, even while the dialog is open.
        Dialog::ChooseFolder = [this](QWidget *, const QString &) { return chosenFolder; };
        Dialog::ChooseFile = [this](QWidget *, const QString &, const QString &, bool) { return chosenFile; };
        Dialog::AskMoveFolder = [this](QWidget *, const QString &title, const QString &, const QString &,
                                       const QString &) {
            // Records that the question was asked; the answer stays Cancel unless a test changes
            // it.
            questions << title;
            return moveAnswer;
        };
        Dialog::ShowWarning = [this](QWidget *, const QString &text) { warnings << text; };
    }
    void TearDown() override
    {
        // The prompts hold a pointer to this fixture, so they have to go before it does.
        Dialog::RestoreDefaultPrompts();
        SetRatingItemInitializer({});
        delete DefaultAnalysisItem;
        DefaultAnalysisItem = m_defaults;
        ProxyList.clear();
        MaxBacklinks = 100;
        RestoreDefaultGlobalSettings();
        // The test home is removed first, so the globals set up again afterwards no longer refer
        // to it.
        env.reset();
        ReinitializeGlobals();
    }

    // Opens the dialog on a page as the program does, lets act work on it,
    // then closes it with OK or Cancel.
    bool run(int page, const std::function<void(QWidget *)> &act, bool ok)
    {
        bool acted = false;
        // The dialog blocks until it is closed, so the work is queued beforehand and runs inside
        // the dialog's event loop.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!qobject_cast<Dialog *>(dialog)) {
                ADD_FAILURE() << "the options dialog is not up";
                return;
            }
            // act runs before the closing click, and the dialog's result reaches the caller only
            // after that click.
            act(dialog);
            acted = true;
            click(dialog, ok ? "btnOK" : "btnCancel");
        });
        const bool result = ShowOptionsDialog(page);
        // Catches a dialog that returned without the edits being made, which would let a test for
        // unchanged settings pass by accident.
        EXPECT_TRUE(acted);
        return result;
    }

    QString defRating() const { return DefRatingFile; }
    QString proxiesFile() const { return ProxyListFileName(); }
    bool knownExtensionsStored() const
    {
        // Asks whether the key is there at all, which tells a list that was never stored from one
        // stored as empty.
        return vx::openSettings()->contains(QStringLiteral("Settings/g_KnownHTMLExtensions"));
    }

public:
    // What the page edits reach of the test.
    std::unique_ptr<vx::test::TestEnv> env;
    QString chosenFolder;
    QString chosenFile;
    Dialog::TMoveAnswer moveAnswer = Dialog::TMoveAnswer::Cancel;
    QStringList questions;
    QStringList warnings;

private:
    TSiteAnalysisItem *m_defaults = nullptr;

protected:
};

// What a user changes on every page (but the ratings and the projects folder,
// which have tests of their own), with what each change stores.
struct PageEdit {
    const char *name;
    int page;
    // Gets the fixture as well, because some pages need a file in the test's home or an answer for
    // the file prompt.
    std::function<void(QWidget *, OptionsDialog *)> edit;
    // Runs after the dialog has closed and compares the globals, not the controls.
    std::function<void()> stored;
};

const QList<PageEdit> &pageEdits()
{
    // Shared by the OK and the Cancel test, so each edit has to work both in a dialog of its own
    // and after the edits of the other pages.
    static const QList<PageEdit> edits{
        {"General", TfrmOptions::pgGeneral,
         [](QWidget *d, OptionsDialog *) {
             // The language is stored one higher than its index in the box: entry 1 gives
             // g_Language 2.
             choose(d, "cbLanguage", 1);
             choose(d, "cbTheme", 8);
             // A click flips the box, so the expected values are the opposite of the defaults.
             click(d, "ckbReopenLast");
             click(d, "chkAutoQuickRating");
         },
         [] {
             EXPECT_EQ(g_Language, 2);
             EXPECT_EQ(g_Theme, QStringLiteral("Cyan Night"));
             EXPECT_FALSE(g_OpenLastProject);
             EXPECT_TRUE(g_AutoRunQuickRating);
         }},
        {"Advanced", TfrmOptions::pgAdvanced,
         [](QWidget *d, OptionsDialog *) {
             // The spaces around the typed extension are dropped before it is added to the list.
             type(d, "edtNew", QStringLiteral(" .shtml "));
             click(d, "btnAdd");
             auto *list = find<QListView>(d, "chklHTMLTypes");
             clickRow(list, findRow(list->model(), QStringLiteral(".asp")));
             QTest::keyClick(list, Qt::Key_Space); // unticks it
             type(d, "seMaxThreads", QStringLiteral("5"));
             type(d, "seTimeout", QStringLiteral("120"));
             type(d, "edtDelimiters", QStringLiteral("-_"));
             // The delay is typed in seconds and stored in milliseconds: 7 becomes 7000 and 500
             // becomes 500000.
             type(d, "seMinDelayQuery", QStringLiteral("7"));
             type(d, "seMaxDelayQuery", QStringLiteral("500"));
             click(d, "chkVisitHomePage");
             // The agent box is editable, so the text goes into its inner line edit, which type()
             // does not select.
             find<QComboBox>(d, "cbUserAgent")->lineEdit()->selectAll();
             QTest::keyClicks(find<QComboBox>(d, "cbUserAgent")->lineEdit(), QStringLiteral("MyAgent/1.0"));
             click(d, "chkUserRandomUserAgent");
         },
         [] {
             // .asp has lost its tick and is missing here, but it stays in the list of known
             // extensions checked next.
             EXPECT_EQ(g_ValidHTMLExtensions, (QStringList{".htm", ".html", ".php", ".cfm", ".stm", ".jsp", ".aspx", ".shtml"}));
             EXPECT_EQ(LoadKnownHTMLExtensions(),
                       (QStringList{".htm", ".html", ".asp", ".php", ".cfm", ".stm", ".jsp", ".aspx", ".shtml"}));
             EXPECT_EQ(g_MaxThreads, 5);
             EXPECT_EQ(g_Timeout, 120);
             // Only "-_" was typed; the space is added when the setting is stored.
             EXPECT_EQ(CharSetToString(WordDelimiters), QStringLiteral(" -_"));
             EXPECT_EQ(g_MinDelayQuery, 7000);
             EXPECT_EQ(g_MaxDelayQuery, 500000);
             EXPECT_FALSE(g_VisitHomePage);
             EXPECT_EQ(g_UserAgent, QStringLiteral("MyAgent/1.0"));
             EXPECT_TRUE(g_UserRandomUserAgent);
         }},
        {"Network", TfrmOptions::pgNetwork,
         [](QWidget *d, OptionsDialog *) {
             choose(d, "cbHTTPConnectionType", 1);
             type(d, "edHTTPProxyServer", QStringLiteral("proxy.lan"));
             type(d, "edHTTPProxyPort", QStringLiteral("3128"));
             type(d, "edHTTPProxyUser", QStringLiteral("ann"));
             type(d, "edHTTPProxyPassword", QStringLiteral("s3cret"));
             // The HTTP and FTP proxies are set to different types and ports, so a mix-up between
             // the two groups would show.
             choose(d, "cbFTPConnectionType", 4);
             type(d, "edFTPProxyServer", QStringLiteral("socks.lan"));
             type(d, "edFTPProxyPort", QStringLiteral("1080"));
         },
         [] {
             EXPECT_EQ(g_HTTPProxyType, 1);
             EXPECT_EQ(g_HTTPProxy, QStringLiteral("proxy.lan"));
             EXPECT_EQ(g_HTTPProxyPort, QStringLiteral("3128"));
             EXPECT_EQ(g_HTTPProxyUserName, QStringLiteral("ann"));
             EXPECT_EQ(g_HTTPProxyPassword, QStringLiteral("s3cret"));
             EXPECT_EQ(g_FTPProxyType, 4);
             EXPECT_EQ(g_FTPProxy, QStringLiteral("socks.lan"));
             EXPECT_EQ(g_FTPProxyPort, QStringLiteral("1080"));
         }},
        {"Backlinks", TfrmOptions::pgBacklinks,
         [](QWidget *d, OptionsDialog *) {
             // The switch and the two fields store to g_UseOwnSeoMoz, g_SeoMozUser and
             // g_seoMozPassword, although the control names differ.
             click(d, "chkUseBlekko");
             type(d, "edtBlekkoUser", QStringLiteral("member-1"));
             type(d, "edtBlekkoPassword", QStringLiteral("key-2"));
             type(d, "seMaxLinks", QStringLiteral("500"));
         },
         [] {
             EXPECT_TRUE(g_UseOwnSeoMoz);
             EXPECT_EQ(g_SeoMozUser, QStringLiteral("member-1"));
             EXPECT_EQ(g_seoMozPassword, QStringLiteral("key-2"));
             EXPECT_EQ(MaxBacklinks, 500);
         }},
        {"Sound", TfrmOptions::pgSound,
         [](QWidget *d, OptionsDialog *t) {
             // The browse button takes its file from this member through the replaced prompt, so
             // the member is set before the clicks below.
             t->chosenFile = t->env->writeFile(QStringLiteral("sounds/ding.wav"), "RIFF");
             auto *events = find<QListView>(d, "lbEvents");
             // Both events get the new sound. Event 2 is still selected after the loop, so the
             // change to "(No sound)" applies to that one only.
             for (int event : {1, 2}) {
                 clickRow(events, events->model()->index(event, 0));
                 click(d, "btnBrowseSound");
                 EXPECT_EQ(find<QComboBox>(d, "cbSound")->currentText(), QStringLiteral("ding.wav"));
             }
             choose(d, "cbSound", 0); // event 2 back to (No sound)
             click(d, "chkSoundDisabled");
         },
         [] {
             // A chosen file is stored with its path, while event 3, which was not touched, keeps
             // its plain default name.
             EXPECT_TRUE(g_Sounds.value(1).endsWith(QStringLiteral("/sounds/ding.wav"))) << g_Sounds.value(1).toStdString();
             EXPECT_TRUE(QFileInfo::exists(g_Sounds.value(1)));
             EXPECT_EQ(g_Sounds.value(2), QString());
             EXPECT_EQ(g_Sounds.value(3), QStringLiteral("tada.wav"));
             EXPECT_TRUE(g_SoundsDisabled);
         }},
        {"Proxy Servers", TfrmOptions::pgProxies,
         [](QWidget *d, OptionsDialog *) {
             // Switched on first, because the proxy list is disabled and takes no typing while
             // proxies are off.
             click(d, "chkProxyActivate");
             click(d, "chkProxyRandomize");
             type(d, "seMaxProxyQueries", QStringLiteral("12"));
             // The three typed lines give two entries: the blank one is dropped and the spaces
             // around the last are removed.
             type(d, "memProxies", QStringLiteral("10.0.0.1:8080\n\n proxy.lan:3128 "));
         },
         [] {
             EXPECT_TRUE(g_ProxyActivate);
             EXPECT_FALSE(g_ProxyRandomize);
             EXPECT_EQ(g_ProxyMaxRequests, 12);
             EXPECT_EQ(ProxyList, (QStringList{"10.0.0.1:8080", "proxy.lan:3128"}));
             // The list also goes to its own file, which has to read back as the same entries.
             EXPECT_EQ(LoadProxyListFile(ProxyListFileName()), ProxyList);
         }},
        {"External Programs", TfrmOptions::pgExternal,
         [](QWidget *d, OptionsDialog *t) {
             // The editor is picked through the file prompt and the browser typed by hand, which
             // covers both ways to fill a path.
             t->chosenFile = QStringLiteral("/usr/bin/my-editor");
             click(d, "btnSelectEditor");
             type(d, "edtHTMLBrowser", QStringLiteral("/usr/bin/my-browser"));
         },
         [] {
             EXPECT_EQ(g_HTMLEditor, QStringLiteral("/usr/bin/my-editor"));
             EXPECT_EQ(g_HTMLBrowser, QStringLiteral("/usr/bin/my-browser"));
         }},
        {"Reports", TfrmOptions::pgReports,
         [](QWidget *d, OptionsDialog *) {
             // The fields for H2 and H3 are not touched, and only the three changed sizes are
             // checked.
             type(d, "sePDFCommonFontSize", QStringLiteral("11"));
             type(d, "sePDFH1FontSize", QStringLiteral("24"));
             type(d, "sePDFH4FontSize", QStringLiteral("6"));
         },
         [] {
             EXPECT_EQ(g_PDFCommonFontSize, 11);
             EXPECT_EQ(g_PDFH1FontSize, 24);
             EXPECT_EQ(g_PDFH4FontSize, 6);
         }},
        {"Service Addresses", TfrmOptions::pgServices,
         [](QWidget *d, OptionsDialog *) {
             EXPECT_EQ(find<QLineEdit>(d, "edtSuggestURL")->text(), g_SuggestURL); // shown as stored
             // Typed with spaces on both sides; they are removed when the address is stored.
             type(d, "edtSuggestURL", QStringLiteral(" https://suggest.example "));
             type(d, "edtKeywordAccountURL", QStringLiteral("https://accounts.example"));
             type(d, "edtSupportEmail", QStringLiteral("support@example.com"));
             type(d, "edtSVIPageRankURL", QStringLiteral("http://127.0.0.1:8080"));
         },
         [] {
             EXPECT_EQ(g_SuggestURL, QStringLiteral("https://suggest.example"));
             EXPECT_EQ(g_KeywordAccountURL, QStringLiteral("https://accounts.example"));
             EXPECT_EQ(g_SupportEmail, QStringLiteral("support@example.com"));
             EXPECT_EQ(g_SVIPageRankURL, QStringLiteral("http://127.0.0.1:8080"));
             // A field that was not typed into stays empty and is not filled with a default.
             EXPECT_EQ(g_SiteValueURL, QString());
         }},
    };
    return edits;
}

TEST_F(OptionsDialog, EveryPageStoresOnOk)
{
    // Set before the dialog opens, so that the services page can show it reads the stored address.
    g_SuggestURL = QStringLiteral("https://old.example");
    for (const PageEdit &e : pageEdits()) {
        SCOPED_TRACE(e.name);
        // The dialog opens on the first page each time and moves on by a click in the page list.
        // The settings are not reset between rounds, so later pages run with the earlier changes
        // in force.
        EXPECT_TRUE(run(TfrmOptions::pgGeneral, [&](QWidget *d) {
            goToPage(d, e.page);
            e.edit(d, this);
        }, true));
        e.stored();
    }
}

TEST_F(OptionsDialog, ServiceAddressesComeBackUnderTheirSettingsKeys)
{
    // Every field of the page, typed and stored, then saved and read again.
    QStringList typed;
    EXPECT_TRUE(run(TfrmOptions::pgServices, [&](QWidget *d) {
        for (const TServiceAddress &a : ServiceAddresses()) {
            // The field's object name is "edt" followed by the entry's name, so an entry without a
            // matching field fails here.
            const QByteArray field = QByteArray("edt") + a.Name;
            EXPECT_TRUE(find<QLineEdit>(d, field.constData())->isVisible()) << a.Name;
            // The entry's name is part of its address, so two fields storing to each other's
            // setting would be noticed.
            typed << QStringLiteral("https://%1.example").arg(QString::fromLatin1(a.Name).toLower());
            type(d, field.constData(), typed.last());
        }
    }, true));
    // Both lists follow the order of ServiceAddresses(), so they can be compared as a whole.
    EXPECT_EQ(serviceAddresses(), typed);
    SaveGlobalSettings();
    for (const TServiceAddress &a : ServiceAddresses()) {
        // Emptied after saving, so that LoadGlobalSettings has to bring each value back from the
        // settings.
        a.Setting->clear();
        // The pointer difference is the entry's index, which works because the loop runs over that
        // same array.
        EXPECT_EQ(vx::openSettings()->value(QStringLiteral("Settings/g_") + QLatin1String(a.Name)).toString(),
                  typed.at(&a - ServiceAddresses().data()))
            << a.Name;
    }
    LoadGlobalSettings();
    EXPECT_EQ(serviceAddresses(), typed);
}

TEST_F(OptionsDialog, CancelStoresNothing)
{
    const QVariantList before = settingsSnapshot();
    EXPECT_FALSE(run(TfrmOptions::pgGeneral, [&](QWidget *d) {
        // All pages are edited in a single dialog before it is cancelled, so one snapshot covers
        // every edit.
        for (const PageEdit &e : pageEdits()) {
            goToPage(d, e.page);
            e.edit(d, this);
        }
    }, false));
    EXPECT_EQ(settingsSnapshot(), before);
    // Cancel must not write the ratings file, the proxy file or the list of known extensions
    // either.
    EXPECT_FALSE(QFileInfo::exists(defRating()));
    EXPECT_FALSE(QFileInfo::exists(proxiesFile()));
    EXPECT_FALSE(knownExtensionsStored());
}

TEST_F(OptionsDialog, OkWithoutChangesWritesOnlyItsFiles)
{
    const QVariantList before = settingsSnapshot();
    EXPECT_TRUE(run(TfrmOptions::pgReports, [](QWidget *d) {
        EXPECT_EQ(find<QStackedWidget>(d, "pcOptions")->currentIndex(), int(TfrmOptions::pgReports));
    }, true));
    EXPECT_EQ(settingsSnapshot(), before);
    // OK writes the ratings file and the known extensions even when nothing was edited; the proxy
    // file is written only while proxies are on.
    EXPECT_TRUE(QFileInfo::exists(defRating()));
    EXPECT_TRUE(knownExtensionsStored());
    EXPECT_FALSE(QFileInfo::exists(proxiesFile())); // proxies are off
    // With the folder field left alone, the question about moving the projects must not come up.
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(OptionsDialog, FontThatIsNotInstalledBecomesEmpty)
{
    // Replaces the installed font from SetUp with one that the font list cannot contain.
    g_PDFCommonFontName = QStringLiteral("No Such Font 12345");
    EXPECT_TRUE(run(TfrmOptions::pgReports, [](QWidget *) {}, true));
    EXPECT_EQ(g_PDFCommonFontName, QString());
}

TEST_F(OptionsDialog, InactiveProxiesDiscardTheListEdits)
{
    ProxyList = {QStringLiteral("old:1")};
    EXPECT_TRUE(run(TfrmOptions::pgProxies, [](QWidget *d) {
        auto *memo = find<QPlainTextEdit>(d, "memProxies");
        EXPECT_FALSE(memo->isEnabled());
        EXPECT_FALSE(find<QPushButton>(d, "btnSaveProxies")->isEnabled());
        // Set directly because the field is disabled and would ignore typed keys. The edit must
        // still not reach ProxyList.
        memo->setPlainText(QStringLiteral("new:2"));
    }, true));
    EXPECT_EQ(ProxyList, QStringList{QStringLiteral("old:1")});
    EXPECT_FALSE(QFileInfo::exists(proxiesFile()));
}

TEST_F(OptionsDialog, WebFileExtensionsAreChecked)
{
    run(TfrmOptions::pgAdvanced, [](QWidget *d) {
        struct Case {
            const char *typed;
            bool add;
        };
        // An extension needs a leading dot with something after it and must not be in the list
        // yet, whatever its case: .HTM counts as .htm. Spaces around it do not matter, so " .xhtml
        // " passes.
        const Case cases[] = {{"shtml", false}, {".", false}, {" . ", false}, {".htm", false}, {".HTM", false},
                              {" .xhtml ", true}};
        for (const Case &c : cases) {
            type(d, "edtNew", QString::fromLatin1(c.typed));
            EXPECT_EQ(find<QPushButton>(d, "btnAdd")->isEnabled(), c.add) << c.typed;
            EXPECT_FALSE(find<QPushButton>(d, "btnReplace")->isEnabled()) << "nothing selected";
        }
        // Adds " .xhtml ", which the last case left in the field.
        click(d, "btnAdd");
        auto *list = find<QListView>(d, "chklHTMLTypes");
        EXPECT_TRUE(findRow(list->model(), QStringLiteral(".xhtml")).isValid());
        // Replace keeps the tick; Delete removes.
        clickRow(list, findRow(list->model(), QStringLiteral(".cfm")));
        // The row of .cfm is selected by the click before, so Replace renames that one.
        type(d, "edtNew", QStringLiteral(".cfml"));
        click(d, "btnReplace");
        EXPECT_EQ(findRow(list->model(), QStringLiteral(".cfml")).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Clicked anew because Delete works on the selected row, which until now was the renamed
        // one.
        clickRow(list, findRow(list->model(), QStringLiteral(".stm")));
        click(d, "btnDelete");
        EXPECT_FALSE(findRow(list->model(), QStringLiteral(".stm")).isValid());
    }, true);
    // Checked after OK, so both the list in the dialog and the stored setting have followed the
    // edits.
    EXPECT_TRUE(g_ValidHTMLExtensions.contains(QStringLiteral(".xhtml")));
    EXPECT_TRUE(g_ValidHTMLExtensions.contains(QStringLiteral(".cfml")));
    EXPECT_FALSE(g_ValidHTMLExtensions.contains(QStringLiteral(".stm")));
    EXPECT_FALSE(g_ValidHTMLExtensions.contains(QStringLiteral(".cfm")));
}

// Works on the ratings page, where weight and importance of single checks are edited. The dialog
// must not touch the defaults tree until OK, so the tests look at the tree after both ways of
// closing.
class OptionsRatings : public OptionsDialog
{
protected:
    // Gives check 258 weight 1 and "Less Important" in the dialog.
    static void editCheck(QWidget *d)
    {
        auto *tree = find<QTreeView>(d, "vtAnalysis");
        auto *importance = find<QComboBox>(d, "cbImportance");
        // No row is selected at first, so there is nothing the box could apply to.
        EXPECT_FALSE(importance->isEnabled());
        // A group row cannot be chosen.
        clickRow(tree, findRow(tree->model(), QStringLiteral("Check 256")));
        EXPECT_FALSE(importance->isEnabled());
        const QModelIndex check = findRow(tree->model(), QStringLiteral("Check 258"));
        ASSERT_TRUE(check.isValid());
        clickRow(tree, check);
        ASSERT_TRUE(importance->isEnabled());
        // Importance 1 comes from the defaults tree; the catalogue set in the fixture would give
        // 2.
        EXPECT_EQ(importance->currentIndex(), 1);
        choose(d, "cbImportance", 0);
        // Home moves the slider to its lowest value, which is 1 and not 0.
        QTest::keyClick(find<QSlider>(d, "trWeight"), Qt::Key_Home);
        // Column 1 shows the importance and column 2 the weight, and both follow the controls at
        // once, before OK.
        EXPECT_EQ(check.siblingAtColumn(1).data().toString(), QStringLiteral("Less Important"));
        EXPECT_EQ(check.siblingAtColumn(2).data().toString(), QStringLiteral("1 %"));
    }
    // Reads the live defaults tree. The result must not be kept across a run that ends with OK,
    // which may change the tree.
    static const TsviValueItem *stored(int id) { return DefaultAnalysisItem->FindItem(id); }
};

TEST_F(OptionsRatings, OkStoresTheDefaultsTreeAndItsFile)
{
    EXPECT_TRUE(run(TfrmOptions::pgRatings, editCheck, true));
    EXPECT_EQ(stored(258)->Weight, 1);
    EXPECT_EQ(stored(258)->Importance, 0);
    // A new tree filled from the file shows that the values were written, not merely kept in
    // memory.
    TSiteAnalysisItem reread;
    reread.LoadFromFile(defRating());
    ASSERT_NE(reread.FindItem(258), nullptr);
    EXPECT_EQ(reread.FindItem(258)->Weight, 1);
    EXPECT_EQ(reread.FindItem(258)->Importance, 0);
}

TEST_F(OptionsRatings, CancelKeepsTheDefaultsTree)
{
    EXPECT_FALSE(run(TfrmOptions::pgRatings, editCheck, false));
    // Weight 100 and importance 1 are what Initialize gave, so the edit to 1 and 0 stayed inside
    // the dialog.
    EXPECT_EQ(stored(258)->Weight, 100);
    EXPECT_EQ(stored(258)->Importance, 1);
    EXPECT_FALSE(QFileInfo::exists(defRating()));
}

TEST_F(OptionsRatings, StoredValuesShowAndRestoreGivesTheCatalogue)
{
    // Both values differ from the catalogue's 100 and 1, so the page shows which source it reads.
    DefaultAnalysisItem->FindItem(257)->Weight = 40;
    DefaultAnalysisItem->FindItem(257)->Importance = 0;
    EXPECT_TRUE(run(TfrmOptions::pgRatings, [](QWidget *d) {
        auto *tree = find<QTreeView>(d, "vtAnalysis");
        const QModelIndex check = findRow(tree->model(), QStringLiteral("Check 257"));
        // The defaults tree's values, not the catalogue's.
        EXPECT_EQ(check.siblingAtColumn(1).data().toString(), QStringLiteral("Less Important"));
        EXPECT_EQ(check.siblingAtColumn(2).data().toString(), QStringLiteral("40 %"));
        click(d, "btnRestoreDefaults");
        // Looked up again, so that the check does not depend on the old index surviving the
        // restore.
        const QModelIndex restored = findRow(tree->model(), QStringLiteral("Check 257"));
        EXPECT_EQ(restored.siblingAtColumn(1).data().toString(), QStringLiteral("Important"));
        EXPECT_EQ(restored.siblingAtColumn(2).data().toString(), QStringLiteral("100 %"));
        EXPECT_EQ(findRow(tree->model(), QStringLiteral("Check 258")).siblingAtColumn(1).data().toString(),
                  QStringLiteral("Very Important"));
    }, true));
    // Check 257 goes from 40 back to 100. Check 258 was never edited but rises from 1 to 2, as OK
    // stores the whole restored tree.
    EXPECT_EQ(stored(257)->Weight, 100);
    EXPECT_EQ(stored(258)->Importance, 2);
}

TEST_F(OptionsDialog, RestoreDefaultsThenCancelChangesNothing)
{
    // These values are picked to differ from the defaults, so that a restore changes each of them.
    g_MaxThreads = 5;
    g_Theme = QStringLiteral("Sky");
    g_SoundsDisabled = false;
    g_UseSEOmoz = false;
    WordDelimiters = StringToCharSet(QStringLiteral("x "));
    g_HTTPProxyType = 1;
    g_HTTPProxy = QStringLiteral("proxy.lan");
    g_Language = 3;
    const QVariantList before = settingsSnapshot();
    EXPECT_FALSE(run(TfrmOptions::pgGeneral, [](QWidget *d) {
        click(d, "btnRestoreDefaults");
        // The button resets the controls at once, while the globals keep their values until OK.
        EXPECT_EQ(find<QSpinBox>(d, "seMaxThreads")->value(), 3);
        EXPECT_EQ(find<QComboBox>(d, "cbTheme")->currentText(), QStringLiteral("Default"));
        EXPECT_TRUE(find<QCheckBox>(d, "chkSoundDisabled")->isChecked());
        EXPECT_EQ(find<QLineEdit>(d, "edHTTPProxyServer")->text(), QString());
    }, false));
    EXPECT_EQ(settingsSnapshot(), before);

    // The same button, now followed by OK, stores the defaults. The globals still hold the values
    // set above, since the first dialog was cancelled.
    EXPECT_TRUE(run(TfrmOptions::pgGeneral, [](QWidget *d) { click(d, "btnRestoreDefaults"); }, true));
    EXPECT_EQ(g_MaxThreads, 3);
    EXPECT_EQ(g_Timeout, 90);
    EXPECT_EQ(g_MinDelayHome, 5000);
    EXPECT_EQ(g_MaxDelayHome, 20000);
    EXPECT_EQ(g_MinDelayQuery, 10000);
    EXPECT_EQ(g_MaxDelayQuery, 60000);
    EXPECT_EQ(g_Theme, QStringLiteral("Default"));
    EXPECT_TRUE(g_SoundsDisabled);
    EXPECT_TRUE(g_UseSEOmoz);
    EXPECT_EQ(g_HTTPProxyType, 0);
    EXPECT_EQ(g_HTTPProxy, QString());
    // The default agent is the first entry of the built-in list.
    EXPECT_EQ(g_UserAgent, UserAgents.value(0));
    // The space is added to the default delimiters, just as it is to typed ones.
    EXPECT_EQ(WordDelimiters, DefaultWordDelimiters() | StringToCharSet(QStringLiteral(" ")));
    EXPECT_EQ(g_ValidHTMLExtensions, DefaultHTMLExtensions());
    EXPECT_EQ(g_Language, 3); // not reset
}

// ---- The projects folder -----------------------------------------------------------

class ProjectsFolderOption : public OptionsDialog
{
protected:
    void SetUp() override
    {
        // The base part must run first: it creates the home folder and loads the settings that
        // g_DocumentsPath comes from.
        OptionsDialog::SetUp();
        oldFolder = g_DocumentsPath;
        // writeFile takes paths below the test home, so the absolute folder is made relative.
        // oldFolder ends with "/", which lets the file name follow directly.
        env->writeFile(QDir(env->home()).relativeFilePath(oldFolder + QStringLiteral("Shop.sit")), "project");
        env->writeFile(QDir(env->home()).relativeFilePath(oldFolder + QStringLiteral("Reports/a.html")), "report");
    }
    // Types a new folder and closes with OK. The result is that of the dialog, so it is true even
    // when the move itself was refused.
    bool changeFolder(const QString &typed)
    {
        return run(TfrmOptions::pgProjects, [&](QWidget *d) { type(d, "edtDocumentsPath", typed); }, true);
    }
    QString oldFolder;
    vx::test::FakeMainForm main;
};

TEST_F(ProjectsFolderOption, ChangeAppendsTheProgramFolder)
{
    // A chosen folder gets the program's folder name appended, unless it already ends in that name
    // in any case, as the second entry does.
    const struct {
        QString chosen;
        QString field;
    } cases[] = {
        {env->path(QStringLiteral("Data")), env->path(QStringLiteral("Data/Vantrix 11"))},
        {env->path(QStringLiteral("x/VANTRIX 11")), env->path(QStringLiteral("x/VANTRIX 11"))},
    };
    for (const auto &c : cases) {
        chosenFolder = c.chosen;
        // Cancelled each time, so no folder is moved and both cases start from the same setting.
        run(TfrmOptions::pgProjects, [&](QWidget *d) {
            click(d, "btnOpen");
            EXPECT_EQ(find<QLineEdit>(d, "edtDocumentsPath")->text(), c.field);
        }, false);
    }
}

TEST_F(ProjectsFolderOption, MoveTakesTheContents)
{
    moveAnswer = Dialog::TMoveAnswer::Move;
    // A scheduled job and the last project name the project in the old folder.
    QString crontab;
    bool failCrontab = false;
    // The jobs are read from and written to the string above, so the real crontab of the user is
    // not touched.
    vx::cron::setCrontabIO(std::make_unique<vx::test::MemoryCrontab>(&crontab, &failCrontab));
    // Declared after the string, so the replacement is removed before the string it points to is
    // destroyed.
    const auto restoreCrontab = qScopeGuard([] { vx::cron::setCrontabIO(nullptr); });
    const QString projectID = QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    crontab = vx::test::crontabWithJob(projectID, vx::cron::JobKind::Ranking, oldFolder + QStringLiteral("Shop.sit"));
    g_LastProject = oldFolder + QStringLiteral("Shop.sit");

    const QString target = env->path(QStringLiteral("New/Vantrix 11"));
    EXPECT_TRUE(changeFolder(target));
    // Parses the string again after the move, so it shows the path that was written back, not one
    // held in memory.
    EXPECT_EQ(vx::cron::Crontab(crontab).FindJob(projectID, vx::cron::JobKind::Ranking)->ProjectFile,
              target + QStringLiteral("/Shop.sit"));
    EXPECT_EQ(g_LastProject, target + QStringLiteral("/Shop.sit"));
    EXPECT_EQ(questions, QStringList{QStringLiteral("You changed the storage location for projects.")});
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    // The open project is closed for the move, as its files are about to change place.
    EXPECT_TRUE(main.calls.contains(QStringLiteral("CloseProject")));
    // The field holds the folder without a final "/", and the stored setting has one. AppData and
    // Reports are derived from the new folder.
    EXPECT_EQ(g_DocumentsPath, target + QLatin1Char('/'));
    EXPECT_EQ(AppDataFolder, target + QStringLiteral("/AppData/"));
    EXPECT_EQ(g_ReportFolder, target + QStringLiteral("/Reports/"));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Shop.sit")));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Reports/a.html")));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/AppData")).isDir());
    // A move leaves nothing behind, not even the empty old folder.
    EXPECT_FALSE(QFileInfo::exists(oldFolder));
}

TEST_F(ProjectsFolderOption, RefusedMovesLoseNothing)
{
    moveAnswer = Dialog::TMoveAnswer::Move;
    // Inside the folder itself.
    EXPECT_TRUE(changeFolder(oldFolder + QStringLiteral("Sub/Vantrix 11")));
    // The open project cannot be closed.
    main.canClose = false;
    EXPECT_TRUE(changeFolder(env->path(QStringLiteral("Elsewhere/Vantrix 11"))));
    // One warning for each refused move; the loop below needs both to be there.
    ASSERT_EQ(warnings.size(), 2);
    for (const QString &w : warnings)
        EXPECT_TRUE(w.startsWith(QStringLiteral("Could not move the projects storage to new location."))) << w.toStdString();
    EXPECT_EQ(g_DocumentsPath, oldFolder);
    EXPECT_TRUE(QFileInfo::exists(oldFolder + QStringLiteral("Shop.sit")));
    EXPECT_TRUE(QFileInfo::exists(oldFolder + QStringLiteral("Reports/a.html")));
    // A refused move must not leave an empty target folder behind either.
    EXPECT_FALSE(QFileInfo::exists(oldFolder + QStringLiteral("Sub")));
    EXPECT_FALSE(QFileInfo::exists(env->path(QStringLiteral("Elsewhere"))));
}

TEST_F(ProjectsFolderOption, SameFolderAgainAsksAndCancelKeepsIt)
{
    QString current = oldFolder;
    current.chop(1); // as "Change..." gives it: no trailing '/'
    moveAnswer = Dialog::TMoveAnswer::Cancel;
    EXPECT_TRUE(changeFolder(current));
    // Without its final "/" the same folder still counts as a change, so the question is asked
    // once.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(g_DocumentsPath, oldFolder);
}

TEST_F(ProjectsFolderOption, DontMoveOnlyChangesTheSetting)
{
    moveAnswer = Dialog::TMoveAnswer::DontMove;
    // The new folder gets an AppData folder of its own, while the projects stay where they were.
    // Nothing is moved, so the open project need not be closed.
    const QString target = env->path(QStringLiteral("Fresh/Vantrix 11"));
    EXPECT_TRUE(changeFolder(target));
    EXPECT_EQ(g_DocumentsPath, target + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/AppData")).isDir());
    EXPECT_TRUE(QFileInfo::exists(oldFolder + QStringLiteral("Shop.sit")));
    EXPECT_TRUE(main.calls.isEmpty());
}

TEST_F(OptionsDialog, Screenshots)
{
    if (qEnvironmentVariableIsEmpty("VX_SCREENSHOT_DIR"))
        GTEST_SKIP() << "VX_SCREENSHOT_DIR not set";
    // Sample entries and active proxies fill the proxy page, so that its picture shows enabled
    // controls.
    ProxyList = {QStringLiteral("10.0.0.1:8080"), QStringLiteral("proxy.lan:3128")};
    g_ProxyActivate = true;
    run(TfrmOptions::pgGeneral, [](QWidget *d) {
        d->resize(820, 600);
        for (int page = 0; page < TfrmOptions::PageCount; ++page) {
            goToPage(d, page);
            // Without a selected check, the weight and importance controls would be shown disabled
            // in the picture.
            if (page == TfrmOptions::pgRatings) {
                auto *tree = find<QTreeView>(d, "vtAnalysis");
                clickRow(tree, findRow(tree->model(), QStringLiteral("Check 258")));
            }
            vx::test::saveScreenshot(d, QStringLiteral("options_%1").arg(page));
        }
    }, false);
}

} // namespace
