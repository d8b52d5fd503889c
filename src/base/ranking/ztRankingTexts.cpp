#include "ranking/ztRankingTexts.h"

#include "core/ztDataModule.h"
#include "core/ztLocalization.h"
#include "platform/Errors.h"

#include <QCoreApplication>

TsiLang &RankingTexts()
{
    static TsiLang *table = [] {
        auto *t = new TsiLang(QCoreApplication::instance());
        try {
            t->LoadFromFile(QStringLiteral(":/lang/frmRanking.tsv"));
        } catch (const vx::Error &) {
            // Without its table the view shows the keys.
        }
        return t;
    }();
    // The data module may come (or go, in tests) after the table was made.
    if (DM && table->CommonContainer() != DM->siLang) {
        table->SetCommonContainer(DM->siLang);
        table->SetDispatcher(DM->siLangDispatcher1);
    }
    return *table;
}

QString RankingText(const QString &key)
{
    const QString text = RankingTexts().GetText(key);
    return text.isEmpty() ? key : text;
}
