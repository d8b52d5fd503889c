// HTML validation: reading the findings, and real checks of broken pages.
#include "web/ztHTMLValidator.h"

#include "core/ztGlobals.h"
#include "core/ztUtilsExt.h"
#include "platform/TempFiles.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Runs ParseValidatorLine over a table of single lines. Its return value says whether the line has
// the "line N column M - Kind: text" shape, and the fields of the detail are compared only when it
// does.
TEST(HTMLValidator, FindingLines)
{
    struct Case { const char *line; bool detail; int lineNum; int colNum; TValidationType type; const char *text; };
    const Case cases[] = {
        {"line 12 column 5 - Warning: <img> lacks \"alt\" attribute", true, 12, 5, vtWarning,
         "<img> lacks \"alt\" attribute"},
        {"  line 5 column 1 - Error: <foo> is not recognized!  ", true, 5, 1, vtError,
         "<foo> is not recognized!"},
        {"line 3 column 9 - Warning: <a> missing '>' for end of tag", true, 3, 9, vtWarning,
         "<a> missing '>' for end of tag"},
        {"line 7 column 2 - Info: <table> attribute \"summary\" ...", true, 7, 2, vtWarning,
         "<table> attribute \"summary\" ..."},
        {"line 1 column 1 - Access: [1.1.1.1]: <img> missing 'alt' text.", true, 1, 1, vtWarning,
         "[1.1.1.1]: <img> missing 'alt' text."},
        {"line 2 column 4 - Hint: use CSS", true, 2, 4, vtWarning, "use CSS"},
        {"line x column y - Warning: odd", true, 0, 0, vtWarning, "odd"},
        {"line 4 column 2 - Config: unknown option", true, 4, 2, vtError, "unknown option"},
        {"This document has errors that must be fixed before", false, 0, 0, vtError, ""},
        {"using HTML Tidy to generate a tidied up version.", false, 0, 0, vtError, ""},
        {"Info: Document content looks like HTML5", false, 0, 0, vtError, ""},
        {"", false, 0, 0, vtError, ""},
    };
    for (const Case &c : cases) {
        // A new detail for each row, so no value left by an earlier line can satisfy a later
        // check.
        TValidationDetail d;
        ASSERT_EQ(ParseValidatorLine(QString::fromUtf8(c.line), d), c.detail) << c.line;
        // The zeros and vtError in the rejected rows are never compared.
        if (!c.detail)
            continue;
        EXPECT_EQ(d.LineNum, c.lineNum) << c.line;
        EXPECT_EQ(d.ColNum, c.colNum) << c.line;
        EXPECT_EQ(d.DetailType, c.type) << c.line;
        EXPECT_EQ(d.DetailID, mcNone) << c.line;
        EXPECT_EQ(d.ErrorText, QString::fromUtf8(c.text)) << c.line;
    }
}

// The count covers all three lines, while only the two shaped ones become details. The file mixes
// CRLF and LF endings, and the Info line counts as a warning, which makes two warnings and no
// errors.
TEST(HTMLValidator, ErrorFileCountsEveryLineAndKeepsShapedOnes)
{
    vx::test::TestEnv env;
    const QString file = env.writeFile("errors7.txt",
                                       "line 1 column 1 - Warning: missing <!DOCTYPE> declaration\r\n"
                                       "This document has errors that must be fixed before\n"
                                       "line 2 column 3 - Info: a hint\n");
    TValidationInfo info;
    int count = 0;
    ASSERT_TRUE(ReadValidatorErrorFile(file, info, count));
    EXPECT_EQ(count, 3);
    ASSERT_EQ(info.Details()->Count(), 2);
    EXPECT_EQ(info.ErrorCount(), 0);
    EXPECT_EQ(info.WarningCount(), 2);

    // A failed read must touch neither output. Starting from 42 makes a reset to 0 visible, and
    // the two details of the first read must still be there.
    int unchanged = 42;
    EXPECT_FALSE(ReadValidatorErrorFile(env.path("missing.txt"), info, unchanged));
    EXPECT_EQ(unchanged, 42);
    EXPECT_EQ(info.Details()->Count(), 2);
}

// A QPointer turns null when its object is destroyed, so the test can watch deletions without
// touching freed memory.
TEST(HTMLValidator, ResultOwnsItsDetails)
{
    QPointer<TValidationDetail> first = new TValidationDetail;
    QPointer<TValidationDetail> second = new TValidationDetail;
    {
        // The inner scope ends the life of the result before the last check, which expects the
        // remaining detail to be gone with it.
        TValidationInfo info;
        EXPECT_EQ(info.ErrorCount() + info.WarningCount(), 0);
        info.Details()->Add(first);
        // Replacing an entry deletes the old detail, so a caller must not keep using a pointer to
        // it.
        info.Details()->SetItems(0, second);
        EXPECT_TRUE(first.isNull()) << "a replaced detail is freed";
        second->DetailType = vtWarning;
        EXPECT_EQ(info.WarningCount(), 1);
    }
    EXPECT_TRUE(second.isNull()) << "freed with the result";
}

// Real runs of Debian's tidy on broken pages; the findings are read back.
TEST(HTMLValidator, FindingsOfRealTidyRuns)
{
    vx::test::TestEnv env;
    ReinitializeGlobals();
    struct Expect { int line; int col; TValidationType type; const char *text; };
    // With details at -1 the total is not checked, and further findings beside the expected ones
    // are accepted.
    struct Case { const char *name; QByteArray page; const char *encoding; QList<Expect> expected; int details; };
    // Lines and columns count from 1: in "<p>para <b>" eight characters precede the <b>, so its
    // finding is at column 9, and <font> follows the 18 characters of the center element, at
    // column 19. The literal with \xDF is split because the "e" after it would otherwise be read
    // as another hex digit.
    const QList<Case> cases = {
        {"unknown element, unclosed tags",
         "<html><head><title>t</title></head>\n<body>\n<p>para <b>bold</p>\n"
         "<foo>bar</foo>\n<img src=\"a.png\">\n</body></html>\n",
         "utf8",
         {{1, 1, vtWarning, "missing <!DOCTYPE> declaration"},
          {3, 9, vtWarning, "missing </b> before </p>"},
          {4, 1, vtError, "<foo> is not recognized!"},
          {5, 1, vtWarning, "<img> lacks \"alt\" attribute"}},
         -1},
        {"obsolete markup in HTML5",
         "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n"
         "<center>c</center><font color=red>f</font></body></html>\n",
         "latin1",
         {{3, 1, vtWarning, "<center> element removed from HTML5"},
          {3, 19, vtWarning, "<font> element removed from HTML5"}},
         2},
        {"valid page", "<!DOCTYPE html>\n<html><head><title>t</title></head><body><p>ok</p></body></html>\n",
         "utf8", {}, 0},
        {"latin-1 bytes in a UTF-8 declared page",
         "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>t</title></head>"
         "<body><p>Gr\xFC\xDF" "e</p></body></html>\n",
         "utf8", {}, -1},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The number raised here also names the error file below, so each case reads back its own
        // findings.
        const QString page = env.writeFile(QStringLiteral("cache/page%1").arg(++n), c.page);
        const QString errors = env.path(QStringLiteral("errors%1.txt").arg(n));
        ASSERT_EQ(RunHTMLValidator(page, errors, QString::fromLatin1(c.encoding)), 0u) << c.name;
        TValidationInfo info;
        int count = 0;
        ASSERT_TRUE(ReadValidatorErrorFile(errors, info, count)) << c.name;
        // The count includes lines that yield no detail, so it may exceed the number of details
        // but never fall below it.
        EXPECT_GE(count, info.Details()->Count()) << c.name;
        if (c.details >= 0) {
            EXPECT_EQ(info.Details()->Count(), c.details) << c.name;
        }
        for (const Expect &e : c.expected) {
            bool found = false;
            // Order does not matter, but one single detail must match in line, column, type and
            // text together.
            for (int i = 0; i < info.Details()->Count() && !found; ++i) {
                const TValidationDetail *d = info.Details()->Items(i);
                found = d->LineNum == e.line && d->ColNum == e.col && d->DetailType == e.type
                        && d->ErrorText == QString::fromUtf8(e.text);
            }
            EXPECT_TRUE(found) << c.name << ": " << e.text;
        }
    }
}

// Errors and warnings are counted as tidy itself counts them in its summary
// ("Tidy found 6 warnings and 1 error!"), on a page that has both.
TEST(HTMLValidator, CountsAgreeWithTidysOwnSummary)
{
    vx::test::TestEnv env;
    ReinitializeGlobals();
    const QString page = env.writeFile(
        "cache/both.html",
        "<html><head><title>t</title></head><body>\n<foo>a</foo>\n<p><b>b</p>\n"
        "<img src=\"a.png\">\n<bar></bar>\n</body></html>\n");
    QProcess tidy;
    if (!QFileInfo(QStringLiteral("/usr/bin/tidy")).isExecutable())
        GTEST_SKIP() << "the tidy program is not installed";
    // The English language setting fixes the wording that the pattern below relies on.
    tidy.start(QStringLiteral("/usr/bin/tidy"),
               {"-language", "en", "-errors", "--gnu-emacs", "no", "--input-encoding", "utf8", page});
    // The exit code is not checked, since tidy also exits with a nonzero code when it merely has
    // findings to report.
    ASSERT_TRUE(tidy.waitForFinished(60000));
    const QString summary = QString::fromUtf8(tidy.readAllStandardError());
    const QRegularExpressionMatch m =
        QRegularExpression("Tidy found (\\d+) warnings? and (\\d+) errors?!").match(summary);
    ASSERT_TRUE(m.hasMatch()) << summary.toStdString();
    const int warnings = m.captured(1).toInt(), errors = m.captured(2).toInt();
    // Both numbers must be above zero, or the comparison below could pass with nothing counted.
    ASSERT_GT(warnings, 0);
    ASSERT_GT(errors, 0);

    TValidationInfo info;
    int count = 0;
    ASSERT_EQ(ValidateHTMLFile(page, "utf8", info, count), 0u);
    EXPECT_EQ(info.ErrorCount(), errors) << summary.toStdString();
    EXPECT_EQ(info.WarningCount(), warnings) << summary.toStdString();
}

// The crawler's workers check pages at the same time: each check has its own
// checker document, so every page gets the findings it gets alone.
TEST(HTMLValidator, WorkersCheckingAtOnceGetTheirOwnFindings)
{
    vx::test::TestEnv env;
    QStringList pages;
    QList<QByteArray> alone;
    // Page i holds i + 1 faulty paragraphs and images, and odd pages also get a doctype, so
    // findings that end up with the wrong page show as a difference.
    for (int i = 0; i < 16; ++i) {
        QByteArray page = "<html><head><title>t</title></head><body>\n";
        for (int k = 0; k <= i; ++k)
            page += "<p><b>x" + QByteArray::number(k) + "</p>\n<img src=\"i.png\">\n";
        if (i % 2)
            page.prepend("<!DOCTYPE html>\n");
        pages << env.writeFile(QStringLiteral("cache/p%1.html").arg(i), page);
        QByteArray findings;
        // The reference findings are taken one after another, before any worker runs, and from the
        // bytes in memory; the workers read the same pages from disk.
        ASSERT_EQ(vx::checkHtml(page, QStringLiteral("utf8"), findings), 0u);
        alone << findings;
    }
    std::vector<std::unique_ptr<QThread>> workers;
    // Sized before the threads start, and worker w appends only to found[w], so no lock is needed.
    // The lambda takes w by value because the loop variable changes while the workers run.
    QList<QList<QByteArray>> found(8);
    for (int w = 0; w < 8; ++w)
        workers.emplace_back(QThread::create([&, w] {
            for (int round = 0; round < 5; ++round)
                for (const QString &page : pages) {
                    QByteArray findings;
                    vx::checkHtmlFile(page, QStringLiteral("utf8"), findings);
                    found[w] << findings;
                }
        }));
    for (auto &t : workers)
        t->start();
    // All workers must have ended before their results are read below.
    for (auto &t : workers)
        t->wait();
    for (int w = 0; w < 8; ++w) {
        ASSERT_EQ(found[w].size(), 5 * pages.size());
        // Each worker goes through the 16 pages five times in order, so entry 35 is page 3 of the
        // third round.
        for (int i = 0; i < found[w].size(); ++i)
            EXPECT_EQ(found[w][i], alone[i % pages.size()]) << "worker " << w << " page " << i % pages.size();
    }
}

// Count and details start out non-empty, so a result cleared before the file is opened would be
// noticed.
TEST(HTMLValidator, PageThatCannotBeReadLeavesTheResultAlone)
{
    vx::test::TestEnv env;
    TValidationInfo info;
    info.Details()->Add(new TValidationDetail);
    int count = 7;
    EXPECT_EQ(ValidateHTMLFile(env.path(QStringLiteral("cache/gone.html")), QStringLiteral("utf8"), info, count),
              vx::hceFileNotFound);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(info.Details()->Count(), 1);
}
