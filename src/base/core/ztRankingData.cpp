#include "core/ztRankingData.h"

#include "core/CdsSqliteStore.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

QString TRankingData::FileName(const QString &AAnalysisFolder)
{
    QString folder = AAnalysisFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("ranking.cds");
}

void TRankingData::DefineFields(vx::ClientDataSet &ADataSet)
{
    using vx::CdsFieldType;
    ADataSet.ClearFieldDefs();
    ADataSet.AddFieldDef(QStringLiteral("QDATE"), CdsFieldType::Integer);
    ADataSet.AddFieldDef(QStringLiteral("POS"), CdsFieldType::Integer);
    ADataSet.AddFieldDef(QStringLiteral("URL"), CdsFieldType::String, 100);
    ADataSet.AddFieldDef(QStringLiteral("DOMAIN"), CdsFieldType::String, 100);
    ADataSet.AddFieldDef(QStringLiteral("KEYWORD"), CdsFieldType::String, 200);
    ADataSet.AddFieldDef(QStringLiteral("ENGINE"), CdsFieldType::String, 100);
}

TRankingData::TRankingData() = default;

void TRankingData::Begin(const QString &AFileName)
{
    m_dataSet.Close();
    m_fileName = AFileName;
    m_unreadable = false;
    m_lastError.clear();
    m_dataSet.SetStore(std::make_unique<vx::CdsSqliteStore>(AFileName));
    if (QFileInfo::exists(AFileName)) {
        try {
            m_dataSet.Open();
            return;
        } catch (const vx::Error &e) {
            // Kept as it is: a history that cannot be read now may still be
            // repaired or read by a later version.
            m_unreadable = true;
            m_lastError = e.message();
            m_dataSet.SetStore(nullptr);
        }
    }
    DefineFields(m_dataSet);
    m_dataSet.CreateDataSet();
}

bool TRankingData::Update(int APosition, const QString &AURL, const QString &ADomain, const QString &AEngine,
                          const QString &AKeyword)
{
    const qint64 today = qint64(std::floor(vx::Today()));
    return upsert(QStringLiteral("QDATE;KEYWORD;ENGINE"), {today, AKeyword, AEngine}, APosition, AURL, ADomain,
                  AEngine, AKeyword);
}

bool TRankingData::UpdateURL(int APosition, const QString &AURL, const QString &ADomain, const QString &AEngine,
                             const QString &AKeyword)
{
    const qint64 today = qint64(std::floor(vx::Today()));
    return upsert(QStringLiteral("QDATE;KEYWORD;ENGINE;URL"), {today, AKeyword, AEngine, AURL}, APosition, AURL,
                  ADomain, AEngine, AKeyword);
}

bool TRankingData::upsert(const QString &AKeyFields, const QVariantList &AKeys, int APosition,
                          const QString &AURL, const QString &ADomain, const QString &AEngine,
                          const QString &AKeyword)
{
    try {
        if (!m_dataSet.Active())
            throw vx::Error(QStringLiteral("The ranking data is not open."));
        if (m_dataSet.Locate(AKeyFields, AKeys, vx::CdsLocateOption::CaseInsensitive)) {
            m_dataSet.Edit();
        } else {
            m_dataSet.Append();
            m_dataSet.FieldByName(QStringLiteral("QDATE")).SetAsInteger(AKeys.first().toLongLong());
        }
        m_dataSet.FieldByName(QStringLiteral("POS")).SetAsInteger(APosition);
        m_dataSet.FieldByName(QStringLiteral("URL")).SetAsString(AURL);
        m_dataSet.FieldByName(QStringLiteral("KEYWORD")).SetAsString(AKeyword);
        m_dataSet.FieldByName(QStringLiteral("ENGINE")).SetAsString(AEngine);
        m_dataSet.FieldByName(QStringLiteral("DOMAIN")).SetAsString(ADomain);
        m_dataSet.Post();
        return true;
    } catch (const vx::Error &e) {
        m_dataSet.Cancel();
        m_lastError = e.message();
        return false;
    }
}

bool TRankingData::End()
{
    if (!m_dataSet.Active())
        return !m_unreadable;
    bool ok = !m_unreadable;
    if (ok) {
        try {
            QDir().mkpath(QFileInfo(m_fileName).absolutePath());
            m_dataSet.Save();
        } catch (const vx::Error &e) {
            m_lastError = e.message();
            ok = false;
        }
    }
    m_dataSet.Close();
    return ok;
}
