// A project's ranking history "ranking.cds" as another program or a damaged
// disk left it: any bytes either read or raise vx::Error, without a crash. A
// run that records a position either writes it (it then reads back, once,
// beside what was there) or reports the file unreadable and leaves every byte
// of it as it was.
#include "FuzzSupport.h"

#include "core/ztRankingData.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"

#include <QFile>

#include <cmath>

namespace {

const QString kKeyword = QStringLiteral("seo tools");
const QString kEngine = QStringLiteral("Google");
const QString kURL = QStringLiteral("https://www.example.com/tools");

QByteArray contents(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

std::optional<QList<TRankingData::Record>> readable(const QString &file, QString *error = nullptr)
{
    try {
        return TRankingData::ReadRecords(file, kKeyword, kEngine);
    } catch (const vx::Error &e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

// Records today's position of kURL; whether the file took it.
bool record(const QString &file, int position, QString &error)
{
    TRankingData writer;
    writer.Begin(file);
    writer.Update(position, kURL, QStringLiteral("example.com"), kEngine, kKeyword);
    const bool ok = writer.End();
    error = writer.LastError();
    return ok;
}

// The rows of today for kURL, and whether one of them holds position.
int todaysRows(const QList<TRankingData::Record> &records, int position, bool *found = nullptr)
{
    const int today = int(std::floor(vx::Today()));
    int n = 0;
    for (const TRankingData::Record &r : records)
        if (r.QDate == today && r.URL.compare(kURL, Qt::CaseInsensitive) == 0) {
            ++n;
            if (found && r.Pos == position)
                *found = true;
        }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    const QString file = vx::fuzz::tempFile(input, QStringLiteral("ranking.cds"));
    const auto before = readable(file);

    QString error;
    if (!record(file, 7, error)) {
        FUZZ_CHECK(!error.isEmpty(), file);
        FUZZ_CHECK(contents(file) == input, error);
        return 0;
    }
    const auto after = readable(file, &error);
    FUZZ_CHECK(after.has_value(), error);
    bool found = false;
    const int rows = todaysRows(*after, 7, &found);
    // A row of today that was there already is updated, not doubled.
    FUZZ_CHECK(found && (!before || rows == qMax(1, todaysRows(*before, 7))), QString::number(rows));
    FUZZ_CHECK(record(file, 2, error), error);
    const auto again = readable(file);
    found = false;
    FUZZ_CHECK(again && again->size() == after->size() && todaysRows(*again, 2, &found) == rows && found, error);
    return 0;
}
