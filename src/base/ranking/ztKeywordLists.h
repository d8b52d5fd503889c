#pragma once
// Rules of the keyword list dialogs that do not need a window.
#include <QList>
#include <QString>
#include <QStringList>

class TEngineInfo;

// The words of AText: maximal runs of characters none of which is in
// ASeparators (a character above code 255 never separates), each trimmed;
// empty words dropped, duplicates kept, in text order.
QStringList SplitKeywords(const QString &AText, const QString &ASeparators);

// The separators of the clipboard import: AChoice 0 comma, 1 blank, 2 dot,
// 3 the first character of AOther (none when it is empty); with ALineBreak
// the line ends too (CR, and LF, which Linux clipboards use alone).
QString KeywordSeparators(int AChoice, const QString &AOther, bool ALineBreak);

// The engines the keyword details offer: names beginning with "Bing" or
// "Google", or equal to "Yahoo", letter case ignored; in their order.
QList<TEngineInfo *> KeywordServiceEngines(const QList<TEngineInfo *> &AEngines);
