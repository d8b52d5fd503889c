/*
 * Drives a project object through its setters, its component stream, its .sit and XML files and
 * its path helpers, and checks what comes out the other side. Round trips fill one project, write
 * it, read it into a second one and compare the streams of both byte for byte, so a stored value
 * that gets lost shows up without being named. Path, ID and submission rules are run from tables
 * of input and expected result. Tests that set the clock rely on the fixture to put it back, and
 * those that write files do so below the fixture's environment.
 */
#include "core/ztClasses.h"

#include "generalutils/ComponentStream.h"
#include "generalutils/StoredProperties.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Secrets.h"
#include "support/StreamHelpers.h"
#include "support/NearlyFullDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using vx::test::loadStream;
using vx::test::streamOf;

namespace {

// Names of the root object's properties, in file order.
QStringList rootPropertyNames(const QByteArray &data)
{
    // The property list begins after the signature and two short strings. These have to be read in
    // this order, though their values are dropped, or the reader would take header bytes for a
    // property.
    vx::stored::StreamReader r(data);
    r.readSignature();
    r.readShortString();
    r.readShortString();
    QStringList names;
    for (const auto &p : r.readProperties())
        names.append(p.name);
    // Members of a sub-object come out with a dotted name, such as "Summary.PageRank", which the
    // tests below rely on.
    return names;
}

class ProjectTest : public ::testing::Test
{
protected:
    // Some tests fix the current time. Resetting it here also works when an ASSERT ends a test
    // early, so the fixed time cannot leak into the next test.
    void TearDown() override { vx::resetClock(); }
    vx::test::TestEnv env;
};

// A project with a value in every kind of stored property.
void fillProject(TZTProject &p)
{
    p.Title = QStringLiteral("Shop");
    p.URL = QStringLiteral("https://www.example.com/");
    p.Comments = QStringLiteral("line 1\r\nline 2");
    p.Category = 7;
    // The blank entry sits between two filled ones so that the list is stored with a gap in it.
    p.Keywords()->SetList({QStringLiteral("garden chairs"), QString(), QStringLiteral("tables")});
    p.SetPrimaryKeyword(QStringLiteral("garden furniture"));
    p.Salution = QStringLiteral("Ms");
    p.Country = 49;
    p.Screenshot()->GraphicClass = QStringLiteral("TJPEGImage");
    // The length is given because the data holds a zero byte. Without it the array would end after
    // three bytes instead of eight.
    p.Screenshot()->GraphicData = QByteArray("\xff\xd8\xff\x00jpeg", 8);
    p.LocationType = tlSFTP;
    p.HostName = QStringLiteral("ftp.example.com");
    // Differs from the constructor's 21, so a port that is lost in a round trip is noticed.
    // Passive and the scan page limit are moved off their defaults for the same reason.
    p.HostPort = 22;
    p.HostDir = QStringLiteral("/public_html");
    p.Passive = false;
    p.LocationVerified = 2;
    // An ID is needed for the round trips: a project stored without one gets a fresh GUID on
    // loading, and the two streams would no longer match.
    p.SetProjectID(QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"));
    // Added in text order, where "1793" comes before "257" although it is the larger number. The
    // round trip expects this same order.
    p.ExcludedItems()->Add(QStringLiteral("1793"));
    p.ExcludedItems()->Add(QStringLiteral("257"));
    p.DefaultPage = QStringLiteral("index.html");
    TEngineSubmissionItem *sub = p.EngineSubmissionItems()->Add();
    sub->ID = 12;
    // Dates are counted in days, so .25 is six in the morning. Quarters and halves are exact in
    // binary, which lets the dates survive exact comparison.
    sub->LastSubmitted = 45000.25;
    sub->Status = tsFailed;
    sub->IndexStatus = isNotRecommended;
    // Has to run after URL is set, because it puts that address in the first entry. The competitor
    // added next is therefore the second of two.
    p.InitTop10();
    p.Top10Items()->Add()->URL = QStringLiteral("https://competitor.example/");
    p.SetMaxScanPages(100);
    p.ReportCSS = rcssSilver;
    TSEOCheckListItem *check = p.SEOCheckList()->Add();
    check->CheckType = seoEnd7;
    check->IsDone = true;
    check->DoneTime = 45001.5;
    p.SelectedEngines()->Add(QStringLiteral("Google"));
    TRankHistoryItem *run = p.RankHistoryItems()->Add();
    run->QueryDate = 45002.75;
    TEngineQueryItem *q = run->Queries()->Add();
    q->Keyword = QStringLiteral("garden");
    q->TopPosition = 4;
    q->URLs()->Add(QStringLiteral("https://www.example.com/garden.html"));
    q->Status = tsCompleted;
    p.SetReportTemplate(QStringLiteral("Blue"));
    p.ActivityLog()->Add(QStringLiteral("opened"));
    p.CleanSessionID = QStringLiteral("sessid");
    p.Summary()->PageRank = 3;
    p.Summary()->DomainAuthority = 41.5;
    p.Summary()->Top10()->Add(QStringLiteral("https://competitor.example/"));
    p.CompetitorMode = cmManual;
    p.IncludeTOC = false;
    p.IncludeCompetitorsDetails = true;
    p.ChartColor = 255;
    p.GoogleAccount = QStringLiteral("someone");
    TSiteAnalysisItem *a = p.AnalysisItem();
    a->Date = 45003.5;
    a->Status = visCompleted;
    a->Rating = 57.25;
    // The constructor has already built the items, so FindItem returns an existing one to change
    // and nothing is added here.
    TsviValueItem *title = a->FindItem(1793);
    title->Title = QStringLiteral("Title tag");
    title->SetValue(80);
    title->OptimizationStatus = osOptimized;
    title->Checked = false;
    TsviValueItem *engine = a->FindItem(1025)->SubItems()->Add();
    engine->ID = 1025;
    engine->SetValue(30);
    a->FindItem(1025)->SetValue(30); // as read back from a file: its mean
}

// Files of the site in a local folder or below the server folder.
std::unique_ptr<TZTProject> siteAt(TLocationType location, const char *folder, const char *defaultPage)
{
    // The folder goes to LocalFolder for tlLocal and to HostDir for the other locations, so one
    // table can hold both kinds of row. The caller owns the result.
    auto p = std::make_unique<TZTProject>();
    p->LocationType = location;
    p->DefaultPage = QString::fromLatin1(defaultPage);
    (location == tlLocal ? p->LocalFolder : p->HostDir) = QString::fromLatin1(folder);
    return p;
}

} // namespace

TEST_F(ProjectTest, DeclaredDefaultsMatchTheConstructor)
{
    TZTProject p;
    // Values equal to their declared default are left out of the file, and a reader then keeps
    // what its constructor set. If the two differed, such a value would change on a round trip.
    // The message lists the names that disagree.
    EXPECT_TRUE(vx::stored::defaultMismatches(&p).isEmpty()) << vx::stored::defaultMismatches(&p).join(", ").toStdString();
    EXPECT_EQ(p.HostPort, 21);
    EXPECT_EQ(p.HostDir, QStringLiteral("/"));
    EXPECT_EQ(p.CleanSessionID, QStringLiteral("sid;jsessionid"));
    EXPECT_EQ(p.MaxScanLevel(), 65535);
    EXPECT_EQ(p.MaxTop100, 50);
    EXPECT_EQ(p.LocationType, tlLocal);
    EXPECT_TRUE(p.ProjectID().isEmpty());
    // The analysis made by the constructor is already in line with the checks.
    EXPECT_EQ(p.AnalysisItem()->Items()->Count(), 6);
    // The analysis is the one child the project hands to the stream.
    EXPECT_EQ(p.GetChildren().size(), 1);
}

TEST_F(ProjectTest, TitleAndUrlComeFirstInTheFile)
{
    // The project browser takes the first two values as title and address.
    TZTProject p;
    // Both are filled because an empty Title is not written, which would move the other names up
    // by one.
    p.Title = QStringLiteral("T");
    p.URL = QStringLiteral("https://example.com/");
    const QStringList names = rootPropertyNames(streamOf(p));
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.at(0), QStringLiteral("Title"));
    EXPECT_EQ(names.at(1), QStringLiteral("URL"));
}

TEST_F(ProjectTest, ValuesEqualToTheirDefaultStayOutOfTheFile)
{
    TZTProject p;
    QStringList names = rootPropertyNames(streamOf(p));
    // Title is in this list because it is still empty; the others are still at their declared
    // defaults.
    for (const char *absent : {"MaxScanPages", "Passive", "ReportCSS", "CompetitorMode", "IncludeTOC",
                               "ChartColor", "MaxTop100", "SelectedPowerEngines", "Title"})
        EXPECT_FALSE(names.contains(QLatin1String(absent))) << absent;
    // These are written although nothing has changed them. HostDir is one that must be: if it were
    // left out, an emptied folder would come back as "/".
    for (const char *present : {"HostPort", "HostDir", "LocationType", "CleanSessionID", "Category",
                                "EngineSubmissionItems", "Top10Items", "Summary.PageRank", "AnalysisItem"})
        EXPECT_TRUE(names.contains(QLatin1String(present))) << present;
    // The analysis is written once, as the child object, not again as values.
    EXPECT_TRUE(names.filter(QStringLiteral("AnalysisItem.")).isEmpty());

    // Moves two values off their defaults, 500 to 100 and true to false, so that their names now
    // have to appear.
    p.SetMaxScanPages(100);
    p.Passive = false;
    names = rootPropertyNames(streamOf(p));
    EXPECT_TRUE(names.contains(QStringLiteral("MaxScanPages")));
    EXPECT_TRUE(names.contains(QStringLiteral("Passive")));

    TZTProject back;
    loadStream(back, streamOf(p));
    EXPECT_EQ(back.MaxScanPages(), 100);
    EXPECT_FALSE(back.Passive);
    // The counterpart: a file without these names leaves the constructor's 500 and true in place.
    TZTProject fresh;
    loadStream(fresh, streamOf(TZTProject()));
    EXPECT_EQ(fresh.MaxScanPages(), 500);
    EXPECT_TRUE(fresh.Passive);
}

TEST_F(ProjectTest, FileRoundTripKeepsEveryValue)
{
    TZTProject p;
    fillProject(p);
    const QString file = env.path(QStringLiteral("Shop.sit"));
    p.SaveToFile(file);

    TZTProject back;
    back.LoadFromFile(file);
    // Compares the stored values in one step. The checks after it cover what equal streams cannot
    // show, such as the file name, the Modified flag and values worked out after loading.
    EXPECT_EQ(streamOf(back), streamOf(p));
    EXPECT_EQ(back.FileName, file);
    EXPECT_FALSE(back.Modified);
    // The list holds the words of the primary keyword "garden furniture". The entries of Keywords,
    // such as "tables", are not in it.
    EXPECT_EQ(back.AllKeywords()->List(), (QStringList{QStringLiteral("garden"), QStringLiteral("furniture")}));
    EXPECT_EQ(back.AnalysisItem()->FindItem(1793)->Value(), 80);
    EXPECT_EQ(back.AnalysisItem()->FindItem(1025)->Value(), 30); // mean of its one sub-item
    EXPECT_EQ(back.ExcludedItems()->List(), (QStringList{QStringLiteral("1793"), QStringLiteral("257")}));
    // Loading has to replace the analysis made by the constructor, not add a second one. One
    // component is left, and it is the one AnalysisItem() returns.
    EXPECT_EQ(back.Components().size(), 1);
    EXPECT_EQ(back.Components().first(), back.AnalysisItem());
    EXPECT_EQ(back.Screenshot()->GraphicData, p.Screenshot()->GraphicData);
    // Stops the test here if the count is wrong, since the next line reads the first entry.
    ASSERT_EQ(back.Top10Items()->Count(), 2);
    EXPECT_EQ(back.Top10Items()->Items(0)->URL, p.URL);
}

TEST_F(ProjectTest, ValuesEmptiedByTheUserStayEmpty)
{
    // Both start filled in a new project; emptied, they must not come back.
    TZTProject p;
    // The empty text itself has to reach the file. If it were skipped as having no value, the
    // reader would keep "/" and "sid;jsessionid" from its constructor.
    p.HostDir.clear();
    p.CleanSessionID.clear();
    TZTProject back;
    loadStream(back, streamOf(p));
    EXPECT_TRUE(back.HostDir.isEmpty()) << back.HostDir.toStdString();
    EXPECT_TRUE(back.CleanSessionID.isEmpty()) << back.CleanSessionID.toStdString();
}

TEST_F(ProjectTest, XmlRoundTripKeepsEveryValue)
{
    TZTProject p;
    fillProject(p);
    const QString file = env.path(QStringLiteral("Shop.xml"));
    p.ExportToXML(file);

    TZTProject back;
    back.ImportFromXML(file);
    // The XML form carries no picture data; everything else comes back.
    back.Screenshot()->Assign(p.Screenshot());
    EXPECT_EQ(streamOf(back), streamOf(p));
    EXPECT_EQ(back.AnalysisItem()->FindItem(1793)->Title, QStringLiteral("Title tag"));
}

TEST_F(ProjectTest, PasswordsAreStoredProtectedAndOldPlainValuesStillRead)
{
    TZTProject p;
    p.SetPassword(QStringLiteral("ftp-secret-1"));
    p.SetUserPassword(QStringLiteral("form-secret-2"));
    p.SetGooglePassword(QStringLiteral("google-secret-3"));
    const QString file = env.path(QStringLiteral("p.sit"));
    const QString xml = env.path(QStringLiteral("p.xml"));
    p.SaveToFile(file);
    p.ExportToXML(xml);
    // Searches the raw bytes of both forms, so a password in clear is found wherever in the file
    // it was written.
    for (const QString &f : {file, xml}) {
        QFile in(f);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray data = in.readAll();
        for (const char *secret : {"ftp-secret-1", "form-secret-2", "google-secret-3"})
            EXPECT_FALSE(data.contains(secret)) << secret << " in " << f.toStdString();
    }
    TZTProject back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.Password(), QStringLiteral("ftp-secret-1"));
    EXPECT_EQ(back.UserPassword(), QStringLiteral("form-secret-2"));
    EXPECT_EQ(back.GooglePassword(), QStringLiteral("google-secret-3"));
    TZTProject fromXml;
    fromXml.ImportFromXML(xml);
    EXPECT_EQ(fromXml.Password(), QStringLiteral("ftp-secret-1"));

    // A file of an earlier version holds the password in clear.
    TZTProject old;
    // The property carries the stored form of the password, while Password() gives the opened one.
    // A value that is not in protected form is taken as plain text, and the next write protects
    // it.
    old.setProperty("Password", QStringLiteral("plain-old"));
    EXPECT_EQ(old.Password(), QStringLiteral("plain-old"));
    EXPECT_FALSE(streamOf(old).contains("plain-old"));
}

TEST_F(ProjectTest, PasswordThatDoesNotOpenHereIsKeptAsRead)
{
    // Written with another user's key: it cannot be shown, but a save must
    // not lose it.
    TZTProject p;
    p.SetPassword(QStringLiteral("elsewhere"));
    // Has to be written before the key file is removed, so that the value is sealed with a key
    // that the later reads no longer find.
    const QByteArray written = streamOf(p);
    QFile::remove(vx::secretKeyFilePath());

    TZTProject here;
    loadStream(here, written);
    EXPECT_TRUE(here.Password().isEmpty());
    // Password() is empty here, so the stored form has to be fetched through the property to see
    // that it was kept.
    const QString sealed = here.property("Password").toString();
    EXPECT_TRUE(vx::isProtectedValue(sealed));
    TZTProject again;
    loadStream(again, streamOf(here));
    // The sealed text must be identical after another write and read. Protecting the empty opened
    // value instead would replace it and lose the password for the user who can open it.
    EXPECT_EQ(again.property("Password").toString(), sealed);
}

TEST_F(ProjectTest, FailedSaveLeavesThePreviousFile)
{
    TZTProject p;
    fillProject(p);
    vx::test::NearlyFullDisk disk(env.path(QStringLiteral("disk")));
    const QString file = disk.folder() + QStringLiteral("/Shop.sit");
    // This first save succeeds and gives the file with the title "Shop" that both failures below
    // must leave alone.
    p.SaveToFile(file);
    const QByteArray before = streamOf(p);

    // The disk is full: the new file cannot be written.
    p.Title = QStringLiteral("Changed");
    p.Modified = true;
    // With no room left the save has to throw, not cut the existing file short. The space is
    // released afterwards so that the second failure can come from the key alone.
    disk.leaveRoom(0);
    EXPECT_THROW(p.SaveToFile(file), vx::Error);
    disk.release();
    // The change is still unsaved after the failure, so the flag has to stay set.
    EXPECT_TRUE(p.Modified);
    TZTProject back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.Title, QStringLiteral("Shop"));

    // The password cannot be protected: nothing is written, least of all in clear.
    p.SetPassword(QStringLiteral("new-secret"));
    // The key's folder may not exist yet; mkpath also succeeds when it does. The three bytes
    // written below then replace the key with something unusable.
    QDir().mkpath(QFileInfo(vx::secretKeyFilePath()).path());
    QFile key(vx::secretKeyFilePath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write("bad");
    key.close();
    EXPECT_THROW(p.SaveToFile(file), vx::Error);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray data = in.readAll();
    EXPECT_FALSE(data.contains("new-secret"));
    TZTProject again;
    // Loads the very bytes that were searched for the password, which shows that they are still
    // the complete first save.
    loadStream(again, data);
    EXPECT_EQ(again.Title, QStringLiteral("Shop"));
    // A failed save must also remove its temporary file. Hidden files are listed too, as a name
    // with a leading dot would otherwise be missed.
    EXPECT_TRUE(QDir(disk.folder()).entryList({QStringLiteral("*.temp")}, QDir::Files | QDir::Hidden).isEmpty());
    Q_UNUSED(before);
}

TEST_F(ProjectTest, DamagedFilesLoadWhatTheyCan)
{
    TZTProject p;
    fillProject(p);
    const QByteArray whole = streamOf(p);

    // Cut inside the property list: the values before the cut are there, the
    // after-load step (a new ID) does not run, and the project stays usable.
    TZTProject cut;
    // "Category" has 8 letters, so the cut falls 4 bytes behind the name. Title comes earlier in
    // the file and is complete; the analysis, stored as a child, is never reached.
    loadStream(cut, whole.left(whole.indexOf("Category") + 12));
    EXPECT_EQ(cut.Title, QStringLiteral("Shop"));
    EXPECT_TRUE(cut.ProjectID().isEmpty());
    ASSERT_NE(cut.AnalysisItem(), nullptr);
    // No analysis was read, so the one from the constructor must still be there with its six
    // items.
    EXPECT_EQ(cut.AnalysisItem()->Items()->Count(), 6);
    EXPECT_EQ(cut.Components().size(), 1);

    TZTProject garbage;
    // The signature is right, but the next byte announces a string of 255 characters and just two
    // bytes follow. The project must still have its analysis afterwards.
    loadStream(garbage, QByteArray("TPF0\xff\xff\xff", 7));
    EXPECT_NE(garbage.AnalysisItem(), nullptr);
}

TEST_F(ProjectTest, TheLastAnalysisOfTheFileBecomesCurrent)
{
    // A file whose children are a project and two analyses: only the last
    // analysis stays, whatever came before it.
    TZTProject holder;
    // The three objects are given holder as owner; the writer's list below merely points to them,
    // so holder has to outlive the writing.
    auto *strayProject = new TZTProject(&holder);
    auto *first = new TSiteAnalysisItem(&holder);
    first->Rating = 11;
    auto *last = new TSiteAnalysisItem(&holder);
    last->Rating = 22;
    // Replaces the children handed to the stream, which allows a file with a set of children that
    // a normal project does not produce.
    struct Writer : TZTProject
    {
        QList<TComponent *> kids;
        QList<TComponent *> GetChildren() const override { return kids; }
    } writer;
    writer.kids = {strayProject, first, last};
    const QByteArray data = streamOf(writer);

    TZTProject back;
    loadStream(back, data);
    // The analysis from the constructor, the stray project and the first analysis must all be
    // gone, leaving one component with the rating 22 and not 11.
    ASSERT_EQ(back.Components().size(), 1);
    EXPECT_EQ(back.Components().first(), back.AnalysisItem());
    EXPECT_EQ(back.AnalysisItem()->Rating, 22);
}

TEST_F(ProjectTest, ProjectIdMustBeAGuid)
{
    struct Case
    {
        const char *id;
        bool taken;
    };
    // The row with a line break after the brace catches a pattern that ends in "$", which would
    // also match before a final newline. The empty text is accepted because it clears the ID.
    const Case cases[] = {
        {"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", true},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", false}, // the registry form only
        {"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\n", false},
        {"", true},
        {"..", false},
        {"../../.config", false},
        {"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}/..", false},
        {"/tmp/x", false},
        {"{not-a-guid}", false},
    };
    for (const Case &c : cases) {
        TZTProject p;
        // Starts from a valid ID so that a refused value can be told from a taken one: after a
        // refusal ProjectID() must not equal the text that was passed in.
        p.SetProjectID(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
        EXPECT_EQ(p.SetProjectID(QString::fromLatin1(c.id)), c.taken) << c.id;
        EXPECT_EQ(p.ProjectID() == QLatin1String(c.id), c.taken) << c.id;
    }

    // A file with a hostile or no ID is read with a fresh GUID.
    TZTProject hostile;
    hostile.Title = QStringLiteral("../../etc"); // renamed to ProjectID in the stream
    QByteArray hostileData = streamOf(hostile);
    // A name is stored with its length in front, 5 for Title and 9 for ProjectID. Both have to
    // change together or the reader would lose its place. The setter cannot be used to build this
    // file because it refuses the value.
    hostileData.replace(QByteArray("\x05Title"), QByteArray("\x09ProjectID"));
    for (const QByteArray &data : {hostileData, streamOf(TZTProject())}) {
        TZTProject back;
        loadStream(back, data);
        EXPECT_TRUE(vx::IsGuid(back.ProjectID())) << back.ProjectID().toStdString();
        // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
        EXPECT_EQ(back.ProjectID().size(), 38);
        EXPECT_TRUE(back.Title.isEmpty());
    }
}

TEST_F(ProjectTest, FileNameOnServer)
{
    struct Case
    {
        TLocationType location;
        const char *folder; // LocalFolder or HostDir
        const char *url;
        // Empty when the address gives no file name. Qt treats a null and an empty string as
        // equal, so either result passes.
        const char *expected;
    };
    // The address is decoded and its query and fragment dropped before the path is joined to the
    // folder; a path that is empty or ends in a slash gets the default page. What counts is how
    // far the path climbs: "/a/../b.html" goes one down and one up and is kept as written, while
    // "%2e%2e/%2e%2e/etc/passwd" becomes "../../etc/passwd" and gives nothing. "%5c" is a
    // backslash and separates folders too. A file address matches the local folder in any case,
    // and the folder's own spelling is used.
    const Case cases[] = {
        // FTP: the server folder in the path is not doubled.
        {tlFTP, "/public_html", "https://example.com/public_html/a.html", "/public_html/a.html"},
        {tlFTP, "/public_html", "https://example.com/a.html", "/public_html/a.html"},
        {tlFTP, "/public_html/", "https://example.com/shop/", "/public_html/shop/index.html"},
        {tlFTP, "/public_html", "https://example.com", "/public_html/index.html"},
        {tlFTP, "/", "https://example.com/a/b.html", "/a/b.html"},
        {tlSFTP, "www", "https://example.com/a.html?id=3#top", "www/a.html"},
        {tlFTP, "/public_html", "https://example.com/my%20page.html", "/public_html/my page.html"},
        {tlFTP, "/public_html", "https://example.com/a/../b.html", "/public_html/a/../b.html"},
        // Escape attempts stay inside the site's root or give no name.
        {tlFTP, "/public_html", "https://example.com/%2e%2e/%2e%2e/etc/passwd", ""},
        {tlFTP, "/public_html", "https://example.com/a/%2E%2E/%2E%2E/x.html", ""},
        {tlSFTP, "/public_html", "https://example.com/..%2f..%2fetc/passwd", ""},
        {tlFTP, "/public_html", "https://example.com/..%5c..%5cwin.ini", ""},
        // Local folder.
        {tlLocal, "/srv/site", "https://example.com/a/b.html", "/srv/site/a/b.html"},
        {tlLocal, "/srv/site/", "https://example.com/", "/srv/site/index.html"},
        {tlLocal, "/srv/site", "file:///srv/site/docs/c.html", "/srv/site/docs/c.html"},
        {tlLocal, "/srv/Site", "file:///srv/site/docs/", "/srv/Site/docs/index.html"},
        {tlLocal, "/srv/site", "https://example.com/%2e%2e/%2e%2e/etc/passwd", ""},
        {tlLocal, "/srv/site", "file:///srv/site/../../etc/passwd", ""},
        {tlLocal, "", "https://example.com/a.html", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(siteAt(c.location, c.folder, "index.html")->GetFileNameOnServer(QString::fromLatin1(c.url)),
                  QString::fromLatin1(c.expected))
            << c.folder << " " << c.url;
}

TEST_F(ProjectTest, PathOnServer)
{
    struct Case
    {
        TLocationType location;
        const char *folder;
        const char *name;
        const char *expected;
    };
    // The name is relative to the site, so a leading slash is not doubled and backslashes become
    // slashes. An empty name gives the default page. "a/../../x" goes one down and two up, which
    // leaves the folder, so the result is empty.
    const Case cases[] = {
        {tlFTP, "/public_html", "robots.txt", "/public_html/robots.txt"},
        {tlFTP, "/public_html/", "/sitemap.xml", "/public_html/sitemap.xml"},
        {tlSFTP, "/", "", "/index.php"},
        {tlLocal, "/srv/site", "robots.txt", "/srv/site/robots.txt"},
        {tlLocal, "/srv/site/", "sub\\page.html", "/srv/site/sub/page.html"},
        {tlFTP, "/public_html", "../secret.txt", ""},
        {tlLocal, "/srv/site", "a/../../x", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(siteAt(c.location, c.folder, "index.php")->GetPathOnServer(QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.expected))
            << c.folder << " " << c.name;
}

TEST_F(ProjectTest, LocalProjectsAreRecognisedInAnyCase)
{
    TZTProject p;
    // The scheme alone decides, in any mix of case, and a file address with a host counts as local
    // as well.
    for (const char *url : {"file:///srv/site/index.html", "FILE:///srv/site/", "File://host/x"}) {
        p.URL = QString::fromLatin1(url);
        EXPECT_TRUE(p.IsLocal()) << url;
    }
    // The word "file" in the path of a web address must not be taken for the scheme.
    p.URL = QStringLiteral("https://example.com/file/");
    EXPECT_FALSE(p.IsLocal());
}

TEST_F(ProjectTest, InitTop10PutsTheOwnHomePageFirst)
{
    TZTProject p;
    p.URL = QStringLiteral("https://own.example/");
    p.InitTop10();
    ASSERT_EQ(p.Top10Items()->Count(), 1);
    EXPECT_EQ(p.Top10Items()->Items(0)->URL, p.URL);

    // Makes the first entry differ from the project's address. The second call has to overwrite
    // it, not insert another in front, so the count stays at 2 and the competitor keeps its place.
    p.Top10Items()->Items(0)->URL = QStringLiteral("https://stale.example/");
    p.Top10Items()->Add()->URL = QStringLiteral("https://competitor.example/");
    p.InitTop10();
    ASSERT_EQ(p.Top10Items()->Count(), 2);
    EXPECT_EQ(p.Top10Items()->Items(0)->URL, p.URL);
    EXPECT_EQ(p.Top10Items()->Items(1)->URL, QStringLiteral("https://competitor.example/"));
}

TEST_F(ProjectTest, TransferProtocolFollowsTheLocation)
{
    TZTProject p;
    // A local project has no transfer of its own but still answers with plain FTP.
    const std::pair<TLocationType, TFTPServerType> cases[] = {
        {tlLocal, ftpstFTP}, {tlFTP, ftpstFTP}, {tlSFTP, ftpstSFTP}};
    for (auto [location, protocol] : cases) {
        p.LocationType = location;
        EXPECT_EQ(p.FTPProtocol(), protocol);
    }
}

TEST_F(ProjectTest, ExcludedItemsHoldEachIdOnce)
{
    TZTProject p;
    TsviValueItem *item = p.AnalysisItem()->FindItem(1793);
    TsviValueItem *other = p.AnalysisItem()->FindItem(257);
    p.AddExcludedItem(item);
    p.AddExcludedItem(item);
    p.AddExcludedItem(other);
    EXPECT_EQ(p.ExcludedItems()->Count(), 2);
    EXPECT_TRUE(p.IsItemExcluded(item));
    p.RemoveExcludedItem(item);
    // Removing an ID that is no longer there must do nothing, and above all not take out the other
    // entry.
    p.RemoveExcludedItem(item);
    EXPECT_FALSE(p.IsItemExcluded(item));
    EXPECT_TRUE(p.IsItemExcluded(other));

    // A file holding an ID twice reads it once.
    p.ExcludedItems()->SetSorted(false);
    // With sorting switched off the list accepts a second "257", so the stream really holds it
    // twice. 1793 was removed above, which leaves one entry after reading.
    p.ExcludedItems()->Add(QStringLiteral("257"));
    TZTProject back;
    loadStream(back, streamOf(p));
    EXPECT_EQ(back.ExcludedItems()->List(), QStringList{QStringLiteral("257")});
}

TEST_F(ProjectTest, SaveCurrentAnalysisNamesTheFileByMinuteAndKeepsBothOfOneMinute)
{
    // The name is made of date, hour and minute: 3 March 2024, 14:05:40 gives 202403031405. The
    // seconds are dropped, so the save at 14:05:59 meets the same name and gets "_2".
    vx::setFixedNow(QDateTime(QDate(2024, 3, 3), QTime(14, 5, 40)));
    TZTProject p;
    p.AnalysisItem()->Rating = 12.5;
    const QString folder = env.path(QStringLiteral("Analysis"));
    QDir().mkpath(folder);
    EXPECT_EQ(p.SaveCurrentAnalysis(folder), folder + QStringLiteral("/202403031405.adb"));
    vx::setFixedNow(QDateTime(QDate(2024, 3, 3), QTime(14, 5, 59)));
    p.AnalysisItem()->Rating = 13.5;
    EXPECT_EQ(p.SaveCurrentAnalysis(folder), folder + QStringLiteral("/202403031405_2.adb"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{QStringLiteral("202403031405.adb"), QStringLiteral("202403031405_2.adb")}));

    // The different ratings show that the second save left the first file untouched.
    TSiteAnalysisItem first, second;
    first.LoadFromFile(folder + QStringLiteral("/202403031405.adb"));
    second.LoadFromFile(folder + QStringLiteral("/202403031405_2.adb"));
    EXPECT_EQ(first.Rating, 12.5);
    EXPECT_EQ(second.Rating, 13.5);
    EXPECT_EQ(second.Items()->Count(), 6);
}

TEST_F(ProjectTest, WritersMarkTheProjectModified)
{
    TZTProject p;
    // Setting a value that is already there, such as the default of 500, is no change and must
    // leave the flag alone. A new value, as in the calls below, sets it.
    p.SetMaxScanPages(500);
    p.SetMaxRankPages(10);
    EXPECT_FALSE(p.Modified);
    p.SetMaxScanLevel(3);
    EXPECT_TRUE(p.Modified);
    p.Modified = false;
    p.SetReportTemplate(QStringLiteral("Red"));
    EXPECT_TRUE(p.Modified);

    // Reading the template name from a file is no change.
    TZTProject back;
    loadStream(back, streamOf(p));
    EXPECT_EQ(back.ReportTemplate(), QStringLiteral("Red"));
    // Cleared by hand after the first load, so that a set flag at the end could come from the
    // second load alone.
    back.Modified = false;
    loadStream(back, streamOf(p));
    EXPECT_FALSE(back.Modified);
}

TEST_F(ProjectTest, NewAnalysisAndQueryItems)
{
    TZTProject p;
    // Marks the old analysis, so that the 0 found afterwards proves a new one has taken its place.
    p.AnalysisItem()->FindItem(257)->SetValue(90);
    p.StartNewAnalysis();
    EXPECT_EQ(p.Components().size(), 1);
    EXPECT_EQ(p.AnalysisItem()->FindItem(257)->Value(), 0);
    EXPECT_EQ(p.AnalysisItem()->Status, visPending);

    EXPECT_EQ(p.RankHistoryItems()->Count(), 0);
    // With no rank history yet, this call adds a run and returns its query list. The next call has
    // to find that run again and return the same list without adding another.
    TEngineQueryItems *queries = p.QueryItems();
    EXPECT_EQ(p.RankHistoryItems()->Count(), 1);
    EXPECT_EQ(p.QueryItems(), queries);
}

TEST_F(ProjectTest, ErrorCountsAndSummary)
{
    TZTProject p;
    TSiteAnalysisItem *a = p.AnalysisItem();
    a->FindItem(257)->OptimizationStatus = osNotoptimized;  // leaf: counts
    a->FindItem(1793)->OptimizationStatus = osNotoptimized; // leaf in group 1792
    a->FindItem(1794)->OptimizationStatus = osOptimized;
    TsviValueItem *engines = a->FindItem(1025);
    engines->OptimizationStatus = osNotoptimized; // has sub-items: only they count
    for (TOptimizationStatus s : {osNotoptimized, osNotoptimized, osOptimized})
        engines->SubItems()->Add()->OptimizationStatus = s;
    // Items 257 and 1793 give one each and two of the three sub-items give two, 4 in all. Counting
    // item 1025 itself as well would make it 5.
    EXPECT_EQ(p.TotalErrorsCount(), 4);
    p.UpdateSummary();
    // The summary's figure is narrower than the total: 1 of the 4 errors.
    EXPECT_EQ(p.Summary()->SEOErrors, 1);
}

TEST_F(ProjectTest, SubmissionRecordsAreReselected)
{
    // The dates in the table and the update must share one "now", or the ages near the limit would
    // depend on when the test runs.
    vx::setFixedNow(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    const TDateTime now = vx::Now();
    struct Case
    {
        TIndexStatus index;
        TDateTime last;
        bool selected;
    };
    // A record is due again when it was never submitted, or was not found and is old enough: 31
    // days is enough and 30.9 is not. Found and not recommended records stay out whatever their
    // date, which is why 0 and 100 days are tried with them.
    const Case cases[] = {
        {isUnknown, 0, true},
        {isNotFound, now - 31, true},
        {isNotFound, now - 30.9, false},
        {isUnknown, now - 5, false},
        {isFound, 0, false},
        {isNotRecommended, now - 100, false},
    };
    TZTProject p;
    for (const Case &c : cases) {
        TEngineSubmissionItem *rec = p.EngineSubmissionItems()->Add();
        rec->IndexStatus = c.index;
        rec->LastSubmitted = c.last;
        // Starts each record at the opposite of the expected result, so the update has to both set
        // and clear the mark to pass.
        rec->Selected = !c.selected;
    }
    p.UpdateSubmissionRec();
    for (int i = 0; i < p.EngineSubmissionItems()->Count(); ++i)
        EXPECT_EQ(p.EngineSubmissionItems()->Items(i)->Selected, cases[i].selected) << i;
}
