#include "core/ztReportShared.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztLocalization.h"
#include "core/ztProjectLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

TsiLang &WindowTexts(const QString &tableName)
{
    static QHash<QString, TsiLang *> tables;
    TsiLang *&table = tables[tableName];
    if (!table) {
        table = new TsiLang(QCoreApplication::instance());
        const QString file = QStringLiteral(":/lang/%1.tsv").arg(tableName);
        if (QFile::exists(file))
            table->LoadFromFile(file);
    }
    // The data module may come (or go, in tests) after the table was made.
    TsiLang *common = DM ? DM->siLang : nullptr;
    if (table->CommonContainer() != common) {
        table->SetCommonContainer(common);
        table->SetDispatcher(DM ? DM->siLangDispatcher1 : nullptr);
    }
    return *table;
}

QString WindowText(const QString &tableName, const QString &key)
{
    const QString text = WindowTexts(tableName).GetText(key);
    if (!text.isEmpty())
        return text;
    const QString common = vx::DMText(key);
    return common.isEmpty() ? key : common;
}

QString GroupIndexToCategory(int AIndex)
{
    if (AIndex < 1 || AIndex > 5)
        return {};
    return WindowText(QStringLiteral("frmAnalysis"), QStringLiteral("IDS_%1").arg(391 + AIndex));
}

void LoadTop10Items(TZTProject *project)
{
    if (!project)
        return;
    TTop10Items *pages = project->Top10Items();
    if (pages->Count() < 2)
        return;
    const QDir analysis(GetProjectFolder(project) + QStringLiteral("Analysis"));
    for (int i = 1; i < pages->Count(); ++i) {
        TTop10Item *page = pages->Items(i);
        if (page->Loaded())
            continue;
        const QString file = analysis.filePath(QStringLiteral("top_%1.html").arg(i));
        if (QFileInfo::exists(file))
            page->LoadFromFile(file); // a page it cannot read stays not loaded
    }
}

QDateTime ReportNumberToDateTime(qint64 ANumber)
{
    const QDate date = QDate(1899, 12, 30).addDays(ANumber / 1440);
    const QTime time = QTime(0, 0).addSecs(int(ANumber % 1440) * 60);
    return QDateTime(date, time);
}

QList<TReportHistoryEntry> LoadReportHistory(const QString &AReportsFolder, const QString &APrefix)
{
    QList<TReportHistoryEntry> out;
    const QDir dir(AReportsFolder);
    const QString pattern = QRegularExpression::anchoredPattern(QStringLiteral("%1(.*)\\.html").arg(QRegularExpression::escape(APrefix)));
    const QRegularExpression name(pattern, QRegularExpression::CaseInsensitiveOption);
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files)) {
        const QRegularExpressionMatch m = name.match(file.fileName());
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const qint64 n = m.captured(1).toLongLong(&ok);
        if (!ok || n <= 0)
            continue;
        out.append({n, file.absoluteFilePath(), ReportNumberToDateTime(n).toString(DateTimeFormat)});
    }
    std::sort(out.begin(), out.end(), [](const TReportHistoryEntry &a, const TReportHistoryEntry &b) {
        return a.Number < b.Number;
    });
    return out;
}
