// The HTML editor as its callers open it: the tool page a fix action chooses,
// the caret on the problem, saving in the file's encoding and writing back to
// a local site, the read-only mode and the close question.
#include "gui/pagetools/PageToolsFixture.h"

#include "core/ztProjectTypes.h"
#include "core/ztUtilsExt.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/Wait.h"

using vx::test::HTMLEditorTest;

namespace {

// The byte E9 is é in Windows-1252, and followed by a space it isn't valid UTF-8, so the encoding
// can be told from the content. The page has one heading, one link and one image, which the row
// counts in the tests rely on. The link is on the fifth line, number 4 when counted from 0.
const QByteArray kPage = "<html><head><title>Chairs</title>\n"
                         "<meta name=\"description\" content=\"Caf\xE9 chairs\">\n"
                         "</head><body>\n<h1>Chairs</h1>\n<p><a href=\"../gone.html\">Old</a>\n"
                         "<img src=\"c.png\"></p></body></html>\n";

} // namespace

TEST_F(HTMLEditorTest, BrokenLinkRepairedAndCopiedToTheLocalSite)
{
    // With a local site the remote file is a path on disk, so the result of the write-back can be
    // read directly.
    project->LocationType = tlLocal;
    const QString site = env.writeFile(QStringLiteral("site/shop/chairs.html"), kPage);
    const QString work = env.writeFile(QStringLiteral("work/chairs.html"), kPage);
    THTMLEditorRequest request;
    request.LocalFile = work;
    request.RemoteFile = site;
    request.FixAction = faBrokenLinks;
    // The link in the page is ../gone.html. Seen from /shop/chairs.html it leads one folder up, to
    // this address, and that is how the tool finds it.
    request.ExtraData = QStringLiteral("http://www.example.com/gone.html");
    request.BaseURL = QStringLiteral("http://www.example.com/shop/chairs.html");
    const bool updated = open(request, [&](TfrmHTMLEditor *e) {
        EXPECT_EQ(e->ToolMode(), etBrokenLinks);
        EXPECT_EQ(e->ToolPages()->tabText(e->ToolPages()->currentIndex()), QStringLiteral("Broken Links"));
        ASSERT_EQ(e->ToolModel()->rowCount(), 1);
        EXPECT_EQ(e->ToolModel()->item(0, 0)->text(), QStringLiteral("http://www.example.com/gone.html"));
        int line = -1, index = -1;
        e->Editor()->getCursorPosition(&line, &index);
        EXPECT_EQ(line, 4); // the caret is on the link (lines count from 0 here)
        vx::test::saveScreenshot(e, QStringLiteral("htmleditor_brokenlinks"));
        EXPECT_FALSE(e->IsUTF8());
        // Repairs the link in the text as a user would; the tool list itself changes nothing here.
        e->Editor()->setText(e->Editor()->text().replace(QStringLiteral("../gone.html"), QStringLiteral("new.html")));
        EXPECT_TRUE(e->Modified());
        EXPECT_TRUE(e->SaveFile());
        EXPECT_FALSE(e->Modified());
    });
    EXPECT_TRUE(updated);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    // The expected bytes come from the original page with just the link exchanged, so a changed
    // encoding or line end anywhere else would fail the comparison too.
    QByteArray fixed = kPage;
    fixed.replace("../gone.html", "new.html");
    // Windows-1252 stays Windows-1252 on the site.
    EXPECT_EQ(vx::test::readFile(site), fixed);
    EXPECT_EQ(vx::test::readFile(work), fixed);
}

TEST_F(HTMLEditorTest, ValidatorPlacesTheCaretOnceThenOnTheFirstFinding)
{
    const QString work = env.writeFile(QStringLiteral("work/page.html"),
                                       "<html>\n<head><title>t</title></head>\n<body>\n<p>\n<img src=\"x\">\n"
                                       "<p>\n<p>\n<p>\n<p>\n<p>\n<p>\n<p>a</body></html>\n");
    THTMLEditorRequest request;
    request.LocalFile = work;
    request.RemoteFile = work;
    request.IsRemote = false;
    request.FixAction = faValidator;
    request.Line = 12;
    request.Column = 5;
    open(request, [&](TfrmHTMLEditor *e) {
        EXPECT_EQ(e->ToolMode(), etValidator);
        EXPECT_GT(e->ToolModel()->rowCount(), 0);
        int line = -1, index = -1;
        e->Editor()->getCursorPosition(&line, &index);
        EXPECT_EQ(line, 11);
        EXPECT_EQ(index, 4);
        vx::test::saveScreenshot(e, QStringLiteral("htmleditor_validator"));
        // The requested position holds for the opening only. A refresh moves the caret to the
        // first finding, whose line in column 3 counts from 1, hence the + 1 below.
        e->RefreshTool();
        const QStandardItem *first = e->ToolModel()->item(0, 0);
        e->Editor()->getCursorPosition(&line, &index);
        EXPECT_EQ(line + 1, e->ToolModel()->item(0, 3)->text().toInt()) << first->text().toStdString();
    });
}

TEST_F(HTMLEditorTest, ToolPagesByFixAction)
{
    const QString work = env.writeFile(QStringLiteral("work/page.html"), kPage);
    // Each case gives the expected tool, the main page (0 is the text, 1 the metatags) and the
    // number of rows in the tool list. A row count of -1 means that the tool pages stay hidden,
    // and a null name that no screenshot is taken.
    const struct { int fix; TEditorTool tool; int page; int rows; const char *shot; } cases[] = {
        {faHeadings, etHeadings, 0, 1, "htmleditor_headings"},
        {faLinks, etLinks, 0, 1, "htmleditor_links"},
        {faImages, etImages, 0, 1, "htmleditor_images"},
        {faHeadTags, etNone, 1, -1, "htmleditor_metatags"},
        {0, etNone, 0, -1, nullptr},
    };
    for (const auto &c : cases) {
        THTMLEditorRequest request;
        request.LocalFile = work;
        request.FixAction = c.fix;
        request.IsRemote = false;
        open(request, [&](TfrmHTMLEditor *e) {
            // The streamed fix action tells which case of the loop has failed.
            EXPECT_EQ(e->ToolMode(), c.tool) << c.fix;
            EXPECT_EQ(e->Pages()->currentIndex(), c.page) << c.fix;
            if (c.rows >= 0) {
                // Guards the row count in the next line. It leaves the lambda only, so the
                // remaining cases still run.
                ASSERT_NE(e->ToolModel(), nullptr);
                EXPECT_EQ(e->ToolModel()->rowCount(), c.rows) << c.fix;
                EXPECT_TRUE(e->ToolPages()->isVisible());
            } else {
                EXPECT_FALSE(e->ToolPages()->isVisible()) << c.fix;
            }
            if (c.page == 1) {
                EXPECT_EQ(e->findChild<QLineEdit *>(QStringLiteral("edTitle"))->text(), QStringLiteral("Chairs"));
                // The single byte E9 of the file must reach the field as é, which shows that the
                // page was decoded as Windows-1252.
                EXPECT_EQ(e->findChild<QPlainTextEdit *>(QStringLiteral("edDescription"))->toPlainText(),
                          QStringLiteral("Caf\u00e9 chairs"));
            }
            if (c.shot)
                vx::test::saveScreenshot(e, QString::fromLatin1(c.shot));
            // Opening a page and filling the tool lists or the metatag fields must not count as an
            // edit.
            EXPECT_FALSE(e->Modified()) << c.fix;
        });
    }
}

TEST_F(HTMLEditorTest, MetatagsRoundTripAndEdits)
{
    const QString work = env.writeFile(QStringLiteral("work/page.html"),
                                       "<html><head><title>T</title>\n"
                                       "<meta http-equiv=\"refresh\" content=\"5; URL=x.html\">\n</head></html>");
    THTMLEditorRequest request;
    request.LocalFile = work;
    request.IsRemote = false;
    open(request, [&](TfrmHTMLEditor *e) {
        // Going to the metatags and back without an edit must return exactly this text. If the
        // fields were written back in another form, merely looking at them would change the page.
        const QString before = e->Editor()->text();
        e->SwitchToPage(1);
        // The content "5; URL=x.html" is split over two fields, the delay and the address.
        EXPECT_EQ(e->findChild<QSpinBox *>(QStringLiteral("seDelay"))->value(), 5);
        EXPECT_EQ(e->findChild<QLineEdit *>(QStringLiteral("edURL"))->text(), QStringLiteral("x.html"));
        e->SwitchToPage(0);
        EXPECT_EQ(e->Editor()->text(), before);
        EXPECT_FALSE(e->Modified());

        e->SwitchToPage(1);
        // The typed text goes behind the existing T. The field holds a plain ampersand, and the
        // file must get it escaped as &amp;.
        QTest::keyClicks(e->findChild<QLineEdit *>(QStringLiteral("edTitle")), QStringLiteral(" & more"));
        EXPECT_TRUE(e->Modified());
        // Saving from the "Metatags" page writes its fields.
        EXPECT_TRUE(e->SaveFile());
    });
    EXPECT_TRUE(vx::test::readFile(work).contains("<title>T &amp; more</title>"));
    // The refresh tag wasn't edited and must survive the save with both of its parts.
    EXPECT_TRUE(vx::test::readFile(work).contains("content=\"5; URL=x.html\""));
}

TEST_F(HTMLEditorTest, ReadOnlyWithoutWriteAccess)
{
    // The missing access locks the editor only together with a fix action; the second half of the
    // test opens the same request without one.
    project->NoAccess = true;
    const QString work = env.writeFile(QStringLiteral("work/page.html"), kPage);
    THTMLEditorRequest request;
    request.LocalFile = work;
    request.FixAction = faHeadings;
    open(request, [&](TfrmHTMLEditor *e) {
        EXPECT_TRUE(e->Editor()->isReadOnly());
        EXPECT_TRUE(e->windowTitle().endsWith(QStringLiteral(" [Read-Only]")));
        // The metatag fields are a second way to edit the page, so they have to be locked along
        // with the text.
        EXPECT_TRUE(e->findChild<QLineEdit *>(QStringLiteral("edTitle"))->isReadOnly());
    });
    // Without a fix action the editor stays writable.
    request.FixAction = 0;
    open(request, [&](TfrmHTMLEditor *e) { EXPECT_FALSE(e->Editor()->isReadOnly()); });
}

TEST_F(HTMLEditorTest, CloseQuestion)
{
    const QString work = env.writeFile(QStringLiteral("work/page.html"), "<p>x</p>");
    THTMLEditorRequest request;
    request.LocalFile = work;
    request.IsRemote = false;
    QList<QMessageBox::StandardButton> answers;
    // The list is handed over by pointer, so the answers assigned later inside the lambda are the
    // ones used. It has to outlive the call of open().
    answerSaveQuestion(&answers);
    const bool updated = open(request, [&](TfrmHTMLEditor *e) {
        e->Editor()->append(QStringLiteral("y"));
        answers = {QMessageBox::Cancel};
        e->close();
        EXPECT_TRUE(e->isVisible()); // Cancel keeps the window open
        // Yes with a save that fails keeps it open too, with the text.
        QFile::setPermissions(work, QFileDevice::ReadOwner);
        // The folder loses its write permission as well, because a file that can't be written can
        // still be replaced by a new one in a writable folder.
        QFile::setPermissions(QFileInfo(work).absolutePath(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        answers = {QMessageBox::Yes};
        e->close();
        EXPECT_TRUE(e->isVisible());
        EXPECT_TRUE(e->Modified());
        EXPECT_EQ(warnings.size(), 1);
        // Write access is back before the last answer, so the unchanged file at the end proves
        // that No skipped the save, not that a save was impossible.
        QFile::setPermissions(QFileInfo(work).absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                  | QFileDevice::ExeOwner);
        QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        answers = {QMessageBox::No};
        e->close();
        EXPECT_FALSE(e->isVisible());
    });
    // The one attempt to save failed and the last answer was No, so the caller must not be told of
    // an update.
    EXPECT_FALSE(updated);
    EXPECT_EQ(vx::test::readFile(work), QByteArray("<p>x</p>"));
}

TEST_F(HTMLEditorTest, SaveAsWritesTheEditedText)
{
    project->LocationType = tlLocal;
    const QString site = env.writeFile(QStringLiteral("site/a.html"), "<p>old</p>");
    const QString work = env.writeFile(QStringLiteral("work/a.html"), "<p>old</p>");
    const QString other = env.path(QStringLiteral("work/b.html"));
    // Takes the place of the file dialog and chooses b.html whatever it is asked. The path is
    // captured by reference and has to exist as long as the hook can be called.
    vx::gui::ShellPrompts::SaveFile = [&other](QWidget *, const QString &, const QString &, const QString &) {
        return other;
    };
    THTMLEditorRequest request;
    request.LocalFile = work;
    request.RemoteFile = site;
    EXPECT_TRUE(open(request, [&](TfrmHTMLEditor *e) {
        // The arrow has no code in Windows-1252. In UTF-8 it is the three bytes E2 86 92, which
        // both written files must contain.
        e->Editor()->setText(QStringLiteral("<p>new \u2192</p>"));
        EXPECT_TRUE(e->SaveFileAs());
        EXPECT_EQ(e->LocalFile(), other);
    }));
    EXPECT_EQ(vx::test::readFile(other), QByteArray("<p>new \xE2\x86\x92</p>"));
    // The new name applies to the local copy only: the site still gets the text under its own
    // name, while the old work file keeps its content.
    EXPECT_EQ(vx::test::readFile(site), QByteArray("<p>new \xE2\x86\x92</p>"));
    EXPECT_EQ(vx::test::readFile(work), QByteArray("<p>old</p>"));
}

TEST_F(HTMLEditorTest, NotAvailableWithoutTheProvider)
{
    // Without a registered provider the call must return false and leave one warning instead of
    // calling through the empty entry.
    ToolProviders().ShowHTMLEditor = nullptr;
    THTMLEditorRequest request;
    EXPECT_FALSE(Tools::ShowHTMLEditor(request));
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(HTMLEditorTest, FindAndReplace)
{
    const QString work = env.writeFile(QStringLiteral("work/page.html"), "<p>a</p><p>A</p>");
    THTMLEditorRequest request;
    request.LocalFile = work;
    request.IsRemote = false;
    // ReplaceAll leaves the document modified and the test never saves it, so this answer is ready
    // for the question on closing.
    QList<QMessageBox::StandardButton> answers{QMessageBox::No};
    answerSaveQuestion(&answers);
    open(request, [&](TfrmHTMLEditor *e) {
        // The small a comes first in the text. Finding the capital A therefore shows that case was
        // respected.
        EXPECT_TRUE(e->FindText(QStringLiteral("A"), true, false, true));
        EXPECT_EQ(e->Editor()->selectedText(), QStringLiteral("A"));
        EXPECT_FALSE(e->FindText(QStringLiteral("zzz"), false, false, true));
        // Compares the whole list, so the successful search before must not have left a warning of
        // its own.
        EXPECT_EQ(warnings, QStringList{QStringLiteral("Search string not found!")});
        // Here case is ignored, so both a and A are replaced, which gives the count of 2.
        EXPECT_EQ(e->ReplaceAll(QStringLiteral("a"), QStringLiteral("b"), false, true), 2);
        EXPECT_EQ(e->Editor()->text(), QStringLiteral("<p>b</p><p>b</p>"));
        EXPECT_TRUE(e->Modified());
    });
}

// The page's script would change the heading to "ran". The settings are checked, and then the
// shown text proves that the script had no effect.
TEST_F(HTMLEditorTest, PreviewShowsThePageWithoutScripts)
{
    const QString work = env.writeFile(QStringLiteral("work/page.html"),
                                       "<html><body><h1 id=\"h\">Preview</h1>"
                                       "<script>document.getElementById('h').textContent = 'ran';</script>"
                                       "</body></html>");
    THTMLEditorRequest request;
    request.LocalFile = work;
    request.IsRemote = false;
    request.FixAction = faPreview;
    open(request, [&](TfrmHTMLEditor *e) {
        EXPECT_EQ(e->ToolMode(), etBrowser);
        EXPECT_EQ(e->ToolPages()->currentIndex(), 4);
        // The cast gives null if the current tool page is some other widget, and the check below
        // then ends the lambda before the pointer is used.
        auto *browser = qobject_cast<QWebEngineView *>(e->ToolPages()->currentWidget());
        ASSERT_NE(browser, nullptr);
        EXPECT_FALSE(browser->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
        EXPECT_FALSE(browser->page()->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
        // Answers may come after the wait: they write into a shared text.
        auto text = std::make_shared<QString>();
        // The page delivers its text asynchronously. Each pass asks again and looks at whatever
        // answer has arrived so far, so the first pass usually still sees an empty text.
        vx::waitUntil([&] {
            browser->page()->toPlainText([text](const QString &t) { *text = t; });
            return text->contains(QStringLiteral("Preview"));
        }, 15000);
        EXPECT_EQ(text->trimmed(), QStringLiteral("Preview"));
        vx::test::saveScreenshot(e, QStringLiteral("htmleditor_browser"));
    });
}

TEST_F(HTMLEditorTest, EscapeAsksBeforeClosing)
{
    const QString work = env.writeFile(QStringLiteral("work/page.html"), "<p>x</p>");
    THTMLEditorRequest request;
    request.LocalFile = work;
    request.IsRemote = false;
    QStringList questions;
    bool answer = false;
    // Records each question and returns the current value of answer, which the lambda below
    // switches between the two key presses.
    vx::DMUserPrompts::Confirm = [&](const QString &q) {
        questions << q;
        return answer;
    };
    open(request, [&](TfrmHTMLEditor *e) {
        // Nothing has been edited, yet Escape has to ask. The first answer is no and the window
        // stays; the second is yes and it closes, so the question is recorded twice.
        QTest::keyClick(e, Qt::Key_Escape);
        EXPECT_TRUE(e->isVisible());
        answer = true;
        QTest::keyClick(e, Qt::Key_Escape);
        EXPECT_FALSE(e->isVisible());
    });
    EXPECT_EQ(questions, QStringList(2, QStringLiteral("Do you want to close editor window?")));
}

// With no local file name the first save has to ask for one. The chosen path then becomes the
// document's file, and open() reports the save as an update.
TEST_F(HTMLEditorTest, NewDocumentSavesThroughSaveAs)
{
    // As the main window's command opens it: no file, nothing on a site.
    const QString target = env.path(QStringLiteral("new.html"));
    vx::gui::ShellPrompts::SaveFile = [&target](QWidget *, const QString &, const QString &, const QString &) {
        return target;
    };
    THTMLEditorRequest request;
    request.IsRemote = false;
    EXPECT_TRUE(open(request, [&](TfrmHTMLEditor *e) {
        EXPECT_TRUE(e->Editor()->text().isEmpty());
        EXPECT_FALSE(e->Editor()->isReadOnly());
        // The é tells the encodings apart: it is the single byte E9 in Windows-1252, but the two
        // bytes C3 A9 in UTF-8.
        e->Editor()->setText(QStringLiteral("<p>caf\u00e9</p>"));
        EXPECT_TRUE(e->SaveFile());
        EXPECT_EQ(e->LocalFile(), target);
    }));
    // A new document is written as Windows-1252, the system code page.
    EXPECT_EQ(vx::test::readFile(target), QByteArray("<p>caf\xE9</p>"));
}
