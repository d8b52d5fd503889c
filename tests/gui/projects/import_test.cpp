// Import of older project files: the dialog's list and the conversion of
// each file into the projects folder, with its questions.
#include "support/TestPaths.h"
#include "core/ztConvertProject.h"
#include "core/ztGlobals.h"
#include "core/ShellPrompts.h"
#include "shell/ztImportProjects.h"

#include "support/FakeMainForm.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using vx::gui::ShellPrompts;
using vx::test::FakeMainForm;
using vx::test::TestEnv;

namespace {

const QString kStub = (vxBinaryDir() + QStringLiteral("/tests/libs/halvret_testlib.so"));

class Import : public ::testing::Test
{
protected:
    void SetUp() override
    {
        docs = env.path(QStringLiteral("Documents/Vantrix 11"));
        QDir().mkpath(docs);
        m_docs = g_DocumentsPath;
        g_DocumentsPath = docs + QLatin1Char('/');
        programFolder = env.path(QStringLiteral("program"));
        QDir().mkpath(programFolder);
        vx::setConverterFolder(programFolder);
        ShellPrompts::Ask = [this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton, QMessageBox::Icon) {
            questions << text;
            return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        };
        ShellPrompts::Show = [this](QWidget *, const QString &, const QString &text, QMessageBox::Icon icon) {
            messages << (icon == QMessageBox::Information ? QStringLiteral("info: ") : QStringLiteral("warning: ")) + text;
        };
        ShellPrompts::OpenFiles = [this](QWidget *, const QString &, const QString &, const QString &, bool) {
            return picked;
        };
        ShellPrompts::SaveFile = [this](QWidget *, const QString &, const QString &, const QString &) {
            return saveAs;
        };
    }
    void TearDown() override
    {
        g_DocumentsPath = m_docs;
        vx::setConverterFolder(QString());
        ShellPrompts::Ask = nullptr;
        ShellPrompts::Show = nullptr;
        ShellPrompts::OpenFiles = nullptr;
        ShellPrompts::SaveFile = nullptr;
    }
    void installConverter()
    {
        ASSERT_TRUE(QFile::copy(kStub, programFolder + QLatin1Char('/') + QLatin1String(vx::kConverterLibrary)));
    }
    QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    TestEnv env;
    FakeMainForm main;
    QString docs, programFolder;
    QStringList picked, questions, messages;
    QList<QMessageBox::StandardButton> answers;
    QString saveAs;

private:
    QString m_docs;
};

} // namespace

TEST_F(Import, ListOfFilesToImport)
{
    TfrmImportProjects dialog;
    dialog.show();
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("btnOK"));
    auto *add = dialog.findChild<QPushButton *>(QStringLiteral("btnAddProject"));
    auto *remove = dialog.findChild<QPushButton *>(QStringLiteral("btnDeleteProject"));
    EXPECT_FALSE(ok->isEnabled()); // nothing to import yet
    EXPECT_FALSE(remove->isEnabled());
    const QString a = env.writeFile(QStringLiteral("old1/site.sit"), "OLD a");
    const QString b = env.writeFile(QStringLiteral("old2/shop.sit"), "OLD b");
    picked = {a};
    QTest::mouseClick(add, Qt::LeftButton);
    picked = {a, b};
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(dialog.Files(), (QStringList{a, b}));
    ASSERT_EQ(messages.size(), 1); // the one already listed
    EXPECT_TRUE(messages.first().contains(a));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    answers = {QMessageBox::No};
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(dialog.Files().size(), 2);
    answers = {QMessageBox::Yes};
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(dialog.Files(), QStringList{a});
}

TEST_F(Import, MissingConverterIsReportedForEveryFile)
{
    const QString a = env.writeFile(QStringLiteral("old/site.sit"), "OLD a");
    const QString b = env.writeFile(QStringLiteral("old/shop.sit"), "OLD b");
    picked = {a, b};
    // Drive the dialog: add both, then OK.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfrmImportProjects *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnAddProject")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    ImportOldProjects(&main.window);
    EXPECT_EQ(messages, (QStringList{"warning: Error loading conversion library libHalvret.so.",
                                     "warning: Error loading conversion library libHalvret.so."}));
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("/site.sit")));
}

TEST_F(Import, ConvertsAndOpensTheNewProject)
{
    installConverter();
    const QString a = env.writeFile(QStringLiteral("old/site.sit"), "OLD a");
    ConvertOldProjectFile(&main.window, a);
    const QString target = docs + QStringLiteral("/site.sit");
    EXPECT_EQ(read(target), "NEW a");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith("info: Project was converted")) << messages.first().toStdString();
    EXPECT_EQ(main.calls, (QStringList{"CloseProject", "OpenProject " + target}));
    EXPECT_EQ(main.navigations, (QList<QPair<int, int>>{{0, 0}}));
    EXPECT_EQ(read(a), "OLD a");

    // A converter that fails: the message, and no project stays open.
    main.calls.clear();
    messages.clear();
    const QString bad = env.writeFile(QStringLiteral("old/bad.sit"), "garbage");
    ConvertOldProjectFile(&main.window, bad);
    EXPECT_EQ(messages, QStringList{"warning: Error converting to the new project format."});
    EXPECT_EQ(main.calls, (QStringList{"CloseProject", "CloseProject"}));
}

TEST_F(Import, SecondFileOfTheSameNameAsksToReplace)
{
    installConverter();
    const QString first = env.writeFile(QStringLiteral("a/site.sit"), "OLD first");
    const QString second = env.writeFile(QStringLiteral("b/site.sit"), "OLD second");
    const QString target = docs + QStringLiteral("/site.sit");
    ConvertOldProjectFile(&main.window, first);
    EXPECT_TRUE(questions.isEmpty());

    // No, then the save dialog cancelled: skipped without a word.
    answers = {QMessageBox::No};
    saveAs.clear();
    messages.clear();
    ConvertOldProjectFile(&main.window, second);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains(target));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(read(target), "NEW first");

    // No, then another name.
    answers = {QMessageBox::No};
    saveAs = docs + QStringLiteral("/site 2.sit");
    ConvertOldProjectFile(&main.window, second);
    EXPECT_EQ(read(saveAs), "NEW second");

    // Yes: replaced. Cancel: nothing.
    answers = {QMessageBox::Yes};
    ConvertOldProjectFile(&main.window, second);
    EXPECT_EQ(read(target), "NEW second");
    answers = {QMessageBox::Cancel};
    messages.clear();
    ConvertOldProjectFile(&main.window, first);
    EXPECT_EQ(read(target), "NEW second");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Import, NeverOverTheSourceAndNotPastTheSaveQuestion)
{
    installConverter();
    // A file already in the projects folder would be its own destination.
    const QString inPlace = env.writeFile(QStringLiteral("Documents/Vantrix 11/old.sit"), "OLD in place");
    answers = {QMessageBox::Yes};
    ConvertOldProjectFile(&main.window, inPlace);
    EXPECT_EQ(read(inPlace), "OLD in place");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("cannot be converted into its own file")) << messages.first().toStdString();
    EXPECT_TRUE(main.calls.isEmpty()); // the open project stayed open

    // The save question of a modified project is answered Cancel: skipped.
    main.canClose = false;
    const QString other = env.writeFile(QStringLiteral("old/other.sit"), "OLD other");
    ConvertOldProjectFile(&main.window, other);
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("/other.sit")));
    EXPECT_TRUE(main.calls.isEmpty());
}
