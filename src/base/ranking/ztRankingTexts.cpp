#include "ranking/ztRankingTexts.h"

#include "core/ztDataModule.h"
#include "core/ztLocalization.h"
#include "platform/Errors.h"

#include <QCoreApplication>

namespace {

TsiLang &tableOf(TsiLang *&table, const QString &name)
{
    if (!table) {
        table = new TsiLang(QCoreApplication::instance());
        try {
            table->LoadFromFile(QStringLiteral(":/lang/%1.tsv").arg(name));
        } catch (const vx::Error &) {
            // Without its table the window shows the keys.
        }
    }
    // The data module may come (or go, in tests) after the table was made.
    if (DM && table->CommonContainer() != DM->siLang) {
        table->SetCommonContainer(DM->siLang);
        table->SetDispatcher(DM->siLangDispatcher1);
    }
    return *table;
}

QString textOf(TsiLang &table, const QString &key)
{
    const QString text = table.GetText(key);
    return text.isEmpty() ? key : text;
}

} // namespace

TsiLang &RankingTexts()
{
    static TsiLang *table = nullptr;
    return tableOf(table, QStringLiteral("frmRanking"));
}

QString RankingText(const QString &key)
{
    return textOf(RankingTexts(), key);
}

QString KeywordText(const QString &key)
{
    static TsiLang *table = nullptr;
    return textOf(tableOf(table, QStringLiteral("frmKeywordAnalyzer")), key);
}
