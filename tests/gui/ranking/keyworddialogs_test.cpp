// The keyword list dialogs: the clipboard import's split and preview, the
// selection from a collection, free entry, the details and top-URL dialogs'
// engine choice, the account dialog.
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztTemplates.h"
#include "core/ztToolRegistry.h"
#include "ranking/ztAddKeywords.h"
#include "ranking/ztClipImport.h"
#include "ranking/ztGoogleAccount.h"
#include "ranking/ztKeywordLists.h"
#include "ranking/ztKeywordProps.h"
#include "ranking/ztKeywordTopURLs.h"
#include "ranking/ztRankingModels.h"
#include "ranking/ztSelectBox.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"
#include "web/ztRankEngines_v7.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Closes message boxes as they come up and keeps their texts.
struct MessageCatcher
{
    // Polls every 20 ms for a modal message box, notes its text and accepts it. A modal box runs
    // its own event loop in which timers still fire, so a call that opens one returns without a
    // user. Other modal dialogs are left open.
    MessageCatcher()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        timer.start(20);
    }
    QTimer timer;
    QStringList texts;
};

// A widget of a dialog by its name; the test fails when there is none.
template <class T>
T *child(QObject *AParent, const char *AName)
{
    // The expectation is not fatal: a missing widget is reported under its name, and the null
    // pointer still goes back to the caller.
    T *c = AParent->findChild<T *>(QString::fromLatin1(AName));
    EXPECT_TRUE(c) << AName;
    return c;
}

// Reads the preview boxes from first to last, empty ones included, so the list has PreviewCount
// entries however few words there are. Tests that care about the first boxes cut it with mid().
QStringList previews(const TfrmClipImport &d)
{
    QStringList out;
    for (int i = 0; i < TfrmClipImport::PreviewCount; ++i)
        out << d.PreviewBox(i)->text();
    return out;
}

} // namespace

TEST(KeywordSplit, SeparatorsAndWords)
{
    // One row of the table: the separator choice is 0 for comma, 1 for blank, 2 for dot and 3 for
    // the character in the edit. The edit's text counts only with choice 3, and lineBreak adds the
    // line ends to whichever choice is made.
    struct Case
    {
        const char *name;
        QString text;
        int choice;
        QString other;
        bool lineBreak;
        QStringList words;
    };
    // The rows also pin the clean-up after the cut: words lose their outer blanks and empty words
    // go, so "a..b." gives a and b, and the CR LF pair leaves no empty word between its two
    // characters. With ";|" in the edit only the semicolon cuts, so "b|c" stays whole.
    const QList<Case> cases = {
        {"comma, no leading blank", "seo tools, keyword research", 0, "", true, {"seo tools", "keyword research"}},
        {"line breaks only (CR LF)", "one\r\ntwo\r\nthree", 3, "", true, {"one", "two", "three"}},
        {"line breaks only (LF)", "one\ntwo\nthree", 3, "", true, {"one", "two", "three"}},
        {"blank", "a b  c", 1, "", false, {"a", "b", "c"}},
        {"dot and empty words", "a..b.", 2, "", false, {"a", "b"}},
        {"other: first character of the edit", "a;b|c", 3, ";|", false, {"a", "b|c"}},
        {"duplicates stay", "x,x", 0, "", false, {"x", "x"}},
        {"a character above 255 never separates", QString::fromUtf8("a\u2028b,c"), 0, "", false,
         {QString::fromUtf8("a\u2028b"), "c"}},
    };
    // The row's name is printed with a mismatch, since the compared lists alone do not tell which
    // case failed.
    for (const Case &c : cases)
        EXPECT_EQ(SplitKeywords(c.text, KeywordSeparators(c.choice, c.other, c.lineBreak)), c.words) << c.name;
    // An empty edit and no line break leave no separator at all. The dialog test below brings the
    // dialog into this same state.
    EXPECT_TRUE(KeywordSeparators(3, QString(), false).isEmpty());
}

TEST(ClipImport, PreviewFollowsTheSeparatorChoice)
{
    // The clipboard is filled before the dialog is made, because the constructor already reads and
    // splits it: KeysList is checked without any click.
    QApplication::clipboard()->setText(QStringLiteral("  seo tools, keyword research  "));
    TfrmClipImport d(nullptr);
    EXPECT_TRUE(child<QRadioButton>(&d, "rbComma")->isChecked());
    EXPECT_EQ(d.KeysList, (QStringList{"seo tools", "keyword research"}));
    // Two words fill two boxes; the third is compared as well to show that a box without a word is
    // blank.
    EXPECT_EQ(previews(d).mid(0, 3), (QStringList{"seo tools", "keyword research", ""}));

    // The blank replaces the comma as separator and does not join it, so the comma stays on
    // "tools,". The edit for another character is usable only while "other:" is chosen.
    QTest::mouseClick(child<QRadioButton>(&d, "rbSpace"), Qt::LeftButton);
    EXPECT_EQ(d.KeysList, (QStringList{"seo", "tools,", "keyword", "research"}));
    EXPECT_FALSE(child<QLineEdit>(&d, "edtSonstiges")->isEnabled());

    // "other:" with an empty edit and no line break keeps the last result.
    QTest::mouseClick(child<QCheckBox>(&d, "ckbLineBreak"), Qt::LeftButton);
    QTest::mouseClick(child<QRadioButton>(&d, "rbOther"), Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>(&d, "edtSonstiges")->isEnabled());
    EXPECT_EQ(d.KeysList, (QStringList{"seo", "tools,", "keyword", "research"}));
    EXPECT_EQ(previews(d).mid(0, 1), QStringList{""}); // the boxes are cleared though

    // With r as the separator "seo tools, keyword research" is cut three times, into "seo tools,
    // keywo", "d ", "esea" and "ch". Trimming takes the blank behind the d. The comma no longer
    // cuts.
    QTest::keyClicks(child<QLineEdit>(&d, "edtSonstiges"), QStringLiteral("r"));
    d.UpdatePreview(); // what the timer does while the edit has the focus
    EXPECT_EQ(d.KeysList, (QStringList{"seo tools, keywo", "d", "esea", "ch"}));
    vx::test::saveScreenshot(&d, QStringLiteral("dialog_clipimport"));
}

TEST(ClipImport, AllWordsGoToTheResultFifteenToThePreview)
{
    // Twenty words are more than the preview has boxes, so the full result and the shown part must
    // differ.
    QStringList words;
    for (int i = 1; i <= 20; ++i)
        words << QStringLiteral("w%1").arg(i);
    QApplication::clipboard()->setText(words.join(QLatin1Char(',')));
    TfrmClipImport d(nullptr);
    EXPECT_EQ(d.KeysList, words);
    // The 15 is written out and not taken from PreviewCount, so a change of that constant shows up
    // here.
    EXPECT_EQ(previews(d), words.mid(0, 15));
}

TEST(ClipImport, EmptyClipboardSaysSoAndOpensNoDialog)
{
    // Blanks alone count as no text. A clipboard with nothing but white space has to take the same
    // path as an empty one.
    QApplication::clipboard()->setText(QStringLiteral("   "));
    MessageCatcher messages;
    // An import dialog after the message would be an empty one.
    int importDialogs = 0;
    // A modal import dialog would hold up the calls below until someone closed it. This timer
    // rejects it and counts it, so a wrong turn ends as a failed expectation instead of a test
    // that hangs.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<TfrmClipImport *>(QApplication::activeModalWidget())) {
            ++importDialogs;
            d->reject();
        }
    });
    watch.start(10);
    // Both lists start with an entry of their own, which shows that a call returning false leaves
    // the caller's list untouched and does not empty it.
    QStringList keywords{QStringLiteral("old")};
    EXPECT_FALSE(RunClipImport(nullptr, keywords));
    EXPECT_EQ(keywords, QStringList{QStringLiteral("old")});
    QStringList fifteen{QStringLiteral("kept")};
    EXPECT_FALSE(RunClipImportPreview(nullptr, fifteen));
    EXPECT_EQ(fifteen, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(importDialogs, 0);
    // One message for each of the two calls. This check is an ASSERT because the next line reads
    // the first text and needs the list to have one.
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts.at(0), QStringLiteral("Clipboard contains no text."));
}

// Puts a store with two known collections in the place of the global one, which the dialog reads
// through the KeywordsTemplates pointer. The store is a member, so every test starts with a fresh
// one.
class KeywordCollections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = KeywordsTemplates;
        KeywordsTemplates = &store;
        // The empty collection goes in first because the dialog opens on the first one; the test
        // can then see the state without keywords before it changes the choice.
        TKeywordsTemplateItem *empty = store.Templates()->Add();
        empty->Name = QStringLiteral("Empty");
        TKeywordsTemplateItem *coffee = store.Templates()->Add();
        coffee->Name = QStringLiteral("Coffee");
        for (const char *k : {"espresso", "latte", "mocha"})
            coffee->KeywordItems()->Add()->Text = QString::fromLatin1(k);
    }
    // The global pointer is put back here, before the store it points to is destroyed along with
    // the fixture.
    void TearDown() override { KeywordsTemplates = m_saved; }

    vx::test::TestEnv env;
    TKeywordsTemplatesStorage store;

private:
    TKeywordsTemplatesStorage *m_saved = nullptr;
};

TEST_F(KeywordCollections, SelectionTicksAllAndReturnsTheTickedInOrder)
{
    TfrmKeywordsFromBox d(nullptr);
    // The first collection has no keywords: nothing to take.
    EXPECT_EQ(child<QComboBox>(&d, "cbKeybox")->currentText(), QStringLiteral("Empty"));
    EXPECT_EQ(d.Model()->Count(), 0);
    EXPECT_FALSE(child<QPushButton>(&d, "btnOK")->isEnabled());
    EXPECT_FALSE(d.acCheckAll->isEnabled());

    // Changing the collection loads its keywords with all of them ticked, so OK becomes usable
    // without a further click.
    child<QComboBox>(&d, "cbKeybox")->setCurrentIndex(1);
    EXPECT_EQ(d.CheckedKeywords(), (QStringList{"espresso", "latte", "mocha"}));
    EXPECT_TRUE(child<QPushButton>(&d, "btnOK")->isEnabled());
    // Takes the tick from row 1, "latte", through the model, the way a click in the view would.
    // The two that remain keep the order of the collection.
    d.Model()->setData(d.Model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(d.CheckedKeywords(), (QStringList{"espresso", "mocha"}));
    // With nothing ticked there is nothing to return and nothing left to untick, so both OK and
    // the untick action go off.
    QTest::mouseClick(child<QToolButton>(&d, "btnUncheckAll"), Qt::LeftButton);
    EXPECT_FALSE(child<QPushButton>(&d, "btnOK")->isEnabled());
    EXPECT_FALSE(d.acUncheckAll->isEnabled());
    // Inverting an empty selection ticks all three keywords again.
    QTest::mouseClick(child<QToolButton>(&d, "btnInvert"), Qt::LeftButton);
    EXPECT_EQ(d.CheckedKeywords().size(), 3);
    d.resize(420, 440);
    vx::test::saveScreenshot(&d, QStringLiteral("dialog_selectbox"));
}

TEST(AddKeywords, OkNeedsTextAndLinesComeBackAsTyped)
{
    TfrmAddKeywords d(nullptr);
    EXPECT_FALSE(child<QPushButton>(&d, "btnOK")->isEnabled());
    // The blanks around "two" and the empty line come back unchanged, unlike in the clipboard
    // import, which trims and drops them. The line break at the very end does not make a fifth
    // line.
    child<QsciScintilla>(&d, "memKeywords")->setText(QStringLiteral("one\n two \n\nthree\n"));
    EXPECT_TRUE(child<QPushButton>(&d, "btnOK")->isEnabled());
    EXPECT_EQ(d.Lines(), (QStringList{"one", " two ", "", "three"}));
}

TEST(GoogleAccount, HidePasswordAndOkNeedsBothValues)
{
    TfrmGoogleAccount d(nullptr);
    d.show();
    EXPECT_EQ(child<QLineEdit>(&d, "edtPassword")->echoMode(), QLineEdit::Password);
    // The box is ticked when the dialog opens, so one press of the space key unticks it and the
    // password becomes readable.
    QTest::keyClick(child<QCheckBox>(&d, "chkHide"), Qt::Key_Space);
    EXPECT_EQ(child<QLineEdit>(&d, "edtPassword")->echoMode(), QLineEdit::Normal);
    // OK is looked at three times: with both edits empty, with the address alone and with both
    // filled. Only the last may enable it.
    EXPECT_FALSE(child<QPushButton>(&d, "btnOK")->isEnabled());
    QTest::keyClicks(child<QLineEdit>(&d, "edtEmail"), QStringLiteral("me@example.org"));
    EXPECT_FALSE(child<QPushButton>(&d, "btnOK")->isEnabled());
    QTest::keyClicks(child<QLineEdit>(&d, "edtPassword"), QStringLiteral("secret"));
    EXPECT_TRUE(child<QPushButton>(&d, "btnOK")->isEnabled());
}

// Gives the dialogs a data module whose engine list is exactly the eight names below. The engine
// used last is a global that the tests overwrite, so it is kept and put back.
class EngineDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RestoreDefaultGlobalSettings();
        ReinitializeGlobals();
        // The data module has to exist before the next line, which reaches the engines through the
        // global DM.
        dm = std::make_unique<TDM>();
        TEnginesCollection *engines = DM->RankEngines->Engines();
        engines->Clear();
        // The names are picked for the filter of the details dialog: names that begin with Google
        // pass in either letter case and with a tail, while "Yahoo (DE)" and "Ask" do not. The
        // top-URL dialog lists all eight.
        for (const char *name : {"Google", "Google (DE)", "google.fr", "Bing", "Yahoo", "yahoo", "Yahoo (DE)", "Ask"})
            engines->Add()->Text = QString::fromLatin1(name);
        m_last = g_LastUsedEngine;
    }
    void TearDown() override
    {
        // The teardown goes backwards through the setup: the global first, then the data module,
        // and the default settings last.
        g_LastUsedEngine = m_last;
        dm.reset();
        RestoreDefaultGlobalSettings();
    }
    static QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    vx::test::TestEnv env;
    std::unique_ptr<TDM> dm;
    QString m_last;
};

TEST_F(EngineDialogs, DetailsOfferTheKeywordServicesAndShowANeverAnalysedKeyword)
{
    // Set before the dialog is made: a keyword without a service of its own falls back to the
    // engine used last, and the box must show Bing.
    g_LastUsedEngine = QStringLiteral("Bing");
    TKeywordItem keyword;
    keyword.Text = QStringLiteral("coffee beans");
    keyword.NOP = 12345;
    // Shown with three decimals, so 1.23456 has to appear rounded up as 1.235.
    keyword.KEI = 1.23456;
    // Only the address and the link count are set. Column 1 therefore reads "N/A", while column 4
    // shows the 7 with its unit.
    TTopURLItem *top = keyword.Tops()->Add();
    top->URL = QStringLiteral("http://a.example/");
    top->LinkPop = 7;
    TfrmKeywordDetails d(nullptr);
    d.ShowKeyword(&keyword);
    EXPECT_EQ(items(child<QComboBox>(&d, "cbEngines")), (QStringList{"Google", "Google (DE)", "google.fr", "Bing", "Yahoo", "yahoo"}));
    EXPECT_EQ(child<QLabel>(&d, "lblLastUpdated")->text(), QStringLiteral("Never updated"));
    EXPECT_EQ(child<QLabel>(&d, "lblEngineUsed")->text(), QStringLiteral("Service used: N/A"));
    EXPECT_EQ(child<QComboBox>(&d, "cbEngines")->currentText(), QStringLiteral("Bing"));
    EXPECT_EQ(child<QLabel>(&d, "lblSearchResults")->text(), QStringLiteral("# of Results: 12345"));
    EXPECT_EQ(child<QLabel>(&d, "lblKEI")->text(), QStringLiteral("KEI: 1.235"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("\"coffee beans\" - Properties"));
    EXPECT_EQ(d.Model()->index(0, 1).data().toString(), QStringLiteral("N/A"));
    EXPECT_EQ(d.Model()->index(0, 4).data().toString(), QStringLiteral("7 Links"));
    // Without the keyword analyzer the fetches are off.
    EXPECT_FALSE(d.acGetTopURLs->isEnabled());
    // With it, "Get Top URLs" runs its job for the chosen engine and number.
    QString job;
    // Stands in for the analyzer: it notes what it was asked to do and returns false, which the
    // dialog takes as a cancelled job. The 10 in the expected text is the number the dialog offers
    // unless another is chosen.
    ToolProviders().AnalyzeKeyword = [&job](QWidget *, TKeywordItem *k, TEngineInfo *e, int max) {
        job = QStringLiteral("%1 %2 %3").arg(k->Text, e->Text).arg(max);
        return false;
    };
    // Showing the keyword again makes the dialog look for the analyzer anew; until then the action
    // keeps the state it got without one.
    d.ShowKeyword(&keyword);
    ASSERT_TRUE(d.acGetTopURLs->isEnabled());
    d.acGetTopURLs->trigger();
    // The registry outlives this test while the function refers to its local string, so the entry
    // is cleared as soon as the job has run.
    ToolProviders() = {};
    EXPECT_EQ(job, QStringLiteral("coffee beans Bing 10"));
    EXPECT_EQ(d.Model()->rowCount(), 1) << "a cancelled job keeps the list";

    // A service stored with the keyword now wins over the engine used last, which is still Bing.
    keyword.SSU = QStringLiteral("Google (DE)");
    keyword.LU = vx::toTDateTime(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
    d.ShowKeyword(&keyword);
    EXPECT_EQ(child<QLabel>(&d, "lblEngineUsed")->text(), QStringLiteral("Service used: Google (DE)"));
    EXPECT_EQ(child<QComboBox>(&d, "cbEngines")->currentText(), QStringLiteral("Google (DE)"));
    EXPECT_EQ(child<QLabel>(&d, "lblLastUpdated")->text(), QStringLiteral("Updated on: 06.05.2024 09:30"));
    d.resize(720, 460);
    vx::test::saveScreenshot(&d, QStringLiteral("dialog_keyworddetails"));
}

TEST_F(EngineDialogs, TopURLsNeedKeywordAndEngineAndReadTheNumber)
{
    g_LastUsedEngine = QStringLiteral("Yahoo");
    TfrmGetTopURLs d(nullptr);
    EXPECT_EQ(child<QComboBox>(&d, "cbEngines")->count(), 8);
    EXPECT_EQ(child<QComboBox>(&d, "cbEngines")->currentText(), QStringLiteral("Yahoo"));
    EXPECT_FALSE(child<QPushButton>(&d, "btnOK")->isEnabled());
    QTest::keyClicks(child<QComboBox>(&d, "cbKeyword")->lineEdit(), QStringLiteral("coffee"));
    EXPECT_TRUE(child<QPushButton>(&d, "btnOK")->isEnabled());
    // Text that is not a number, and an empty edit, both fall back to 10. The box is editable, so
    // either can be typed.
    const QList<QPair<QString, int>> numbers = {{"20", 20}, {"abc", 10}, {"", 10}};
    for (const auto &n : numbers) {
        child<QComboBox>(&d, "cbMaxMatches")->setEditText(n.first);
        EXPECT_EQ(d.MaxMatches(), n.second) << n.first.toStdString();
    }
    // Taking the engine away turns OK off again although the keyword is still there: both are
    // needed, whichever was given first.
    child<QComboBox>(&d, "cbEngines")->setCurrentIndex(-1);
    EXPECT_FALSE(child<QPushButton>(&d, "btnOK")->isEnabled());
}
