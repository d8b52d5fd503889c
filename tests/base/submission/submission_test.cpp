// Submission values, requests, list rules, the run with a stand-in sender,
// and the report with its CSV export.
#include "base/submission/EngineRows.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztTemplates.h"
#include "core/ztUtils.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "submission/ztSubmissionFields.h"
#include "submission/ztSubmissionReport.h"
#include "submission/ztSubmissionRun.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using vx::test::TestEngine;

namespace {

// Where a field is also set by fillTemplate, the two values differ, so an expected value shows
// which source it came from. User name, post code and phone stay unset here, which the fallback
// cases rely on.
void fillProject(TZTProject &p)
{
    p.Title = QStringLiteral("My Site");
    p.URL = QStringLiteral("http://www.site.example/");
    // The stray blanks and the two separate entries check trimming and joining: the keywords field
    // is expected as "seo, tools".
    p.Keywords()->Add(QStringLiteral("  seo"));
    p.Keywords()->Add(QStringLiteral("tools  "));
    // The braces hold alternatives of which one is picked, so a resolved value is either "Fine
    // tools" or "Fine things".
    p.DescriptionShort = QStringLiteral("Fine {tools|things}");
    p.FirstName = QStringLiteral("Pia");
    p.LastName = QStringLiteral("Projekt");
    p.Company = QStringLiteral("P & Co");
    p.WebmasterEmail = QStringLiteral("pia@site.example");
    p.SetUserPassword(QStringLiteral("proj-secret"));
    p.Mobile = QStringLiteral("0170");
    p.TollFree = QStringLiteral("0800");
    p.City = QStringLiteral("Projektstadt");
}

// Sets no title, URL or keywords, so those values can come from the project alone even when a
// template is passed.
void fillTemplate(TSubmissionTemplateItem &t)
{
    t.Name = QStringLiteral("Contact");
    t.FirstName = QStringLiteral("Tom");
    t.LastName = QStringLiteral("Template");
    t.UserName = QStringLiteral("tom_t");
    t.Company = QStringLiteral("T Ltd");
    t.WebmasterEmail = QStringLiteral("tom@t.example");
    t.SetUserPassword(QStringLiteral("tpl-secret"));
    t.City = QStringLiteral("Vorlagenhausen");
    t.PostCode = QStringLiteral("12345");
    t.Phone = QStringLiteral("555");
}

} // namespace

// Looks up each field number twice, with the template and with a null pointer for "no template".
// Number 30 shows a fallback: the project has no user name, so its first and last name are joined
// to "Pia Projekt". The unknown number 99 gives an empty string.
TEST(SubmissionFields, ValuesComeFromTheTemplateWhenOneIsChosen)
{
    TZTProject p;
    fillProject(p);
    TSubmissionTemplateItem t;
    fillTemplate(t);
    struct Case
    {
        int id;
        QString withTemplate, withoutTemplate;
    };
    const QList<Case> cases = {
        {1, "My Site", "My Site"},
        {2, "http://www.site.example/", "http://www.site.example/"},
        {3, "seo, tools", "seo, tools"},
        {8, "Tom", "Pia"},
        {28, "Tom", "Pia"},
        {9, "Template", "Projekt"},
        {12, "T Ltd", "P & Co"},
        {13, "tom@t.example", "pia@site.example"},
        {29, "tom@t.example", "pia@site.example"},
        {14, "tpl-secret", "proj-secret"},
        {20, "Vorlagenhausen", "Projektstadt"},
        {23, "0170", "0170"}, // the project's always
        {24, "0800", "0800"},
        {25, "", ""},
        {26, "35", "35"},
        {30, "tom_t", "Pia Projekt"},
        {99, "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetFieldValue(c.id, p, &t), c.withTemplate) << c.id;
        EXPECT_EQ(GetFieldValue(c.id, p, nullptr), c.withoutTemplate) << c.id;
    }
    // The description's alternatives are chosen for each field anew.
    for (int id : {4, 46}) {
        // The choice varies between calls, so both outcomes must pass; what may not come back is
        // the text with its braces.
        const QString d = GetFieldValue(id, p, nullptr);
        EXPECT_TRUE(d == "Fine tools" || d == "Fine things") << d.toStdString();
    }
}

TEST(SubmissionFields, ParamsKeepEachValueWholeAndAppendTheExtraParameters)
{
    TDetailEngine d;
    // The two lists pair up by position. The unnamed input sits in the middle to show that
    // skipping it does not shift the rest: "company" must still get number 12 and not 1.
    d.EngineFields = {"url", "", "company", "title"};
    d.FieldsID = {2, 1, 12, 1};
    // These parameters are appended as they stand. Their "&" and "=" must remain separators, while
    // the same characters inside a value are percent-encoded.
    d.Parameter1 = QStringLiteral("lang=en&x=1");
    const auto value = [](int id) {
        return id == 2 ? QStringLiteral("http://a.example/?p=1&q=2") : id == 12 ? QStringLiteral("A&B=C Müller")
                                                                                 : QStringLiteral("T");
    };
    QString data;
    ASSERT_TRUE(BuildSubmissionParams(d, value, data));
    // The unnamed input is left out; "ü" goes as its Windows-1252 byte.
    EXPECT_EQ(data.toStdString(),
              "url=http%3a%2f%2fa.example%2f%3fp%3d1%26q%3d2&company=A%26B%3dC+M%fcller&title=T&lang=en&x=1");

    // Four input names against no numbers can no longer be paired, so building has to report
    // failure.
    d.FieldsID.clear();
    EXPECT_FALSE(BuildSubmissionParams(d, value, data));
}

// GET puts the parameters into the URL and leaves the body empty; POST does the reverse. The
// method is matched without regard to case, and an empty one counts as POST. A missing "?" is
// added and an existing one is not doubled.
TEST(SubmissionFields, RequestsByMethodAndThePasswordRule)
{
    struct Case
    {
        QString method, action;
        // Tells the builder that the parameters contain a password. Over plain http that rules out
        // GET, where it would stand in the URL, but not POST.
        bool password;
        bool ok;
        QString url, body;
    };
    const QList<Case> cases = {
        {"GET", "https://e.example/ping?", false, true, "https://e.example/ping?a=1", ""},
        {"get", "https://e.example/ping", false, true, "https://e.example/ping?a=1", ""},
        {"POST", "http://e.example/add", true, true, "http://e.example/add", "a=1"},
        {"", "http://e.example/add", false, true, "http://e.example/add", "a=1"},
        {"GET", "http://e.example/ping", true, false, "", ""},   // password in a plain query
        {"GET", "https://e.example/ping", true, true, "https://e.example/ping?a=1", ""},
        {"GET", "not a url", false, false, "", ""},
    };
    for (const Case &c : cases) {
        TDetailEngine d;
        d.Method = c.method;
        d.Action = c.action;
        // A new request and error for each case, because a refused one is expected to leave URL
        // and body empty.
        TSubmissionRequest r;
        QString error;
        EXPECT_EQ(BuildSubmissionRequest(d, QStringLiteral("a=1"), c.password, r, error), c.ok) << c.action.toStdString();
        EXPECT_EQ(r.URL, c.url) << c.action.toStdString();
        EXPECT_EQ(QString::fromLatin1(r.Body), c.body);
        // An error text is expected exactly when the request is refused.
        EXPECT_EQ(error.isEmpty(), c.ok);
    }
}

TEST(SubmissionLists, RestrictionsAreIdMembership)
{
    // A plain text search would find the 2 inside "12". The entries between the semicolons have to
    // be compared as whole numbers.
    EXPECT_FALSE(IDListContains(QStringLiteral("1;12;"), 2));
    EXPECT_TRUE(IDListContains(QStringLiteral("1;12;"), 1));
    EXPECT_TRUE(IDListContains(QStringLiteral("1;12;"), 12));
    EXPECT_FALSE(IDListContains(QString(), 1));

    TZTProject p;
    TEngineSubmissionItem e;
    e.Languages = QStringLiteral("1;12;");
    for (const auto &[language, restricted] : QList<QPair<int, bool>>{{2, true}, {1, false}, {12, false}}) {
        p.Language = language;
        EXPECT_EQ(IsEngineRestricted(e, p), restricted) << language;
    }
    // The language is still 12 from the last round of the loop and therefore allowed, so the
    // country alone decides the next two results.
    e.Countries = QStringLiteral("3;");
    p.Country = 4;
    EXPECT_TRUE(IsEngineRestricted(e, p));
    p.Country = 3;
    EXPECT_FALSE(IsEngineRestricted(e, p));
    // Language and country both fit by now, so the restriction comes from status 5 alone; status 6
    // lifts it again.
    e.SearchEngineStatusID = 5;
    EXPECT_TRUE(IsEngineRestricted(e, p));
    e.SearchEngineStatusID = 6;
    EXPECT_FALSE(IsEngineRestricted(e, p));
}

TEST(SubmissionLists, RecommendationBy30Days)
{
    const TDateTime now = vx::toTDateTime(QDateTime(QDate(2024, 6, 30), QTime(12, 0)));
    TEngineSubmissionItem e;
    int left = 0;
    // A TDateTime counts days, so this is 29 and a half days ago. Of the 30 days half a day
    // remains, which is rounded up to 1.
    e.LastSubmitted = now - 29.5;
    EXPECT_EQ(SubmissionRecommendation(e, now, &left), TSubmitRecommendation::Resubmit);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(SubmissionRecommendationText(e, now), "Re-submit in 1 days.");
    // Exactly 30 days is already due; the limit belongs to the waiting time that has passed.
    e.LastSubmitted = now - 30;
    EXPECT_EQ(SubmissionRecommendation(e, now), TSubmitRecommendation::SubmitNow);
    // Zero stands for an engine without any submission, which is due at once.
    e.LastSubmitted = 0;
    EXPECT_EQ(SubmissionRecommendation(e, now), TSubmitRecommendation::SubmitNow);
    // The date is still 0, which by itself would give SubmitNow. The index status has to take
    // precedence over the date.
    e.IndexStatus = ztClasses::isNotRecommended;
    EXPECT_EQ(SubmissionRecommendation(e, now), TSubmitRecommendation::NoSubmission);
    e.IndexStatus = ztClasses::isFound;
    EXPECT_EQ(SubmissionRecommendation(e, now), TSubmitRecommendation::NoAction);
    // Puts the index status back to neutral so that the NoAction below can be traced to the
    // engine's status 2.
    e.IndexStatus = ztClasses::isUnknown;
    e.SearchEngineStatusID = 2;
    EXPECT_EQ(SubmissionRecommendation(e, now), TSubmitRecommendation::NoAction);
}

// Checks both edges of the range, 199 against 200 and 299 at the top. A redirect such as 302 is a
// failure, and so is -1, which the runs below use when no answer arrived.
TEST(SubmissionStatus, OnlyTwoHundredsSucceed)
{
    for (int code : {200, 201, 202, 204, 299})
        EXPECT_TRUE(IsSubmissionSuccess(code)) << code;
    for (int code : {-1, 0, 199, 302, 400, 403, 404, 422, 429, 500, 503})
        EXPECT_FALSE(IsSubmissionSuccess(code)) << code;
}

TEST(SubmissionForm, FillRules)
{
    TZTProject p;
    fillProject(p);
    TSubmissionTemplateItem t;
    fillTemplate(t);
    // Each entry is "input name=value" and is tried before the general name rules. The second has
    // a name but no value.
    const QStringList engineFields = {"own_field=from engine", "empty_url="};
    struct Case
    {
        QString tag, type, name;
        bool fills;
        QString value;
    };
    // Where several rules could match, the cases fix which one wins: "username" gives the user
    // name although it contains "name", and "user_fname" gives the first name although it contains
    // "user". A password input is filled whatever its name, while checkbox, hidden and email
    // inputs stay untouched even when their name would match. A TEXTAREA takes keywords but no
    // title.
    const QList<Case> cases = {
        {"INPUT", "text", "own_field", true, "from engine"},
        {"INPUT", "text", "empty_url", true, "http://www.site.example/"}, // an empty own value falls to the rules
        {"INPUT", "TEXT", "site_title", true, "My Site"},
        {"INPUT", "", "company_url", true, "http://www.site.example/"}, // URL before COMPANY; no type = text
        {"INPUT", "text", "your_email", true, "tom@t.example"},
        {"INPUT", "text", "name", true, "Tom Template"},
        {"INPUT", "text", "NAME", true, "Tom Template"},
        {"INPUT", "text", "username", true, "tom_t"},
        {"INPUT", "text", "user_fname", true, "Tom"},
        {"INPUT", "text", "Nachname", true, "Template"},
        {"INPUT", "text", "firma", true, "T Ltd"},
        {"INPUT", "text", "zip", true, "12345"},
        {"INPUT", "text", "town", true, "Vorlagenhausen"},
        {"INPUT", "text", "telefon", true, "555"},
        {"INPUT", "text", "keywords", true, "seo, tools"},
        {"INPUT", "text", "colour", false, ""},
        {"INPUT", "password", "anything", true, "tpl-secret"},
        {"INPUT", "checkbox", "url", false, ""},
        {"INPUT", "hidden", "title", false, ""},
        {"INPUT", "email", "email", false, ""},
        {"TEXTAREA", "", "keyword_list", true, "seo, tools"},
        {"TEXTAREA", "", "title", false, ""},
        {"SELECT", "", "country", false, ""},
    };
    for (const Case &c : cases) {
        // Starts empty in each round, so an input that is not filled must also leave the value
        // untouched.
        QString value;
        EXPECT_EQ(FormFillValue({c.tag, c.type, c.name}, engineFields, p, t, value), c.fills) << c.name.toStdString();
        EXPECT_EQ(value, c.value) << c.name.toStdString();
    }
    QString d;
    ASSERT_TRUE(FormFillValue({"TEXTAREA", "", "description"}, {}, p, t, d));
    // The description goes into the form with its braces unresolved, unlike in GetFieldValue,
    // which picks one alternative.
    EXPECT_EQ(d, p.DescriptionShort);
}

// The host of the page is compared with the host of the manual submission URL. Letter case, path,
// query and a change between http and https make no difference.
TEST(SubmissionForm, FillingOnlyOnTheEnginesOwnHost)
{
    const QString manual = QStringLiteral("https://Submit.Engine.example/add");
    EXPECT_TRUE(FormFillAllowed("https://submit.engine.example/form?x=1", manual));
    EXPECT_TRUE(FormFillAllowed("http://submit.engine.example/", manual));
    // The host has to match as a whole: it does not count when it appears in the path, nor, in the
    // next case, as the beginning of a longer host name.
    EXPECT_FALSE(FormFillAllowed("https://evil.example/submit.engine.example", manual));
    EXPECT_FALSE(FormFillAllowed("https://submit.engine.example.evil.example/", manual));
    // Two identical addresses are not enough, since a file URL has no host to compare. An empty
    // manual URL permits nothing either.
    EXPECT_FALSE(FormFillAllowed("file:///tmp/form.html", "file:///tmp/form.html"));
    EXPECT_FALSE(FormFillAllowed("https://submit.engine.example/", QString()));
}

TEST(SubmissionForm, FieldListAndDroppedValues)
{
    TZTProject p;
    fillProject(p);
    TSubmissionTemplateItem t;
    fillTemplate(t);
    const QList<TSubmissionFieldRow> rows = SubmissionFieldRows(&p, &t);
    // Stops the test here if the list is shorter, because at() below needs these rows to exist.
    // DroppedValue takes the same row positions as its first argument.
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(rows.at(3).Value, "tom_t");
    EXPECT_EQ(rows.at(4).Value, "seo, tools");
    EXPECT_TRUE(rows.at(8).Masked);
    EXPECT_EQ(rows.at(8).Value, "tpl-secret");
    // Here the missing user name stays empty, whereas field number 30 falls back to first and last
    // name.
    EXPECT_EQ(SubmissionFieldRows(&p, nullptr).at(3).Value, QString()); // the project's own user name

    struct Case
    {
        int row;
        QString value, current, result;
    };
    const QList<Case> cases = {
        {1, "http://www.site.example/", "http://", "http://www.site.example/"},
        {1, "https://www.site.example/", "http://", "https://www.site.example/"},
        {1, "http://www.site.example/", "", "http://www.site.example/"},
        {1, "http://www.site.example/", "see ", "see http://www.site.example/"},
        {0, "My Site", "Re: ", "Re: My Site"},
        {kDescriptionRow, "{a|a}", "", "a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DroppedValue(c.row, c.value, c.current), c.result) << c.value.toStdString();
}

// ---- with the engine database ---------------------------------------------------------

namespace {

// Takes the place of the network: it records each request and hands out the queued replies in
// order. Once the queue is empty, or if none was filled, every request is answered with status
// 200.
class FakeSender : public TSubmissionSender
{
public:
    QList<TSubmissionRequest> Requests;
    QList<TSubmissionReply> Replies;
    bool CancelDuringSend = false;

    TSubmissionReply Send(const TSubmissionRequest &r, int, const std::function<void()> &checkAbort) override
    {
        Requests << r;
        // The flag must be set before checkAbort runs, because the test's hook reads it to decide
        // whether to throw. The request has been recorded by then, so an interrupted send still
        // counts in Requests.
        if (CancelDuringSend) {
            Cancelled = true;
            checkAbort();
        }
        return Replies.isEmpty() ? TSubmissionReply{200, "<html>ok</html>", {}} : Replies.takeFirst();
    }
    bool Cancelled = false;
};

// Gives each test its own data module, project and target file, with the clock standing still.
class SubmissionRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RestoreDefaultGlobalSettings();
        ReinitializeGlobals();
        CreateAppDataFolder();
        dm = std::make_unique<TDM>();
        fillProject(project);
        project.Loaded(); // gives it an ID
        projectFile = env.path(QStringLiteral("site.sit"));
        // With a fixed time, the date of a successful submission can be compared with vx::Now()
        // for equality.
        vx::setFixedNow(QDateTime(QDate(2024, 6, 30), QTime(12, 0)));
    }
    // The fixed clock is shared by the whole process, so it has to be released for the tests that
    // follow.
    void TearDown() override
    {
        vx::resetClock();
        dm.reset();
    }
    TEngineSubmissionItem *engine(int id, const QString &name)
    {
        TEngineSubmissionItem *e = project.EngineSubmissionItems()->Add();
        e->ID = id;
        e->Name = name;
        // A recognisable old date: a failed or interrupted send has to leave it at 100. The status
        // is not set here, and items that a run does not reach are expected to be tsPending.
        e->LastSubmitted = 100;
        return e;
    }
    QString replyFile(int id) { return SubmissionReplyFileName(GetSubmissionFolder(project), id); }

    // Declared first, so it is constructed before the data module and the project and destroyed
    // after them.
    vx::test::TestEnv env;
    std::unique_ptr<TDM> dm;
    TZTProject project;
    QString projectFile;
};

} // namespace

TEST_F(SubmissionRun, StatusDecidesSuccessAndEveryReplyIsKept)
{
    // The older layout, with input "u" taking field 2 (URL) and "t" field 1 (title). The loop
    // below changes only the name, so all engines share the same address and fields.
    TestEngine spec{QStringLiteral("Stub"), QStringLiteral("https://stub.example/submit?"), QStringLiteral("GET"),
                    QStringLiteral("src=vx"), {{"u", 2}, {"t", 1}}};
    struct Case
    {
        int status;
        bool success;
    };
    const QList<Case> cases = {{200, true}, {202, true}, {403, false}, {404, false}, {500, false}, {-1, false}};
    QList<TEngineSubmissionItem *> engines;
    FakeSender sender;
    for (const Case &c : cases) {
        spec.Name = QStringLiteral("Stub %1").arg(c.status);
        engines << engine(vx::test::addTestEngine(*dm, spec), spec.Name);
        // Replies are queued in the order of the engines, so the run must also send in that order
        // for each status to reach its own engine. The -1 reply alone has an error text.
        sender.Replies << TSubmissionReply{c.status, QByteArray("<p>") + QByteArray::number(c.status) + "</p>",
                                           c.status == -1 ? QStringLiteral("Connection refused") : QString()};
    }
    TSubmissionRun run(sender, {});
    const TSubmissionRun::Result result = run.Run(project, projectFile, engines, nullptr, 5);
    // Sent counts every attempt, whether it succeeds or not: 2 succeeded and 4 failed.
    EXPECT_EQ(result.Sent, 6);
    EXPECT_EQ(result.Succeeded, 2);
    EXPECT_EQ(result.Failed, 4);
    EXPECT_FALSE(result.Cancelled);
    ASSERT_EQ(sender.Requests.size(), 6);
    EXPECT_EQ(sender.Requests.at(0).Method, "GET");
    // The fields come in the order they were added, followed by the engine's extra parameters; the
    // "?" already in the address is not repeated.
    EXPECT_EQ(sender.Requests.at(0).URL, "https://stub.example/submit?u=http%3a%2f%2fwww.site.example%2f&t=My+Site&src=vx");
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const TEngineSubmissionItem *e = engines.at(i);
        EXPECT_EQ(e->StatusCode, cases.at(i).status);
        EXPECT_EQ(e->Status, cases.at(i).success ? tsCompleted : tsFailed) << cases.at(i).status;
        // Success stamps the current time, while failure keeps the old date and so does not
        // restart the 30 days of waiting.
        EXPECT_EQ(e->LastSubmitted, cases.at(i).success ? vx::Now() : 100) << cases.at(i).status;
        // The body is stored for failures too, even for status -1, since the sender did return
        // one.
        EXPECT_EQ(vx::test::readFile(replyFile(e->ID)), QByteArray("<p>") + QByteArray::number(cases.at(i).status) + "</p>");
    }
    EXPECT_TRUE(result.Errors.join('\n').contains("Connection refused"));
    // Saved with the results.
    TZTProject saved;
    // Loads the file into a second project, so the status must have come from disk and not from
    // the objects in memory.
    saved.LoadFromFile(projectFile);
    EXPECT_EQ(saved.EngineSubmissionItems()->FindItem(engines.at(0)->ID)->Status, tsCompleted);
}

TEST_F(SubmissionRun, EnginesThatCannotBeSentFailWithAMessage)
{
    // No accepted fields, so there are no parameters to build.
    const int noFields = vx::test::addTestEngine(*dm, {QStringLiteral("Bare"), QStringLiteral("https://bare.example/")});
    // Field 14 is the password, which may not go into a plain http query. The POST engine below
    // has the same field and scheme and is allowed.
    const int plainPassword = vx::test::addTestEngine(
        *dm, {QStringLiteral("Plain"), QStringLiteral("http://plain.example/"), QStringLiteral("GET"), {}, {{"pw", 14}}});
    const int post = vx::test::addTestEngine(
        *dm, {QStringLiteral("Post"), QStringLiteral("http://post.example/"), QStringLiteral("POST"), {}, {{"pw", 14}}});
    // No engine row was added for 31999, so the lookup of the last item has to fail.
    QList<TEngineSubmissionItem *> engines{engine(noFields, "Bare"), engine(plainPassword, "Plain"),
                                           engine(post, "Post"), engine(31999, "Gone")};
    FakeSender sender;
    TSubmissionRun run(sender, {});
    const TSubmissionRun::Result result = run.Run(project, projectFile, engines, nullptr, 5);
    // The gone engine is skipped; only the POST went out, password in its body.
    ASSERT_EQ(sender.Requests.size(), 1);
    EXPECT_EQ(sender.Requests.at(0).Method, "POST");
    EXPECT_EQ(sender.Requests.at(0).Body, "pw=proj-secret");
    // Bare, Plain and Post count as sent although one request reached the sender. The engine
    // without a row appears in neither number.
    EXPECT_EQ(result.Sent, 3);
    EXPECT_EQ(result.Failed, 2);
    for (TEngineSubmissionItem *e : {engines.at(0), engines.at(1)}) {
        EXPECT_EQ(e->Status, tsFailed);
        // Nothing went out, so there is no status from a server and no reply to store; -1 marks
        // that.
        EXPECT_EQ(e->StatusCode, -1);
        EXPECT_FALSE(QFile::exists(replyFile(e->ID)));
    }
    EXPECT_EQ(engines.at(3)->Status, tsPending);
    const QString errors = result.Errors.join('\n');
    EXPECT_TRUE(errors.contains("Bare: ")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("Plain: ")) << errors.toStdString();
    // Messages may name the engine but must not repeat the parameters, which contain the password.
    EXPECT_FALSE(errors.contains("proj-secret"));
}

TEST_F(SubmissionRun, ShippedLayoutSendsTheProjectValues)
{
    // Uses an engine that is already in the tables instead of adding one.
    ASSERT_TRUE(dm->cdSearchEngine->Locate("Name", "IndexNow"));
    TDetailEngine detail;
    ASSERT_TRUE(LoadDetailEngine(dm->cdSearchEngine->FieldByName("ID").AsInteger(), detail));
    EXPECT_EQ(detail.EngineFields, (QStringList{"url", "key", "keyLocation"}));
    // "url" is tied to field 2. The other two inputs have no project field and get 0, but keep
    // their place so that both lists stay the same length.
    EXPECT_EQ(detail.FieldsID, (QList<int>{2, 0, 0}));
    EXPECT_FALSE(LoadDetailEngine(31999, detail));
}

TEST_F(SubmissionRun, CancelLeavesMinusOneNoReplyAndAnUnsavedProject)
{
    const int id = vx::test::addTestEngine(*dm, {QStringLiteral("Stub"), QStringLiteral("https://stub.example/"),
                                                 QStringLiteral("GET"), {}, {{"u", 2}}});
    const int id2 = vx::test::addTestEngine(*dm, {QStringLiteral("Stub2"), QStringLiteral("https://stub2.example/"),
                                                  QStringLiteral("GET"), {}, {{"u", 2}}});
    QList<TEngineSubmissionItem *> engines{engine(id, "Stub"), engine(id2, "Stub2")};
    FakeSender sender;
    sender.CancelDuringSend = true;
    TSubmissionRun::Hooks hooks;
    // Throws only after the sender has set its flag, so checks made before the first send let the
    // run go on.
    hooks.CheckAbort = [&sender] {
        if (sender.Cancelled)
            throw vx::SilentAbort();
    };
    TSubmissionRun run(sender, hooks);
    // The abort must be caught inside Run: the caller gets a result marked as cancelled and no
    // exception.
    const TSubmissionRun::Result result = run.Run(project, projectFile, engines, nullptr, 5);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(sender.Requests.size(), 1);
    // The interrupted engine ends as failed with its old date, and the second one is not touched
    // at all.
    EXPECT_EQ(engines.at(0)->StatusCode, -1);
    EXPECT_EQ(engines.at(0)->Status, tsFailed);
    EXPECT_EQ(engines.at(0)->LastSubmitted, 100);
    EXPECT_EQ(engines.at(1)->Status, tsPending);
    EXPECT_FALSE(QFile::exists(replyFile(id)));
    EXPECT_FALSE(QFile::exists(projectFile));
}

// ---- report ------------------------------------------------------------------------------

TEST_F(SubmissionRun, ReportEscapesOutsideTextAndTheSameMinuteReplacesIt)
{
    // The name contains both HTML and something shaped like a template tag. Both have to be
    // escaped, or the name could change the layout or be replaced as a tag.
    TEngineSubmissionItem *ok = engine(1, QStringLiteral("<b>Bold</b> <#FOOTER>"));
    ok->Status = tsCompleted;
    ok->StatusCode = 200;
    ok->LastSubmitted = vx::toTDateTime(QDateTime(QDate(2024, 6, 1), QTime(9, 30)));
    ok->CountryName = QStringLiteral("Germany");
    TEngineSubmissionItem *failedOnly = engine(2, QStringLiteral("Only failed"));
    // Without a date but with a failed status, this engine still belongs in the report. The third
    // has neither and is left out.
    failedOnly->LastSubmitted = 0;
    failedOnly->Status = tsFailed;
    failedOnly->StatusCode = 503;
    TEngineSubmissionItem *never = engine(3, QStringLiteral("Never"));
    never->LastSubmitted = 0;

    const QString body = SubmissionReportBody(project);
    EXPECT_TRUE(body.contains("&lt;b&gt;Bold&lt;/b&gt; &lt;#FOOTER&gt;")) << body.toStdString();
    // Also shows that no tag of the report's own template was left unreplaced.
    EXPECT_FALSE(body.contains("<#"));
    EXPECT_TRUE(body.contains("Only failed"));
    EXPECT_FALSE(body.contains("Never"));

    const QString reports = env.path(QStringLiteral("Reports"));
    // 12:00:05 and, further down, 12:00:50 fall into the same minute and so give the same file
    // name. The rename in between shows that the second report really overwrote the first.
    vx::setFixedNow(QDateTime(QDate(2024, 6, 30), QTime(12, 0, 5)));
    const QString first = GenerateSubmissionReport(project, reports, vx::Now());
    ok->Name = QStringLiteral("Renamed");
    vx::setFixedNow(QDateTime(QDate(2024, 6, 30), QTime(12, 0, 50)));
    const QString second = GenerateSubmissionReport(project, reports, vx::Now());
    EXPECT_EQ(first, second);
    EXPECT_EQ(QDir(reports).entryList({"submission_*.html"}, QDir::Files).size(), 1);
    const QByteArray html = vx::test::readFile(second);
    EXPECT_TRUE(html.contains("Renamed"));
    EXPECT_FALSE(html.contains("<#"));
    EXPECT_TRUE(QFile::exists(reports + "/ok.png"));

    const QStringList csv = SubmissionCSVLines(project);
    // The header and two rows; the engine without any submission is missing here as well.
    ASSERT_EQ(csv.size(), 3) << csv.join('\n').toStdString();
    // Texts with a blank are put in quotes and the others are written bare.
    EXPECT_EQ(csv.at(0), "Success;\"Search service\";Country;Date;Code");
    EXPECT_TRUE(csv.at(1).startsWith("Yes;Renamed;Germany;")) << csv.at(1).toStdString();
    EXPECT_TRUE(csv.at(1).endsWith(";200"));
    EXPECT_EQ(csv.at(2), "No;\"Only failed\";;;503");
    const QString file = env.path("out.csv");
    ExportSubmissionCSV(project, file);
    // Lines end in CR LF, including the last, and the bytes are in the system code page, not
    // UTF-8.
    EXPECT_EQ(vx::test::readFile(file), vx::toSystemCodePage(csv.join("\r\n") + "\r\n"));
}
