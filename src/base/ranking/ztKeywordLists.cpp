/*
 * Splits text into keywords at a chosen set of separator characters and picks engines by their
 * names.
 */
#include "ranking/ztKeywordLists.h"

#include "web/ztRankEngines_v7.h"

// Words are trimmed and empty ones dropped, so "red shoes,, hat" split at "," gives "red shoes"
// and "hat". A character above 255 never separates, even when ASeparators holds it.
QStringList SplitKeywords(const QString &AText, const QString &ASeparators)
{
    QStringList words;
    QString word;
    const auto flush = [&] {
        const QString w = word.trimmed();
        if (!w.isEmpty())
            words << w;
        word.clear();
    };
    for (const QChar c : AText) {
        if (c.unicode() <= 255 && ASeparators.contains(c))
            flush();
        else
            word += c;
    }
    flush();
    return words;
}

QString KeywordSeparators(int AChoice, const QString &AOther, bool ALineBreak)
{
    QString set;
    switch (AChoice) {
    case 0: set = QStringLiteral(","); break;
    case 1: set = QStringLiteral(" "); break;
    case 2: set = QStringLiteral("."); break;
    // Only the first character of AOther counts: ";|" with line breaks gives ";", CR and LF. With
    // neither, the set is empty and SplitKeywords keeps the text as one keyword.
    default:
        if (!AOther.isEmpty())
            set = AOther.left(1);
        break;
    }
    if (ALineBreak)
        set += QStringLiteral("\r\n");
    return set;
}

QList<TEngineInfo *> KeywordServiceEngines(const QList<TEngineInfo *> &AEngines)
{
    QList<TEngineInfo *> out;
    // The result shares its pointers with AEngines. "Yahoo" must match whole, the other two only
    // at the start.
    for (TEngineInfo *e : AEngines)
        if (e->Text.startsWith(QLatin1String("Bing"), Qt::CaseInsensitive)
            || e->Text.startsWith(QLatin1String("Google"), Qt::CaseInsensitive)
            || e->Text.compare(QLatin1String("Yahoo"), Qt::CaseInsensitive) == 0)
            out << e;
    return out;
}
