/*
 * Checks the lookup functions on small tables built in memory, where each row is there to decide
 * one case. The functions take a table, search it by code, ID or name, and pick one language from
 * a name such as "Germany;Deutschland;Allemagne;Alemania". A miss is an ordinary result, -1 or an
 * empty string, even if the field, the table or its file does not exist. The last test uses a
 * file, since there the table has to be opened by the lookup itself.
 */
#include "core/ztDataModuleLookups.h"

#include "core/ClientDataSet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using vx::CdsFieldType;
using vx::ClientDataSet;

// A lookup table with "ID", "Name" and "Abbr", rows in the given order.
std::unique_ptr<ClientDataSet> table(const QList<std::tuple<int, QString, QString>> &rows)
{
    // The rows are given in the order the tests rely on, because several lookups return the first
    // match.
    auto t = std::make_unique<ClientDataSet>();
    t->AddFieldDef("ID", CdsFieldType::Integer);
    t->AddFieldDef("Name", CdsFieldType::String, 300, true);
    t->AddFieldDef("Abbr", CdsFieldType::String, 4);
    t->CreateDataSet();
    for (const auto &[id, name, abbr] : rows) {
        t->Append();
        t->FieldByName("ID").SetAsInteger(id);
        t->FieldByName("Name").SetAsString(name);
        t->FieldByName("Abbr").SetAsString(abbr);
        t->Post();
    }
    // Appending leaves the cursor on the last row, so it is put back to the start for a known
    // position.
    t->First();
    return t;
}

// Languages count from 1, so 3 selects the third part. If the name has too few parts, the first
// one is used instead of an empty text.
TEST(Lookups, LanguageVariantOfAName)
{
    struct Case { const char *name; int language; const char *expected; };
    const Case cases[] = {
        {"Germany;Deutschland;Allemagne;Alemania", 1, "Germany"},
        {"Germany;Deutschland;Allemagne;Alemania", 3, "Allemagne"},
        {"Germany;Deutschland;Allemagne;Alemania", 4, "Alemania"},
        {"Germany;Deutschland", 4, "Germany"},   // fewer parts: the first
        {"Austria", 3, "Austria"},
        {"A; B", 2, " B"},                        // parts are not trimmed
        {"", 2, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::nameVariant(c.name, c.language), c.expected) << c.name << " " << c.language;
}

TEST(Lookups, ByCodeAndByID)
{
    auto countries = table({{1, "United States;Vereinigte Staaten;États-Unis;Estados Unidos", "us"},
                            {7, "Germany;Deutschland;Allemagne;Alemania", "DE"},
                            {9, "Austria", "at"}});
    // The cursor is put on row 3, away from the rows searched for, so that the check of RecNo()
    // below can detect a lookup that moves it.
    countries->Last();
    EXPECT_EQ(vx::idByField(countries.get(), "Abbr", "de"), 7);
    EXPECT_EQ(vx::idByField(countries.get(), "Abbr", "US"), 1);
    EXPECT_EQ(vx::idByField(countries.get(), "Abbr", "xx"), -1);
    EXPECT_EQ(countries->RecNo(), 3); // the cursor stays where it was
    // Code and language work together: "De" finds "DE" regardless of case, then the third part is
    // taken. Austria has a single part and returns it for any language.
    EXPECT_EQ(vx::nameByField(countries.get(), "Abbr", "De", 3), "Allemagne");
    EXPECT_EQ(vx::nameByField(countries.get(), "Abbr", "AT", 3), "Austria");
    EXPECT_EQ(vx::nameByField(countries.get(), "Abbr", "zz", 1), "");
    EXPECT_EQ(vx::nameByID(countries.get(), 1, 2), "Vereinigte Staaten");
    // There is no row with ID 2; the language of the same number must not be mistaken for it.
    EXPECT_EQ(vx::nameByID(countries.get(), 2, 2), "");
    EXPECT_EQ(vx::fieldByID(countries.get(), 7, "Abbr"), "DE");
    EXPECT_EQ(vx::fieldByID(countries.get(), 8, "Abbr"), "");
    // A field the table lacks, or no table at all, is "not found", never an error.
    EXPECT_EQ(vx::idByField(countries.get(), "Code", "de"), -1);
    EXPECT_EQ(vx::nameByID(nullptr, 1, 1), "");
}

TEST(Lookups, LanguageByNamePrefix)
{
    auto languages = table({{1, "English;Englisch;Anglais;Inglés", "en"},
                            {2, "German;Deutsch;Allemand;Alemán", "de"},
                            {3, "Germanic other", "gx"}});
    // "germ" fits both "German;..." and "Germanic other"; the row that comes first in the table
    // wins.
    EXPECT_EQ(vx::fieldByNamePrefix(languages.get(), "germ", "Abbr"), "de"); // the first match
    // The prefix is compared with the whole stored string, separators included, so "ENGLISH;" fits
    // and "Deutsch", which stands in the middle, does not.
    EXPECT_EQ(vx::fieldByNamePrefix(languages.get(), "ENGLISH;", "Abbr"), "en");
    EXPECT_EQ(vx::fieldByNamePrefix(languages.get(), "Deutsch", "Abbr"), "");
}

TEST(Lookups, SiteTypeOrCategoryByAnyVariant)
{
    auto types = table({{4, "Company;Firma;Entreprise;Empresa", ""},
                        {5, " Shop;Laden ", ""},
                        {6, "Blog", ""},
                        {7, "Blog;Weblog", ""}});
    EXPECT_EQ(vx::idByNameVariant(types.get(), "company"), 4);
    EXPECT_EQ(vx::idByNameVariant(types.get(), "Firma"), 4);   // German variant
    EXPECT_EQ(vx::idByNameVariant(types.get(), "EMPRESA"), 4);
    // The stored value is " Shop;Laden ", with blanks at both ends; without trimming, neither
    // "shop" nor "laden" would be equal to a part.
    EXPECT_EQ(vx::idByNameVariant(types.get(), "shop"), 5);    // the whole is trimmed first
    EXPECT_EQ(vx::idByNameVariant(types.get(), "laden"), 5);
    // The complete stored string is accepted too, not only one of its variants.
    EXPECT_EQ(vx::idByNameVariant(types.get(), " Shop;Laden "), 5);
    EXPECT_EQ(vx::idByNameVariant(types.get(), "Blog"), 6);    // table order decides
    EXPECT_EQ(vx::idByNameVariant(types.get(), "Weblog"), 7);
    // Variants must match in full: "Firm" is merely the beginning of "Firma".
    EXPECT_EQ(vx::idByNameVariant(types.get(), "Firm"), -1);
}

TEST(Lookups, SelectionBoxItemsAreSortedInTheLanguage)
{
    auto categories = table({{1, "Travel;Reisen;Voyage;Viajes", ""},
                             {2, "Arts;Kunst;Arts;Artes", ""},
                             {3, "Computers;Computer;Informatique;Informática", ""}});
    // Each item pairs the text in the chosen language with the row's ID, so the ID stays attached
    // when sorting changes the order.
    const auto english = vx::comboItemsFromTable(categories.get(), 1);
    ASSERT_EQ(english.size(), 3);
    EXPECT_EQ(english[0], qMakePair(QString("Arts"), 2));
    EXPECT_EQ(english[2], qMakePair(QString("Travel"), 1));
    const auto french = vx::comboItemsFromTable(categories.get(), 3);
    // Sorting follows the chosen language: row 3 is "Computers" in English and "Informatique" in
    // French, and the order is worked out from those texts, not from the stored names.
    EXPECT_EQ(french[0], qMakePair(QString("Arts"), 2));
    EXPECT_EQ(french[1], qMakePair(QString("Informatique"), 3));
    EXPECT_EQ(french[2], qMakePair(QString("Voyage"), 1));
}

TEST(Lookups, AClosedTableIsOpenedFirst)
{
    QTemporaryDir dir;
    auto countries = table({{7, "Germany", "DE"}});
    // Writes a real file, so that a second data set can start closed with nothing but a file name.
    countries->SaveToFile(dir.filePath("Countries.cds"));
    ClientDataSet closed;
    closed.SetFileName(dir.filePath("Countries.cds"));
    ASSERT_FALSE(closed.Active());
    EXPECT_EQ(vx::idByField(&closed, "Abbr", "de"), 7);
    // The lookup leaves the table open, so later calls need not load it again.
    EXPECT_TRUE(closed.Active());

    ClientDataSet broken;
    broken.SetFileName(dir.filePath("Missing.cds"));
    // The file does not exist, so opening fails; the lookup must turn that into "not found"
    // instead of throwing.
    EXPECT_EQ(vx::idByField(&broken, "Abbr", "de"), -1);
}

} // namespace
