/*
 * Does two independent jobs on the engine table: writing one user-described engine as a record of
 * its own, and exporting the table's engines as separated text. The report takes its columns from
 * the given table but none of its records, and EngineReportFileName gives a file name for it. The
 * export runs in two steps, EngineExportLines building the lines in memory and SaveEngineExport
 * writing them, so a name lookup that throws touches no file.
 */
#include "ranking/ztEngineReport.h"

#include "core/ClientDataSet.h"
#include "core/CdsTypes.h"
#include "core/ztUtilsExport.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "web/ThisAndThat.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The number the report's record is counted from, so that it never meets an
// ID of the shipped database.
constexpr qint64 kReportAutoInc = 32000;

} // namespace

// The order matters: the extension goes first, while the separators still show which dot belongs
// to the last part, then bad characters become "_", then leading dots are dropped. "a.b/c" keeps
// its dot and gives "a.b_c.xml", "../x.y" gives "_x.xml", and ".." or an empty name gives
// "engine.xml".
QString EngineReportFileName(const QString &AFolder, const QString &AName)
{
    QString base = AName.trimmed();
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator = qMax(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (dot > separator)
        base.truncate(dot);
    for (QChar &c : base)
        if (c < QLatin1Char(' ') || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    base = base.trimmed().left(100);
    if (base.isEmpty())
        base = QStringLiteral("engine");
    return QDir(AFolder).filePath(base + QStringLiteral(".xml"));
}

void WriteEngineReport(const TEngineReport &AReport, const vx::ClientDataSet &AEngineTable, const QString &AFileName)
{
    // Only the field definitions are copied, so the file holds just the one record appended below.
    vx::CdsPacket packet;
    packet.fields = AEngineTable.ToPacket().fields;
    packet.autoIncValue = kReportAutoInc;
    vx::ClientDataSet record;
    record.LoadFromPacket(std::move(packet));
    record.SetAutoIncValue(kReportAutoInc);
    record.AddIndex(QStringLiteral("Name"), QStringLiteral("Name"));
    record.Append();
    const auto text = [&record](const char *AField, const QString &AValue) {
        record.FieldByName(QString::fromLatin1(AField)).SetAsString(AValue);
    };
    const auto number = [&record](const char *AField, qint64 AValue) {
        record.FieldByName(QString::fromLatin1(AField)).SetAsInteger(AValue);
    };
    text("Name", AReport.Name);
    text("URL", AReport.URL);
    number("EngineType_ID", AReport.EngineType_ID);
    number("Country_ID", AReport.Country_ID);
    number("Language_ID", AReport.Language_ID);
    text("Comments", AReport.Comments);
    text("SubURL", AReport.SubURL);
    text("SubManualURL", AReport.SubManualURL);
    text("RanStartURL", AReport.RanStartURL);
    text("RanNextURL", AReport.RanNextURL);
    record.FieldByName(QStringLiteral("EncodeURL")).SetAsBoolean(false);
    number("Importance_ID", 2);
    number("Status_ID", 0);
    // Without a valid SubURL the engine is marked for manual submission.
    record.FieldByName(QStringLiteral("SubManual")).SetAsBoolean(!IsValidURL(AReport.SubURL));
    record.Post();
    record.SaveToFile(AFileName);
}

QStringList EngineExportLines(vx::ClientDataSet &AEngineTable, const TEngineExportFilter &AFilter,
                              const QStringList &ATitles, const std::function<QString(int)> &ACountry,
                              const std::function<QString(int)> &ALanguage)
{
    const auto line = [](const QStringList &AFields) {
        QStringList out;
        for (const QString &f : AFields)
            out << vx::csvExportField(f);
        return out.join(QLatin1Char(';'));
    };
    QStringList lines{line(ATitles)};
    // The walk moves the table's current record and leaves it at the end; a caller that needs its
    // position must restore it.
    for (AEngineTable.First(); !AEngineTable.Eof(); AEngineTable.Next()) {
        const auto field = [&](const char *AName) -> vx::CdsField & {
            return AEngineTable.FieldByName(QString::fromLatin1(AName));
        };
        const bool manual = field("SubManual").AsBoolean();
        if ((AFilter.Submission == TEngineExportFilter::Automatic && manual)
            || (AFilter.Submission == TEngineExportFilter::Manual && !manual))
            continue;
        const QString country = ACountry(field("Country_ID").AsInteger());
        const QString language = ALanguage(field("Language_ID").AsInteger());
        // Names, not IDs, are compared, and an empty set lets nothing through rather than
        // everything.
        if (!AFilter.Countries.contains(country) || !AFilter.Languages.contains(language))
            continue;
        // A null rank gives an empty column, so it stays distinct from 0.
        const vx::CdsField &rank = field("SubMinDay");
        lines << line({field("Name").AsString(), field("URL").AsString(), field("SubManualURL").AsString(), country,
                       language, rank.IsNull() ? QString() : QString::number(rank.AsInteger())});
    }
    return lines;
}

void SaveEngineExport(const QStringList &ALines, const QString &AFileName)
{
    // A failed write has to throw here, as the callback returns nothing that could report it.
    vx::saveFileSafely(AFileName, [&](QIODevice &ADevice) {
        for (const QString &l : ALines)
            if (ADevice.write((l + QStringLiteral("\r\n")).toUtf8()) < 0)
                throw vx::Error(ADevice.errorString());
    });
}
