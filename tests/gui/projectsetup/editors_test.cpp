// The small editors: the fifteen keyword boxes, the ";"-separated list
// editor (no line twice, ignoring letter case) and the account prompt whose
// two passwords must match exactly.
#include "SetupFixture.h"

#include "shell/ztProjectEditors.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>

using vx::test::SetupFixture;

namespace {

using Editors = SetupFixture;

} // namespace

TEST_F(Editors, KeywordBoxesGiveTheFilledOnesTrimmedInOrder)
{
    QStringList keywords{QStringLiteral("first"), QStringLiteral("second")};
    onModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmKeywordAssist *>(w);
        ASSERT_TRUE(dialog);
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
        QTest::keyClicks(edit, QStringLiteral(" phpsessid "));
        QTest::mouseClick(add, Qt::LeftButton);
        // Replace the first line, delete the second.
        QListView *list = child<QListView>(dialog, "lbStrings");
        list->setCurrentIndex(dialog->Model()->index(0));
        edit->setText(QStringLiteral("session"));
        QTest::mouseClick(child<QPushButton>(dialog, "btnReplace"), Qt::LeftButton);
        list->setCurrentIndex(dialog->Model()->index(1));
        QTest::mouseClick(child<QPushButton>(dialog, "btnDelete"), Qt::LeftButton);
        vx::test::saveScreenshot(dialog, QStringLiteral("list_editor"));
        QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    ASSERT_TRUE(EditDelimitedList(QStringLiteral("Delete Session IDs:"), value));
    EXPECT_EQ(value, QStringLiteral("session;phpsessid"));
}

TEST_F(Editors, AccountPasswordsMustMatchExactly)
{
    TfrmTaskPassword dialog;
    dialog.show();
    QPushButton *ok = child<QPushButton>(&dialog, "btnOK");
    const struct
    {
        const char *first, *second;
        bool enabled;
    } cases[] = {{"secret", "secret", true}, {"secret", "Secret", false}, {"secret", "secret ", false}, {"", "", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.second);
        child<QLineEdit>(&dialog, "edtPass1")->setText(QString::fromLatin1(c.first));
        child<QLineEdit>(&dialog, "edtPass2")->clear();
        QTest::keyClicks(child<QLineEdit>(&dialog, "edtPass2"), QString::fromLatin1(c.second));
        EXPECT_EQ(ok->isEnabled(), c.enabled);
    }
}
