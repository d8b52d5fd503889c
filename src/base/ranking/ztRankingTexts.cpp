#include "ranking/ztRankingTexts.h"

#include "core/ztLocalization.h"

TsiLang &RankingTexts()
{
    return FormKeyTable(QStringLiteral("frmRanking"));
}

QString RankingText(const QString &key)
{
    return FormKeyText(QStringLiteral("frmRanking"), key);
}
