/*
 * Checks the stores of reusable templates, from single items to files shared between programs. A
 * store holds a collection of items of one kind; SaveToFile streams their properties to its file,
 * and LoadFromFile replaces the content with what the file holds. Before a store is changed it is
 * locked through a lock file beside it, and ChangeLocked joins the steps: lock, run the change,
 * save, unlock. Most data tests save with one store and load with another, so that values must
 * really pass through the file. The lock tests use two stores in one process and also start a
 * second process.
 */
#include "core/ztTemplates.h"

#include "generalutils/ComponentStream.h"
#include "generalutils/StoredProperties.h"
#include "platform/Errors.h"
#include "platform/LockFile.h"

#include "support/LockHolder.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QFile>
#include <QMetaProperty>

#include <gtest/gtest.h>

#include <memory>

using vx::test::LockHolder;
using vx::test::TestEnv;

namespace {

// This has to match the suite and test name of the TEST that the second process runs; renaming one
// without the other leaves the lock tests with no holder.
const QString kTemplateHolderTest = QStringLiteral("TemplateLockHolder.Run");

// A file that can't be opened reads as empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives every plain property of a template a value of its own.
void fillProperties(TBaseTemplateItem *t)
{
    const QMetaObject *mo = t->metaObject();
    // Counting starts behind the properties of QObject itself, so objectName is left alone and
    // everything the template classes add is covered, including properties added later.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString name = QString::fromLatin1(p.name());
        // The password properties carry the stored, protected form. The tests set passwords
        // through their setters instead.
        if (name == QLatin1String("UserPassword") || name == QLatin1String("Password"))
            continue;
        switch (p.metaType().id()) {
        case QMetaType::QString:
            p.write(t, QStringLiteral("v-") + name);
            break;
        case QMetaType::Int:
            // The index makes each number different, so two properties swapped on the way would be
            // noticed.
            p.write(t, 1000 + i);
            break;
        case QMetaType::Bool:
            // False differs from the default of Passive, so the value has to be written to the
            // file and read back to survive.
            p.write(t, false);
            break;
        default:
            // Enums have type ids of their own and end up here. The value 2 is not the default of
            // LocationType or ReportCSS.
            if (p.isEnumType())
                p.write(t, 2); // tlSFTP, rcssRed
            break;
        }
    }
}

// Goes by the properties of a's class, so b must be of the same kind.
void expectSameProperties(const TBaseTemplateItem *a, const TBaseTemplateItem *b)
{
    const QMetaObject *mo = a->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // Objects held by an item, such as its list of keywords, would be compared by address and
        // differ even after a correct copy.
        if (p.metaType().flags() & QMetaType::PointerToQObject)
            continue;
        if (QByteArray(p.name()).contains("Password"))
            continue; // protected anew on every save
        EXPECT_EQ(p.read(a), p.read(b)) << mo->className() << "." << p.name();
    }
}

// The factory hands over a new store, and the caller owns it; the tests put it straight into a
// unique_ptr.
struct StoreKind
{
    const char *fileName;
    std::function<TBaseTemplatesStorage *()> make;
};

// One row for each kind of store. The tests that loop over this table cover a new kind as soon as
// it has a row here.
const StoreKind kStores[] = {
    {"Websites.template", [] { return new TWebsiteTemplatesStorage; }},
    {"Keywords.template", [] { return new TKeywordsTemplatesStorage; }},
    {"Submission.template", [] { return new TSubmissionTemplatesStorage; }},
    {"Customers.template", [] { return new TCustomerTemplatesStorage; }},
    {"Accesss.template", [] { return new TAccessTemplatesStorage; }},
    {"Reports.template", [] { return new TReportTemplatesStorage; }},
};

// A keyword store file as older versions wrote it: plain "Keywords" lines.
QByteArray oldKeywordStore(const QString &name, const QStringList &keywords)
{
    using namespace vx::stored;
    // The file is built value by value, because a store that has loaded such lines writes them
    // back in the newer form.
    StreamWriter w;
    w.writeSignature();
    // The format wants the class name first and then the name of the component, which is empty
    // here.
    w.writeShortString(QStringLiteral("TKeywordsTemplatesStorage"));
    w.writeShortString(QString());
    StreamValue templates;
    templates.type = ValueType::Collection;
    StreamCollectionItem item;
    item.properties.push_back({QStringLiteral("Name"), StreamValue::fromString(name)});
    std::vector<StreamValue> lines;
    for (const QString &k : keywords)
        lines.push_back(StreamValue::fromString(k));
    // The lines of a string list are streamed as one list value under the name of the property
    // with ".Strings" added.
    item.properties.push_back({QStringLiteral("Keywords.Strings"), StreamValue::fromList(lines)});
    templates.items.push_back(item);
    w.writeProperty(QStringLiteral("Templates"), templates);
    // The first end mark closes the properties of the component, the second its empty list of
    // children. A reader expects both.
    w.writeEndOfList();
    w.writeEndOfList();
    return w.data();
}

} // namespace

// Run by LockHolder in a second process; skipped in a normal run.
TEST(TemplateLockHolder, Run)
{
    // Orders exist just in the process that LockHolder starts. Without them the test has no file
    // to lock and skips.
    const auto orders = LockHolder::orders();
    if (!orders)
        GTEST_SKIP() << "only run as the second process of a lock test";
    TWebsiteTemplatesStorage store;
    store.FileName = orders->path;
    // A refused lock is an expected outcome here, so it is reported back to the first process with
    // its message and does not fail this test.
    try {
        store.Lock();
        // The store stays locked while this call waits for the first process.
        LockHolder::reportAndWait(true);
        store.UnLock();
    } catch (const vx::Error &e) {
        LockHolder::reportAndWait(false, e.message());
    }
}

// A value equal to its declared default is left out of the file, so on loading the constructor has
// to supply it. If HostPort were declared with 21 but constructed as 22, a saved 21 would come
// back as 22.
TEST(Templates, DeclaredDefaultsMatchTheConstructors)
{
    for (const StoreKind &k : kStores) {
        std::unique_ptr<TBaseTemplatesStorage> store(k.make());
        TBaseTemplateItem *t = store->Templates()->Add();
        EXPECT_TRUE(vx::stored::defaultMismatches(t).isEmpty())
            << t->metaObject()->className() << ": "
            << vx::stored::defaultMismatches(t).join(' ').toStdString();
    }
    TAccessTemplateItem access;
    // The comparison above would still pass if declaration and constructor were changed together,
    // so the values themselves are fixed here. Files that left them out depend on them.
    EXPECT_EQ(access.HostPort, 21);
    EXPECT_TRUE(access.Passive);
    EXPECT_EQ(access.LocationType, tlLocal);
    TReportTemplateItem report;
    EXPECT_EQ(report.ReportCSS, rcssBlue);
}

TEST(Templates, EveryKindSurvivesSaveAndLoad)
{
    TestEnv env;
    for (const StoreKind &k : kStores) {
        std::unique_ptr<TBaseTemplatesStorage> store(k.make());
        store->FileName = env.path(QString::fromLatin1(k.fileName));
        TBaseTemplateItem *t = store->Templates()->Add();
        fillProperties(t);
        // fillProperties has already given Name a value of its own; this replaces it, so the order
        // of the two matters.
        t->Name = QStringLiteral("First");
        // The second item keeps its defaults, so one file holds both a filled and a nearly bare
        // item.
        store->Templates()->Add()->Name = QStringLiteral("Second");
        store->SaveToFile();
        EXPECT_GT(store->LastChange, 0);

        std::unique_ptr<TBaseTemplatesStorage> back(k.make());
        back->FileName = store->FileName;
        // This item must disappear: two items are expected after loading, not three.
        back->Templates()->Add()->Name = QStringLiteral("stale");
        back->LoadFromFile();
        ASSERT_EQ(back->Templates()->Count(), 2) << k.fileName << ": loading replaces the content";
        // Items read from the file must be of the store's own class, or their special fields would
        // be lost.
        EXPECT_EQ(back->Templates()->Items(0)->metaObject(), t->metaObject());
        expectSameProperties(t, back->Templates()->Items(0));
        EXPECT_EQ(back->Templates()->Items(1)->Name, QStringLiteral("Second"));
    }
}

TEST(Templates, MissingOrDamagedStoreFile)
{
    TestEnv env;
    TWebsiteTemplatesStorage store;
    store.FileName = env.path(QStringLiteral("Websites.template"));
    store.Templates()->Add()->Name = QStringLiteral("old");
    // Loading clears the old item although there is nothing to read, and LastChange is set all the
    // same.
    store.LoadFromFile();
    EXPECT_EQ(store.Templates()->Count(), 0) << "a missing file gives an empty store";
    EXPECT_GT(store.LastChange, 0);

    // The text begins with the signature of the stream format, so the damage lies behind it.
    // Loading still gives an empty store and no exception.
    env.writeFile(QStringLiteral("Websites.template"), "TPF0 damaged");
    EXPECT_NO_THROW(store.LoadFromFile());
    EXPECT_EQ(store.Templates()->Count(), 0);
}

// The setter and getter named after a password work with the plain text, while the property of the
// same name carries the protected form that goes into files.
TEST(Templates, PasswordsAreStoredProtected)
{
    TestEnv env;
    TSubmissionTemplatesStorage submission;
    submission.FileName = env.path(QStringLiteral("Submission.template"));
    submission.Templates()->Add()->SetUserPassword(QStringLiteral("s3cret-submit"));
    submission.SaveToFile();
    TAccessTemplatesStorage access;
    access.FileName = env.path(QStringLiteral("Accesss.template"));
    access.Templates()->Add()->SetPassword(QStringLiteral("s3cret-ftp"));
    access.SaveToFile();

    for (const QString &file : {submission.FileName, access.FileName}) {
        const QByteArray data = fileBytes(file);
        EXPECT_FALSE(data.contains("s3cret")) << file.toStdString();
        EXPECT_FALSE(QString::fromLatin1(data).contains(QStringLiteral("s3cret"))) << file.toStdString();
    }
    // A fresh store has seen nothing but the file, so the plain password can come only from what
    // was saved there.
    TSubmissionTemplatesStorage s2;
    s2.FileName = submission.FileName;
    s2.LoadFromFile();
    ASSERT_EQ(s2.Templates()->Count(), 1);
    EXPECT_EQ(s2.Templates()->Items(0)->UserPassword(), QStringLiteral("s3cret-submit"));
    TAccessTemplatesStorage a2;
    a2.FileName = access.FileName;
    a2.LoadFromFile();
    ASSERT_EQ(a2.Templates()->Count(), 1);
    EXPECT_EQ(a2.Templates()->Items(0)->Password(), QStringLiteral("s3cret-ftp"));

    const QString xml = env.path(QStringLiteral("export.xml"));
    access.ExportToXML(xml);
    EXPECT_FALSE(fileBytes(xml).contains("s3cret")) << "the XML form is protected too";
    // The name must be there, or the check before it would also pass for an export that left
    // passwords out.
    EXPECT_TRUE(fileBytes(xml).contains("Password"));

    // A plain value of an older file is taken as the password.
    TAccessTemplateItem old;
    // Setting the property stands for reading an older file: a value that is not in the protected
    // form is kept as it is.
    old.setProperty("Password", QStringLiteral("plain-old"));
    EXPECT_EQ(old.Password(), QStringLiteral("plain-old"));
}

TEST(Templates, AssignCopiesTheKindsFieldsAndPasswords)
{
    TAccessTemplates list;
    TAccessTemplateItem *a = list.Add();
    fillProperties(a);
    a->SetPassword(QStringLiteral("pw"));
    TAccessTemplateItem *b = list.Add();
    b->Assign(a);
    expectSameProperties(a, b);
    // expectSameProperties passes over passwords, so their copy needs a check of its own.
    EXPECT_EQ(b->Password(), QStringLiteral("pw"));

    TSubmissionTemplateItem s, s2;
    fillProperties(&s);
    s.SetUserPassword(QStringLiteral("upw"));
    s2.Assign(&s);
    expectSameProperties(&s, &s2);
    EXPECT_EQ(s2.UserPassword(), QStringLiteral("upw"));

    TKeywordsTemplates kt;
    TKeywordsTemplateItem *k = kt.Add();
    k->Name = QStringLiteral("K");
    k->StringsToKeywordItems(QStringList{QStringLiteral("seo"), QStringLiteral("tools")});
    // A number set on the keyword itself shows that Assign copies whole keyword items and not just
    // their text.
    k->KeywordItems()->Items(0)->NOP = 1234;
    TKeywordsTemplateItem *k2 = kt.Add();
    k2->Assign(k);
    EXPECT_EQ(k2->Name, QStringLiteral("K"));
    ASSERT_EQ(k2->KeywordItems()->Count(), 2);
    EXPECT_EQ(k2->KeywordItems()->Items(0)->NOP, 1234);
    // The copy owns its own keywords, so a later change to one template does not reach the other.
    EXPECT_NE(k2->KeywordItems()->Items(0), k->KeywordItems()->Items(0));
}

// HostPort and Passive stand at their defaults and are left out. LocationType and ReportCSS are
// written even so, which keeps their values in a file if the defaults should change later.
TEST(Templates, DefaultsAndAlwaysStoredValuesInTheStream)
{
    TAccessTemplatesStorage access;
    access.Templates()->Add()->Name = QStringLiteral("a");
    TReportTemplatesStorage reports;
    reports.Templates()->Add()->Name = QStringLiteral("r");
    QBuffer a, r;
    a.open(QIODevice::WriteOnly);
    r.open(QIODevice::WriteOnly);
    access.SaveToStream(a);
    reports.SaveToStream(r);
    EXPECT_TRUE(a.data().contains("TAccessTemplatesStorage"));
    EXPECT_FALSE(a.data().contains("HostPort")) << "21 is the default";
    EXPECT_FALSE(a.data().contains("Passive")) << "True is the default";
    EXPECT_TRUE(a.data().contains("LocationType"));
    EXPECT_TRUE(r.data().contains("ReportCSS")) << "always stored";
    // Enum values are stored by name, so renaming one would break files already saved.
    EXPECT_TRUE(r.data().contains("rcssBlue"));
}

TEST(Templates, FindByNameIgnoresASCIICase)
{
    TWebsiteTemplates list;
    list.Add()->Name = QStringLiteral("My Shop");
    list.Add()->Name = QStringLiteral("\u00c4rzte");
    EXPECT_EQ(list.FindByName(QStringLiteral("MY SHOP")), list.Items(0));
    EXPECT_EQ(list.FindByName(QStringLiteral("my shop")), list.Items(0));
    // The first letter is the same character in both spellings and just the ASCII letters differ
    // in case. A trailing space makes another name, and an empty name finds nothing.
    EXPECT_EQ(list.FindByName(QStringLiteral("\u00c4RZTE")), list.Items(1));
    EXPECT_EQ(list.FindByName(QStringLiteral("My Shop ")), nullptr);
    EXPECT_EQ(list.FindByName(QString()), nullptr);
}

TEST(Templates, AccessLocationText)
{
    struct Case { TLocationType type; const char *folder, *host, *dir, *expected; } cases[] = {
        {tlLocal, "/srv/www", "h", "d", "/srv/www"},
        {tlFTP, "", "ftp.example.com", "/htdocs/", "ftp://ftp.example.com/htdocs/"},
        {tlSFTP, "", "example.com", "www", "ftp://example.com/www"},
        {tlFTP, "", "example.com/", "/", "ftp://example.com/"},
        {tlFTP, "", "", "", "ftp:///"},
    };
    for (const Case &c : cases) {
        TAccessTemplateItem t;
        t.LocationType = c.type;
        t.LocalFolder = QString::fromUtf8(c.folder);
        t.HostName = QString::fromUtf8(c.host);
        t.HostDir = QString::fromUtf8(c.dir);
        EXPECT_EQ(t.Location(), QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST(Templates, OlderKeywordListsBecomeKeywordItems)
{
    TestEnv env;
    const QString file = env.writeFile(
        QStringLiteral("Keywords.template"),
        oldKeywordStore(QStringLiteral("Old"), {QStringLiteral(" seo "), QStringLiteral("ranking"),
                                                QStringLiteral("web tools")}));
    TKeywordsTemplatesStorage store;
    store.FileName = file;
    store.LoadFromFile();
    ASSERT_EQ(store.Templates()->Count(), 1);
    TKeywordsTemplateItem *t = store.Templates()->Items(0);
    EXPECT_EQ(t->Name, QStringLiteral("Old"));
    // Loading turns the old lines into keyword items and empties the old list, so the same words
    // are not kept twice.
    EXPECT_EQ(t->OldKeywords()->Count(), 0);
    ASSERT_EQ(t->KeywordItems()->Count(), 3);
    // The blanks around " seo " are removed on conversion, while the one inside "web tools" stays.
    EXPECT_EQ(t->KeywordItems()->Items(0)->Text, QStringLiteral("seo"));
    EXPECT_EQ(t->KeywordItems()->Items(2)->Text, QStringLiteral("web tools"));

    store.SaveToFile();
    const QByteArray saved = fileBytes(file);
    EXPECT_TRUE(saved.contains("KeywordItems"));
    EXPECT_FALSE(saved.contains("Keywords.Strings"));
    TKeywordsTemplatesStorage again;
    again.FileName = file;
    again.LoadFromFile();
    ASSERT_EQ(again.Templates()->Count(), 1);
    // Three again and not six: the saved file holds just the new form, so nothing is converted a
    // second time.
    EXPECT_EQ(again.Templates()->Items(0)->KeywordItems()->Count(), 3);
}

TEST(Templates, KeywordLinesKeepTheirResearchData)
{
    TKeywordsTemplates list;
    TKeywordsTemplateItem *t = list.Add();
    t->StringsToKeywordItems(QStringList{QStringLiteral("alpha"), QStringLiteral(" beta "),
                                         QStringLiteral("gamma"), QStringLiteral("  ")});
    ASSERT_EQ(t->KeywordItems()->Count(), 3) << "blank lines make no keyword";
    // The pointers are kept to tell later whether an item was reused or merely replaced by one
    // with the same text.
    TKeywordItem *alpha = t->KeywordItems()->Items(0);
    TKeywordItem *gamma = t->KeywordItems()->Items(2);
    alpha->NOP = 111;
    alpha->KEI = 2.5;
    gamma->DWS = 7;

    // Round trip of the view: everything stays.
    t->SetKeywords(t->Keywords());
    ASSERT_EQ(t->KeywordItems()->Count(), 3);
    EXPECT_EQ(t->KeywordItems()->Items(0), alpha);
    EXPECT_EQ(t->KeywordItems()->Items(0)->NOP, 111);
    EXPECT_EQ(t->KeywordItems()->Items(1)->Text, QStringLiteral("beta"));

    // Reordered, one dropped, one typed anew, one taken from another template.
    TKeywordsTemplateItem *other = list.Add();
    other->StringsToKeywordItems(QStringList{QStringLiteral("delta")});
    other->KeywordItems()->Items(0)->NOP = 444;
    TKeywordLines lines = t->Keywords();
    // The new order is gamma, a typed line, alpha and delta, with beta left out. A null pointer
    // marks a line that has no item yet.
    lines = {lines.at(2), {QStringLiteral(" new "), nullptr}, lines.at(0),
             other->Keywords().at(0)};
    // Lines of this template keep their very objects in the new order, the typed one gets a fresh
    // item with trimmed text, and the line from the other template is copied with its data.
    t->SetKeywords(lines);
    ASSERT_EQ(t->KeywordItems()->Count(), 4);
    EXPECT_EQ(t->KeywordItems()->Items(0), gamma);
    EXPECT_EQ(t->KeywordItems()->Items(0)->DWS, 7);
    EXPECT_EQ(t->KeywordItems()->Items(1)->Text, QStringLiteral("new"));
    EXPECT_EQ(t->KeywordItems()->Items(1)->NOP, 0);
    EXPECT_EQ(t->KeywordItems()->Items(2), alpha);
    EXPECT_DOUBLE_EQ(t->KeywordItems()->Items(2)->KEI, 2.5);
    EXPECT_EQ(t->KeywordItems()->Items(3)->Text, QStringLiteral("delta"));
    EXPECT_EQ(t->KeywordItems()->Items(3)->NOP, 444);
    // The item belongs to the other template's list. Taking it over instead of copying it would
    // remove the keyword there.
    EXPECT_NE(t->KeywordItems()->Items(3), other->KeywordItems()->Items(0));
    EXPECT_EQ(other->KeywordItems()->Count(), 1) << "the other template keeps its keyword";
}

TEST(TemplateLocks, LockFileNameAndOneLockAtATime)
{
    TestEnv env;
    TWebsiteTemplatesStorage first, second;
    first.FileName = second.FileName = env.path(QStringLiteral("Websites.template"));
    // The ending of the store file is replaced, not extended, so stores whose names differ just in
    // the ending would share a lock file.
    EXPECT_EQ(first.LockFileName(), env.path(QStringLiteral("Websites.~lock")));

    first.Lock();
    EXPECT_TRUE(first.IsLocked());
    EXPECT_TRUE(QFile::exists(first.LockFileName()));
    // Locking does not nest. The refused second call must also leave the first lock in place, as
    // the next check shows.
    EXPECT_THROW(first.Lock(), vx::Error) << "a locked store cannot be locked again";
    EXPECT_TRUE(first.IsLocked());
    EXPECT_THROW(second.Lock(), vx::Error);
    EXPECT_FALSE(second.IsLocked());
    // Unlocking a store that holds no lock does nothing. If it removed the lock file, a third
    // store could get in while the first is still at work.
    second.UnLock(); // the failed one lets go of nothing
    EXPECT_TRUE(QFile::exists(first.LockFileName()));
    // The file being there is not enough; the lock on it must be held as well.
    EXPECT_TRUE(vx::LockFile::isHeld(first.LockFileName()));

    first.UnLock();
    EXPECT_FALSE(first.IsLocked());
    EXPECT_FALSE(QFile::exists(first.LockFileName()));
    second.Lock();
    EXPECT_TRUE(second.IsLocked());

    TWebsiteTemplatesStorage unnamed; // no file, no lock file in the working folder
    // With an empty file name the lock file would be called ".~lock" and land in the current
    // folder, so the call is refused.
    EXPECT_THROW(unnamed.Lock(), vx::Error);
    EXPECT_FALSE(QFile::exists(QStringLiteral(".~lock")));
}

TEST(TemplateLocks, StaleLockFileIsTakenOverEmpty)
{
    TestEnv env;
    // The file exists but no one holds a lock on it, so it must not keep a store from locking. Its
    // old content is cleared when it is taken over.
    const QString stale = env.writeFile(QStringLiteral("Reports.~lock"), "left behind");
    TReportTemplatesStorage store;
    store.FileName = env.path(QStringLiteral("Reports.template"));
    ASSERT_NO_THROW(store.Lock());
    EXPECT_EQ(fileBytes(stale).size(), 0);
}

TEST(TemplateLocks, DestroyingAStoreUnlocksIt)
{
    TestEnv env;
    const QString file = env.path(QStringLiteral("Customers.template"));
    {
        // The inner block ends the life of the store before the check, without a call to UnLock.
        // The destructor has to remove the lock file.
        TCustomerTemplatesStorage store;
        store.FileName = file;
        store.Lock();
    }
    EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("Customers.~lock"))));
}

TEST(TemplateLocks, ChangeProtocol)
{
    TestEnv env;
    TWebsiteTemplatesStorage mine, theirs;
    mine.FileName = theirs.FileName = env.path(QStringLiteral("Websites.template"));

    mine.ChangeLocked([&] { mine.Templates()->Add()->Name = QStringLiteral("A"); });
    EXPECT_FALSE(mine.IsLocked());
    // The second store finds the new item in the file, so ChangeLocked has saved before returning.
    theirs.LoadFromFile();
    ASSERT_EQ(theirs.Templates()->Count(), 1);

    // Someone else is changing: nothing is changed or saved.
    theirs.Lock();
    // The flag tells whether the change ran at all. The lock has to come before it, or a refused
    // store would already hold changes that were not saved.
    bool ran = false;
    EXPECT_THROW(mine.ChangeLocked([&] { ran = true; }), vx::Error);
    EXPECT_FALSE(ran);
    // A refused change must not take away the lock of the store that holds it.
    EXPECT_TRUE(theirs.IsLocked());
    EXPECT_TRUE(QFile::exists(theirs.LockFileName()));
    theirs.UnLock();

    // A change that fails still unlocks.
    EXPECT_THROW(mine.ChangeLocked([] { throw vx::Error(QStringLiteral("no")); }), vx::Error);
    // The exception of the change reaches the caller, but the lock must be gone by then, or the
    // store would stay blocked for everyone.
    EXPECT_FALSE(mine.IsLocked());
    EXPECT_FALSE(QFile::exists(mine.LockFileName()));
}

TEST(TemplateLocks, AnotherProgramHoldsTheStore)
{
    TestEnv env;
    const QString file = env.path(QStringLiteral("Websites.template"));
    LockHolder other(kTemplateHolderTest, QStringLiteral("websites"), file);
    // True means that the second process has reported its lock, so the checks below do not race
    // with it.
    ASSERT_TRUE(other.start()) << other.report().toStdString();

    TWebsiteTemplatesStorage store;
    store.FileName = file;
    EXPECT_THROW(store.Lock(), vx::Error);
    EXPECT_TRUE(QFile::exists(store.LockFileName())) << "the holder keeps its lock file";
    // After this the second process lets go, and the same store that was refused can take the
    // lock.
    other.release();
    EXPECT_NO_THROW(store.Lock());

    LockHolder refused(kTemplateHolderTest, QStringLiteral("websites"), file);
    // Now the roles are reversed: this process holds the lock and the second one reports that it
    // was refused.
    EXPECT_FALSE(refused.start());
    refused.release();
    // The failed attempt from outside has not loosened the lock held here.
    EXPECT_TRUE(store.IsLocked());

    store.UnLock();
    LockHolder crashing(kTemplateHolderTest, QStringLiteral("websites"), file);
    ASSERT_TRUE(crashing.start()) << crashing.report().toStdString();
    // A killed process gets no chance to unlock, so its lock file stays behind. The lock itself
    // ends with the process, and that is what the next call to Lock relies on.
    crashing.kill();
    EXPECT_TRUE(QFile::exists(store.LockFileName()));
    EXPECT_NO_THROW(store.Lock()) << "a file left by a crashed program blocks nobody";
}
