// Opening the shipped engine database: the first start (copying the tables
// into a fresh database folder) and every later start (reading them).
// Runs in a temporary home so the user's own settings and data stay untouched.
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {


void pointHomeAt(const QString &dir)
{
    qputenv("HOME", dir.toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (dir + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (dir + "/.cache").toUtf8());
    ReinitializeGlobals();
}

void BM_FirstStart(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QDir(DataFolder + "DB").removeRecursively();
        state.ResumeTiming();
        TDM dm;
        benchmark::DoNotOptimize(dm.cdSearchEngine->RecordCount());
    }
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond);

void BM_LaterStart(benchmark::State &state)
{
    { TDM warm; }
    for (auto _ : state) {
        TDM dm;
        benchmark::DoNotOptimize(dm.cdSearchEngine->RecordCount());
    }
}
BENCHMARK(BM_LaterStart)->Unit(benchmark::kMillisecond);

void BM_LoadDatabase(benchmark::State &state)
{
    TDM dm;
    for (auto _ : state)
        dm.LoadDatabase();
    state.counters["engines"] = dm.cdSearchEngine->RecordCount();
    state.counters["countries"] = dm.cdCountries->RecordCount();
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    pointHomeAt(home.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
