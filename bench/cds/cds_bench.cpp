// An engine database of realistic size: 3000 engines with the full field list,
// five detail tables of 12000 rows and ten small lookup tables.
#include "core/ClientDataSet.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using vx::CdsFieldType;
using vx::ClientDataSet;

namespace {

// With 12000 detail rows for 3000 engines, each detail table holds four rows per engine; the
// Engine_ID formula in makeTable relies on the ratio being whole for that even spread.
constexpr int kEngines = 3000;
constexpr int kDetailRows = 12000;

// The names double as file names: database() writes "<name>.cds" and BM_OpenEngineDatabase loads
// the same path, so a name added here is both created and opened.
const QStringList kDetailNames = {"AcceptedCategories", "AcceptedFields", "AcceptedLanguages",
                                  "AcceptedWebtypes", "AcceptedCountries"};
const QStringList kSmallNames = {"Countries", "Languages", "WebTypes", "Categories", "Importances",
                                 "EngineTypes", "Fields", "RefFields", "KeywordTools", "DBStatus"};

// Writes the master table: eight typed columns and 40 text columns, with values computed from the
// row number so that the file has the same contents on every run.
void makeEngines(const QString &path)
{
    ClientDataSet ds;
    ds.AddFieldDef("ID", CdsFieldType::AutoInc);
    ds.AddFieldDef("Name", CdsFieldType::String, 100, true);
    ds.AddFieldDef("Country_ID", CdsFieldType::Integer, 0, true);
    ds.AddFieldDef("Importance_ID", CdsFieldType::Integer, 0, true);
    ds.AddFieldDef("EncodeURL", CdsFieldType::Boolean);
    ds.AddFieldDef("SubmitCosts", CdsFieldType::Currency);
    ds.AddFieldDef("RanNextPageStarts", CdsFieldType::Float);
    ds.AddFieldDef("SubURLLastUsed", CdsFieldType::DateTime);
    for (int i = 0; i < 40; ++i)
        ds.AddFieldDef(QStringLiteral("Text%1").arg(i), CdsFieldType::String, 250);
    ds.CreateDataSet();
    ds.DisableControls();
    for (int r = 0; r < kEngines; ++r) {
        ds.Append();
        // 7919 shares no factor with 3000, so the product modulo 3000 gives every number from 0 to
        // 2999 once, in scattered order: rows 0, 1 and 2 become Engine 0, 1919 and 838. The names
        // are therefore unique but unsorted, which leaves real work for the name index. The
        // largest product, 2999 * 7919, still fits an int.
        ds.FieldByName("Name").SetAsString(QStringLiteral("Engine %1").arg(r * 7919 % kEngines));
        ds.FieldByName("Country_ID").SetAsInteger(r % 200);
        ds.FieldByName("Importance_ID").SetAsInteger(r % 5);
        ds.FieldByName("EncodeURL").SetAsBoolean(r % 2);
        ds.FieldByName("SubmitCosts").SetAsFloat(r * 0.25);
        ds.FieldByName("RanNextPageStarts").SetAsFloat(1.1);
        ds.FieldByName("SubURLLastUsed").SetAsDateTime(45000.5 + r);
        // Fills Text0, Text3 and so on up to Text39, which is 14 of the 40 text columns; the other
        // 26 are never set.
        for (int i = 0; i < 40; i += 3)
            ds.FieldByName(QStringLiteral("Text%1").arg(i))
                .SetAsString(QStringLiteral("http://www.example%1.com/search?q=$SEARCHTERM&n=%2").arg(r).arg(i));
        ds.Post();
    }
    ds.SaveToFile(path);
}

// Writes one smaller table. A detail table starts with a required Engine_ID that points at its
// master row, a lookup table with an ID that counts itself; the remaining columns are the same for
// both.
void makeTable(const QString &path, int rows, bool detail)
{
    ClientDataSet ds;
    if (detail)
        ds.AddFieldDef("Engine_ID", CdsFieldType::Integer, 0, true);
    else
        ds.AddFieldDef("ID", CdsFieldType::AutoInc);
    ds.AddFieldDef("Other_ID", CdsFieldType::Integer);
    ds.AddFieldDef("Name", CdsFieldType::String, 200, true);
    ds.AddFieldDef("Value", CdsFieldType::String, 100);
    ds.CreateDataSet();
    ds.DisableControls();
    for (int r = 0; r < rows; ++r) {
        ds.Append();
        // Rows 0, 3000, 6000 and 9000 all get Engine_ID 1, so the four rows of an engine lie far
        // apart in the file and have to be brought together by the index on Engine_ID.
        if (detail)
            ds.FieldByName("Engine_ID").SetAsInteger(r % kEngines + 1);
        ds.FieldByName("Other_ID").SetAsInteger(r % 97);
        ds.FieldByName("Name").SetAsString(QStringLiteral("Name %1;Name %1 de;Nom %1;Nombre %1").arg(r));
        ds.FieldByName("Value").SetAsString(QStringLiteral("v%1").arg(r));
        ds.Post();
    }
    ds.SaveToFile(path);
}

// Builds the files on the first call and hands the same folder to later callers. The folder is
// static, so it lasts until the process ends and is then removed. The flag is set last: if a write
// throws, the next call starts the build again.
const QTemporaryDir &database()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        makeEngines(dir.filePath("SearchEngine.cds"));
        for (const QString &n : kDetailNames)
            makeTable(dir.filePath(n + ".cds"), kDetailRows, true);
        for (const QString &n : kSmallNames)
            makeTable(dir.filePath(n + ".cds"), 250, false);
        made = true;
    }
    return dir;
}

// Open all sixteen tables, link the details and walk every engine with its
// details, as start-up does when it fills the engine templates.
void BM_OpenEngineDatabase(benchmark::State &state)
{
    // Called before the timed loop so that generating the files doesn't count as opening them.
    const QTemporaryDir &dir = database();
    for (auto _ : state) {
        ClientDataSet engines;
        engines.LoadFromFile(dir.filePath("SearchEngine.cds"));
        engines.AddIndex("Name (Asc)", "Name", vx::CdsIndexOption::CaseInsensitive);
        engines.SetIndexName("Name (Asc)");
        // Declared after engines and so destroyed before it: the detail tables go while the master
        // they are linked to still exists.
        std::vector<std::unique_ptr<ClientDataSet>> others;
        for (const QString &n : kDetailNames) {
            others.push_back(std::make_unique<ClientDataSet>());
            others.back()->LoadFromFile(dir.filePath(n + ".cds"));
            // Orders the detail rows by the column that the next line ties to the master's ID.
            others.back()->SetIndexFieldNames("Engine_ID");
            others.back()->SetMasterSource(&engines, "ID", "Engine_ID");
        }
        for (const QString &n : kSmallNames) {
            others.push_back(std::make_unique<ClientDataSet>());
            others.back()->LoadFromFile(dir.filePath(n + ".cds"));
        }
        qint64 sum = 0;
        // Walks in name order through the index set above. All five details are linked, but only
        // the first, AcceptedCategories, is asked for its count; the sum gives the reads a result
        // that the compiler has to keep.
        for (engines.First(); !engines.Eof(); engines.Next())
            sum += engines.FieldByName("Name").AsString().size() + others[0]->RecordCount();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_OpenEngineDatabase)->Unit(benchmark::kMillisecond);

void BM_SaveSearchEngineTable(benchmark::State &state)
{
    const QTemporaryDir &dir = database();
    ClientDataSet engines;
    // Loaded once outside the loop, so the figure covers saving alone. The copy goes to its own
    // name and is overwritten each time, leaving SearchEngine.cds as the other benchmark expects
    // it.
    engines.LoadFromFile(dir.filePath("SearchEngine.cds"));
    for (auto _ : state)
        engines.SaveToFile(dir.filePath("copy.cds"));
}
BENCHMARK(BM_SaveSearchEngineTable)->Unit(benchmark::kMillisecond);

// Ranking data grows row by row under an active index, and old rows go one by one.
void BM_AppendThenDeleteIndexed(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        ClientDataSet ds;
        ds.AddFieldDef("QDATE", CdsFieldType::Integer);
        ds.AddFieldDef("POS", CdsFieldType::Integer);
        ds.AddFieldDef("KEYWORD", CdsFieldType::String, 200);
        ds.AddFieldDef("ENGINE", CdsFieldType::String, 100);
        ds.CreateDataSet();
        // The index is active before the first row exists, so the cost of keeping it up to date
        // falls within the measured appends.
        ds.AddIndex("byKeyword", "KEYWORD;QDATE", vx::CdsIndexOption::CaseInsensitive);
        ds.SetIndexName("byKeyword");
        for (int r = 0; r < rows; ++r) {
            ds.Append();
            // Keywords repeat every 500 rows and dates every 365, so rows 0 and 500 share "keyword
            // 0" but have dates 45000 and 45135. The pair first repeats after 36500 rows, beyond
            // the largest run, so no two rows have the same index key.
            ds.FieldByName("QDATE").SetAsInteger(45000 + r % 365);
            ds.FieldByName("POS").SetAsInteger(r % 100);
            ds.FieldByName("KEYWORD").SetAsString(QStringLiteral("keyword %1").arg(r % 500));
            ds.FieldByName("ENGINE").SetAsString(QStringLiteral("Google"));
            ds.Post();
        }
        // The loop has no step of its own: it ends because each Delete takes away one row.
        // Starting from First, rows go in index order and not in the order they were appended.
        for (ds.First(); !ds.IsEmpty();)
            ds.Delete();
    }
    // One item is a row both appended and deleted, which makes the rates of the two sizes
    // comparable.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_AppendThenDeleteIndexed)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
