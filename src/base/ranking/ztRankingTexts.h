#pragma once
// The texts of the ranking view, its run and its reports: the view's key
// table ("frmRanking") with the data module's common table as fallback, in
// the active language. The keyword research windows have their own table
// ("frmKeywordAnalyzer") on the same terms.
#include <QString>

class TsiLang;

TsiLang &RankingTexts();
// The key's text; the key itself when no table has it, so that a missing
// text shows up instead of an empty cell.
QString RankingText(const QString &key);
// As RankingText, from the keyword research table.
QString KeywordText(const QString &key);
