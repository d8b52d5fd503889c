/*
 * Checks how report pages are made from templates: TReporter looks for "<#tag>" in the bytes of a
 * template, asks a handler for the text, puts it in and searches that text for further
 * placeholders. Fill does this in memory, Generate writes the result to a file, and GenerateToList
 * appends it to a list as one decoded string. The template is a file or a built-in resource,
 * depending on SetUseTemplateFile. A run that can't finish must throw and leave an earlier output
 * file as it was, while a missing name or template file makes Generate do nothing.
 */
#include "core/rprtr.h"

#include "platform/Errors.h"
#include "support/NearlyFullDisk.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A handler answering from a table and recording the tags it was asked for.
struct Answers
{
    QMap<QByteArray, QByteArray> table;
    QList<QByteArray> asked;

    // The handler keeps a pointer to this object, so an Answers must outlive the filling it is
    // used for; the tests declare it before the reporter. A tag that is not in the table is
    // recorded too and gets an empty answer.
    TReportTagEvent handler()
    {
        return [this](TReporter *, const QByteArray &tag, QByteArray &text) {
            asked.append(tag);
            text = table.value(tag);
        };
    }
};

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// A case with an empty answer table sets no handler at all, so these rows also cover a reporter
// nobody answers.
struct FillCase
{
    const char *name;
    QByteArray templ;
    QMap<QByteArray, QByteArray> answers;
    QByteArray expected;
};

TEST(Reporter, FillsPlaceholdersByteWise)
{
    const QByteArray bom("\xEF\xBB\xBF");
    // A placeholder in an answer is filled when some text stands before it: "x<#B>" becomes "x2",
    // but "<#B>y" goes in unchanged. An unclosed "<#X" is dropped with its letter, and at the very
    // end of the text just the two bytes "<#" go. Byte order marks and UTF-8 sequences pass
    // through untouched.
    const FillCase cases[] = {
        {"answered", "a<#X>b", {{"X", "1"}}, "a1b"},
        {"unanswered tag disappears", "a<#X>b", {}, "ab"},
        {"answer is filled again", "<#A>", {{"A", "x<#B>"}, {"B", "2"}}, "x2"},
        {"tag opening an answer stays", "<#A>", {{"A", "<#B>y"}, {"B", "2"}}, "<#B>y"},
        {"unclosed tag drops three bytes", "a<#X", {}, "a"},
        {"unclosed tag at the very end", "ab<#", {}, "ab"},
        {"lone < and # pass", "a < b # c <", {}, "a < b # c <"},
        {"no placeholder keeps BOM", bom + "<p>\xC3\xA9t\xC3\xA9</p>", {}, bom + "<p>\xC3\xA9t\xC3\xA9</p>"},
        {"BOM before a placeholder", bom + "<#T>", {{"T", "ok"}}, bom + "ok"},
        {"UTF-8 answer inserted as bytes", "[<#T>]", {{"T", "M\xC3\xBCller \xE2\x82\xAC"}}, "[M\xC3\xBCller \xE2\x82\xAC]"},
        {"tag at the first byte", "<#T>!", {{"T", "go"}}, "go!"},
        // An empty answer must not make the scan skip the next placeholder.
        {"adjacent placeholders, first empty", "<#A><#B>", {{"B", "2"}}, "2"},
        {"adjacent placeholders", "<#A><#B>", {{"A", "1"}, {"B", "2"}}, "12"},
        // An unclosed "<#" in an answer ends with the answer; the template's
        // next placeholder is still filled.
        {"unclosed tag in an answer", "<#A> <#B>", {{"A", "x<#"}, {"B", "2"}}, "x 2"},
    };
    for (const FillCase &c : cases) {
        // Each case gets a fresh table and reporter, so no handler or recorded tag carries over
        // from the one before.
        Answers a;
        a.table = c.answers;
        TReporter r;
        if (!c.answers.isEmpty())
            r.SetOnTag(a.handler());
        EXPECT_EQ(r.Fill(c.templ), c.expected) << c.name;
    }
}

TEST(Reporter, PassesTagsExactlyAsWritten)
{
    Answers a;
    TReporter r;
    r.SetOnTag(a.handler());
    r.Fill("<# TITLE ><#title><#a b>");
    // Tags are neither trimmed nor changed in case, so a handler has to compare the exact bytes
    // between "<#" and ">".
    EXPECT_EQ(a.asked, (QList<QByteArray>{" TITLE ", "title", "a b"}));
}

TEST(Reporter, SelfReferencingAnswerTerminates)
{
    Answers a;
    // The "x" in front is needed: an answer that opens with its own placeholder would not be
    // filled again at all.
    a.table = {{"A", "x<#A>"}};
    TReporter r;
    r.SetOnTag(a.handler());
    const QByteArray out = r.Fill("<#A>|");
    // Expanded to the fixed depth, then inserted as it stands.
    EXPECT_EQ(out, QByteArray(TReporter::kMaxTagDepth + 1, 'x') + "<#A>|");
    // The placeholder in the template is asked for once and then once more for each level of
    // depth. With a depth of 2 that would be three questions and "xxx<#A>|", each answer adding
    // one "x" and the last keeping its placeholder.
    EXPECT_EQ(a.asked.size(), TReporter::kMaxTagDepth + 1);
}

TEST(Reporter, GeneratesFileFromTemplateFile)
{
    QTemporaryDir dir;
    const QString tpl = dir.filePath("t.html"), out = dir.filePath("out.html");
    writeAll(tpl, "<title><#TITLE></title>");
    TReporter r;
    r.SetUseTemplateFile(true);
    r.SetResName(tpl);
    r.SetOutFileName(out);
    r.SetOnTag([](TReporter *, const QByteArray &, QByteArray &t) { t = "Report"; });
    r.Generate();
    EXPECT_EQ(vx::test::readFile(out), "<title>Report</title>");
}

// These cases are skipped without an error and without creating the output file. That differs from
// a built-in template name that does not exist, for which Generate throws.
TEST(Reporter, GenerateSkipsWhenPreconditionsFail)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.html");
    TReporter r;
    r.SetOutFileName(out);
    r.Generate(); // no template named
    r.SetUseTemplateFile(true);
    r.SetResName(dir.filePath("missing.html"));
    r.Generate();
    EXPECT_FALSE(QFile::exists(out));

    r.SetResName(dir.filePath("missing.html"));
    r.SetOutFileName(QString());
    // There is no file to look for after this call; it passes by returning without an exception.
    r.Generate();
}

TEST(Reporter, FailureKeepsEarlierOutput)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.html");
    writeAll(out, "earlier report");

    TReporter r;
    r.SetResName("NO_SUCH_TEMPLATE");
    r.SetOutFileName(out);
    EXPECT_THROW(r.Generate(), vx::Error);
    EXPECT_EQ(vx::test::readFile(out), "earlier report");

    // This template exists, so the exception of the handler is what stops the run. It must reach
    // the caller and not end in a half-filled page.
    r.SetResName("DEFAULT_REPORT");
    r.SetOnTag([](TReporter *, const QByteArray &, QByteArray &) { throw vx::Error("handler failed"); });
    EXPECT_THROW(r.Generate(), vx::Error);
    EXPECT_EQ(vx::test::readFile(out), "earlier report");

    // Without a handler the placeholders just vanish, so the missing folder is the one thing left
    // that can fail.
    r.SetOnTag({});
    r.SetOutFileName(dir.filePath("no/such/folder/out.html"));
    EXPECT_THROW(r.Generate(), vx::Error);

    // A full disk: told with its cause, never an empty report in its place.
    vx::test::NearlyFullDisk disk(dir.filePath("disk"));
    const QString onDisk = disk.folder() + "/out.html";
    // The earlier report is written while there is still room. Only then is the disk filled, so
    // the new report can't be written.
    writeAll(onDisk, "earlier report");
    disk.leaveRoom(0);
    r.SetOutFileName(onDisk);
    // A plain EXPECT_THROW could not look at the message, which has to contain the disk's own
    // error text.
    try {
        r.Generate();
        ADD_FAILURE() << "a report that could not be written was taken for one";
    } catch (const vx::Error &e) {
        EXPECT_TRUE(e.message().contains(disk.errorText())) << e.message().toStdString();
    }
    // The old content can survive only if the output file is not emptied before the new page has
    // been written in full.
    EXPECT_EQ(vx::test::readFile(onDisk), "earlier report");
}

// No type and "html" in either case are accepted; another type name or the number 10 is refused.
// The list is not cleared between calls, so its size grows from 1 to 2.
TEST(Reporter, ResourceTypeMustBeHtml)
{
    TReporter r;
    r.SetResName("DEFAULT_REPORT");
    QStringList list;
    r.GenerateToList(&list);
    EXPECT_EQ(list.size(), 1);

    r.SetResTypeName("html");
    r.GenerateToList(&list);
    EXPECT_EQ(list.size(), 2);

    r.SetResTypeName("RCDATA");
    EXPECT_THROW(r.GenerateToList(&list), vx::Error);
    // The name is cleared first so that the number alone decides the outcome.
    r.SetResTypeName(QString());
    r.SetResType(10);
    EXPECT_THROW(r.GenerateToList(&list), vx::Error);
}

TEST(Reporter, GenerateToListDecodesUtf8)
{
    QTemporaryDir dir;
    const QString tpl = dir.filePath("t.html");
    // Fill keeps a byte order mark, but the string put into a list must start with "<p>": the mark
    // is removed when the page is decoded.
    writeAll(tpl, "\xEF\xBB\xBF<p><#T></p>");
    TReporter r;
    r.SetUseTemplateFile(true);
    r.SetResName(tpl);
    r.SetOnTag([](TReporter *, const QByteArray &, QByteArray &t) { t = QString::fromUtf16(u"Käse €").toUtf8(); });
    r.GenerateToList(nullptr); // ignored
    QStringList list{"first"};
    // The page is added behind what the list already holds.
    r.GenerateToList(&list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1], QString::fromUtf16(u"<p>Käse €</p>"));
}

// Every built-in template is a UTF-8 XHTML page whose placeholders appear in
// the order the views answer them, with the ids the reports rely on.
TEST(Reporter, BuiltInTemplatesCarryTheirTags)
{
    // The four tags that open each page with a logo, in the order in which they appear there.
    const QByteArray frame[] = {"TITLE", "TEMPLATECSS", "LOGO", "REPORTDESC"};
    const struct
    {
        const char *name;
        QList<QByteArray> tags;
    } templates[] = {
        {"ANALYSIS_REPORT", {frame[0], frame[1], frame[2], frame[3], "ANALYZECONTENT", "FOOTER"}},
        {"ERRORS_REPORT", {frame[0], frame[1], frame[2], frame[3], "ERRORSCONTENT", "FOOTER"}},
        {"RANKING_REPORT", {frame[0], frame[1], frame[2], frame[3], "RANKINGCONTENT", "FOOTER"}},
        {"SUBMISSION_REPORT", {frame[0], frame[1], frame[2], frame[3], "SUBMISSIONCONTENT", "FOOTER"}},
        {"BACKLINKS_REPORT", {frame[0], frame[1], frame[2], frame[3], "BACKLINKSCONTENT", "FOOTER"}},
        {"DEFAULT_REPORT", {frame[0], frame[1], frame[2], frame[3], "REPORTCONTENT", "FOOTER"}},
        {"SEO_REPORT", {"TITLE", "TEMPLATECSS", "ANALYZECONTENT", "FOOTER"}},
        {"PROJECT_SUMMARY", {"TITLE", "TEMPLATECSS", "REPORTCONTENT"}},
        {"HTML_LINKCHECKER",
         {frame[0], frame[1], frame[2], frame[3], "MAINREPORTHEADER", "SUMMARYHEADER", "SUMMARYDETAILS",
          "DETAILS", "BROKENLINKSHEADER", "BROKENPAGESHEADER", "REDIRECTEDHEADER", "VALIDHEADER",
          "BROKENLINKS", "BROKENPAGES", "REDIRECTED", "VALIDLINKS", "FOOTER"}},
        {"HTML_VALIDATOR",
         {frame[0], frame[1], frame[2], frame[3], "MAINREPORTHEADER", "SUMMARYHEADER", "SUMMARYDETAILS",
          "VALIDATORTABLEHEADER", "VALIDATORTABLE", "FOOTER"}},
        {"HTML_LOADTIME",
         {frame[0], frame[1], frame[2], frame[3], "MAINREPORTHEADER", "SUMMARYHEADER", "SUMMARYDETAILS",
          "LOADTIMEHEADER", "LOADTIMETABLE", "FOOTER"}},
        {"HTML_SHRINKER",
         {frame[0], frame[1], frame[2], frame[3], "MAINREPORTHEADER", "SUMMARYHEADER", "SUMMARYDETAILS",
          "SHRINKERHEADER", "SHRINKERTABLE", "FOOTER"}},
        {"HTML_SITEMAP", {"TITLE", "TEMPLATECSS", "SITEMAP"}},
        {"HTML_SVI", {"TITLE", "SVICONTENT"}},
    };
    for (const auto &t : templates) {
        // The answer table stays empty, so no answer can bring in tags of its own and the recorded
        // ones are exactly those of the template.
        Answers a;
        TReporter r;
        r.SetResTypeName("HTML");
        r.SetResName(t.name);
        r.SetOnTag(a.handler());
        QStringList list;
        r.GenerateToList(&list);
        ASSERT_EQ(list.size(), 1) << t.name;
        // Comparing whole lists catches a missing, added, repeated or moved placeholder alike. A
        // tag added to a built-in template has to be added to its row above.
        EXPECT_EQ(a.asked, t.tags) << t.name;
        const QString page = list[0];
        // The site map is a page of its own, in the strict form.
        const bool strict = QLatin1String(t.name) == QLatin1String("HTML_SITEMAP");
        EXPECT_TRUE(page.startsWith(strict ? "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\""
                                           : "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\""))
            << t.name;
        EXPECT_TRUE(page.contains("text/html; charset=utf-8")) << t.name;
        EXPECT_FALSE(page.contains("<#")) << t.name;
        // The pages without a logo (SEO_REPORT, PROJECT_SUMMARY, HTML_SITEMAP and HTML_SVI) are
        // not checked for these four ids.
        if (t.tags.contains("LOGO")) {
            for (const char *id : {"id=\"id_logo\"", "id=\"id_desc\"", "id=\"id_content\"", "id=\"id_footer\""})
                EXPECT_TRUE(page.contains(id)) << t.name << " " << id;
        }
    }
}
