// The small editors: the fifteen keyword boxes, the ";"-separated list
// editor (no line twice, ignoring letter case) and the account prompt whose
// two passwords must match exactly.
#include "SetupFixture.h"

#include "core/ztTemplateProperties.h"
#include "core/ztTemplates.h"
#include "core/ztToolRegistry.h"
#include "shell/ztProjectEditors.h"
#include "shell/ztProjectPages.h"
#include "shell/ztProjectProperties.h"
#include "shell/ztToolSetup.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QStandardItemModel>

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>

using vx::test::SetupFixture;

namespace {

using Editors = SetupFixture;

} // namespace

// ToolProviders() is shared state that decides which import buttons work. The test empties it and
// finds the buttons off, fills it with RegisterAllTools, runs an import in each of three windows,
// and empties it again at the end. The windows are built anew in each block, after the table has
// been changed.
TEST_F(Editors, KeywordButtonsTakeTheRankingDialogsTheStartUpRegisters)
{
    // Presses OK of the modal window shown next (a dialog opened from a dialog).
    const auto okOnNextModal = [] {
        // Has to be called before the click that opens the window, since a modal window keeps that
        // click from returning until it is closed.
        onModal([](QWidget *w) { QTest::mouseClick(child<QPushButton>(w, "btnOK"), Qt::LeftButton); });
    };
    QApplication::clipboard()->setText(QStringLiteral("alpha, beta, gamma"));
    // The collection picked by name further down: "Coffee" with two keywords that differ from the
    // clipboard's three, so a result shows which source it came from.
    TKeywordsTemplateItem *collection = KeywordsTemplates->Templates()->Add();
    collection->Name = QStringLiteral("Coffee");
    for (const char *k : {"espresso", "latte"})
        collection->KeywordItems()->Add()->Text = QString::fromLatin1(k);
    TKeywordsTemplates keywordTemplates;
    TKeywordsTemplateItem *item = keywordTemplates.Add();
    TZTProject project;
    fillRequired(project);
    const QString file = env.path(QStringLiteral("p.sit"));

    // Without the ranking tools the three slots are off.
    ToolProviders() = {};
    {
        TfrmTemplateEditor editor(item, true);
        EXPECT_FALSE(child<QPushButton>(&editor, "btnKwClipboard")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(&editor, "btnKwLoadURL")->isEnabled());
        TfrmProjectProperties dialog(&project, file);
        EXPECT_FALSE(child<QPushButton>(dialog.Pages()->Keywords, "btnLoadCollection")->isEnabled());
        TfrmKeywordAssist assist(nullptr);
        EXPECT_FALSE(child<QAbstractButton>(&assist, "Button3")->isEnabled());
    }

    RegisterAllTools();
    // The template editor: the clipboard's keywords join the list.
    {
        TfrmTemplateEditor editor(item, true);
        editor.show();
        QPushButton *clip = child<QPushButton>(&editor, "btnKwClipboard");
        // Fatal, because a disabled button ignores the click: no dialog would open, and the step
        // set up next would be left waiting for some other window.
        ASSERT_TRUE(clip->isEnabled());
        // No keyword analyzer is built in yet: that slot stays off.
        EXPECT_FALSE(child<QPushButton>(&editor, "btnKwLoadURL")->isEnabled());
        okOnNextModal();
        QTest::mouseClick(clip, Qt::LeftButton);
        // The item starts without keywords, so the rows must be exactly the clipboard's: "alpha,
        // beta, gamma" is split at the commas into three trimmed entries.
        QStringList listed;
        for (int r = 0; r < editor.KeywordModel()->rowCount(); ++r)
            listed << editor.KeywordModel()->item(r)->text();
        EXPECT_EQ(listed, (QStringList{"alpha", "beta", "gamma"}));
        vx::test::saveScreenshot(&editor, QStringLiteral("template_keywords_from_clipboard"));
    }
    // The project's keyword page: the keywords picked from a collection.
    {
        TfrmProjectProperties dialog(&project, file);
        dialog.show();
        QPushButton *load = child<QPushButton>(dialog.Pages()->Keywords, "btnLoadCollection");
        ASSERT_TRUE(load->isEnabled());
        onModal([](QWidget *w) {
            auto *box = child<QComboBox>(w, "cbKeybox");
            // findText gives -1 for a missing name, which would clear the choice; the comparison
            // of the keyword lines below would then fail.
            box->setCurrentIndex(box->findText(QStringLiteral("Coffee")));
            QTest::mouseClick(child<QPushButton>(w, "btnOK"), Qt::LeftButton);
        });
        QTest::mouseClick(load, Qt::LeftButton);
        EXPECT_EQ(child<QPlainTextEdit>(dialog.Pages()->Keywords, "memKeywords")->toPlainText().split(QLatin1Char('\n')),
                  (QStringList{"espresso", "latte"}));
    }
    // The fifteen keyword boxes: the clipboard import's preview fields.
    {
        // The list starts with "old" and ends as alpha, beta, gamma, so this import replaces what
        // the boxes held instead of adding to it.
        QStringList keywords{QStringLiteral("old")};
        // Two modal windows are nested here. This step runs inside the keyword boxes' window and
        // must set up the inner OK before clicking Button3, because that click returns only after
        // the import dialog has closed. The outer OK comes last and lets EditKeywordList return.
        onModal([okOnNextModal](QWidget *w) {
            auto *assist = qobject_cast<TfrmKeywordAssist *>(w);
            ASSERT_TRUE(assist);
            QAbstractButton *clip = child<QAbstractButton>(assist, "Button3");
            ASSERT_TRUE(clip->isEnabled());
            okOnNextModal();
            QTest::mouseClick(clip, Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(assist, "btnOK"), Qt::LeftButton);
        });
        ASSERT_TRUE(EditKeywordList(keywords));
        EXPECT_EQ(keywords, (QStringList{"alpha", "beta", "gamma"}));
    }
    // The table outlives this test, so it is left empty for those that follow.
    ToolProviders() = {};
}

TEST_F(Editors, KeywordBoxesGiveTheFilledOnesTrimmedInOrder)
{
    QStringList keywords{QStringLiteral("first"), QStringLiteral("second")};
    onModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmKeywordAssist *>(w);
        ASSERT_TRUE(dialog);
        // Boxes are numbered from 1. After the steps below box 1 is empty, box 2 still holds
        // "second", box 7 has padded text and box 15 is the last one. The result is therefore
        // second, seventh, last: gaps close up and outer spaces go.
        EXPECT_EQ(dialog->Box(1)->text(), QStringLiteral("first"));
        dialog->Box(1)->clear();
        QTest::keyClicks(dialog->Box(7), QStringLiteral("  seventh  "));
        QTest::keyClicks(dialog->Box(15), QStringLiteral("last"));
        vx::test::saveScreenshot(dialog, QStringLiteral("keyword_boxes"));
        QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    ASSERT_TRUE(EditKeywordList(keywords));
    EXPECT_EQ(keywords, (QStringList{QStringLiteral("second"), QStringLiteral("seventh"), QStringLiteral("last")}));
}

TEST_F(Editors, ListEditorKeepsEachValueOnce)
{
    // Split at ";" this gives four parts: "sid", a blank, "jsessionid" and an empty end. The two
    // without text are dropped, so the editor opens with two lines.
    QString value = QStringLiteral("sid; ;jsessionid;");
    onModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmMultiLineEditor *>(w);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->Model()->stringList(), (QStringList{QStringLiteral("sid"), QStringLiteral("jsessionid")}));
        QLineEdit *edit = child<QLineEdit>(dialog, "edtValue");
        QPushButton *add = child<QPushButton>(dialog, "btnAdd");
        EXPECT_EQ(edit->text(), QStringLiteral("sid")) << "the first line is selected";
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("SID"));
        EXPECT_FALSE(add->isEnabled()) << "the same value in other letters";
        edit->clear();
        // The spaces typed around the value do not reach the list, as the final text shows. The
        // lines are now sid, jsessionid, phpsessid.
        QTest::keyClicks(edit, QStringLiteral(" phpsessid "));
        QTest::mouseClick(add, Qt::LeftButton);
        // Replace the first line, delete the second.
        QListView *list = child<QListView>(dialog, "lbStrings");
        // Replace and Delete act on the current row, so each is preceded by a selection. Row 0
        // turns from sid into session, then row 1, jsessionid, is removed, which leaves session
        // and phpsessid.
        list->setCurrentIndex(dialog->Model()->index(0));
        edit->setText(QStringLiteral("session"));
        QTest::mouseClick(child<QPushButton>(dialog, "btnReplace"), Qt::LeftButton);
        list->setCurrentIndex(dialog->Model()->index(1));
        QTest::mouseClick(child<QPushButton>(dialog, "btnDelete"), Qt::LeftButton);
        vx::test::saveScreenshot(dialog, QStringLiteral("list_editor"));
        QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    ASSERT_TRUE(EditDelimitedList(QStringLiteral("Delete Session IDs:"), value));
    // The lines are joined by ";" with none at the end, although the text passed in had one.
    EXPECT_EQ(value, QStringLiteral("session;phpsessid"));
}

TEST_F(Editors, AccountPasswordsMustMatchExactly)
{
    TfrmTaskPassword dialog;
    dialog.show();
    QPushButton *ok = child<QPushButton>(&dialog, "btnOK");
    // Letter case and a trailing space both count as differences, while two empty passwords match
    // and leave OK enabled. One dialog serves all rows, so the button has to change in both
    // directions.
    const struct
    {
        const char *first, *second;
        bool enabled;
    } cases[] = {{"secret", "secret", true}, {"secret", "Secret", false}, {"secret", "secret ", false}, {"", "", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.second);
        child<QLineEdit>(&dialog, "edtPass1")->setText(QString::fromLatin1(c.first));
        // keyClicks adds to what the field already holds, so the previous row's text must go
        // first. In the last row no key is typed at all: clearing "secret " here is what makes the
        // two fields equal.
        child<QLineEdit>(&dialog, "edtPass2")->clear();
        QTest::keyClicks(child<QLineEdit>(&dialog, "edtPass2"), QString::fromLatin1(c.second));
        EXPECT_EQ(ok->isEnabled(), c.enabled);
    }
}
