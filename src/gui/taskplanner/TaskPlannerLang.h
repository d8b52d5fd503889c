#pragma once
// The texts of the planner's windows. The planner has no data module: its
// own language dispatcher switches every window, and the main window's table
// ("TaskPlanner") serves the dialogs as their common table.
#include <QString>

class QWidget;
class TFormLang;
class TsiLang;
class TsiLangDispatcher;

namespace taskplanner {

TsiLangDispatcher *PlannerLanguage();
// The main window's table with the texts every planner window shares.
TsiLang *PlannerTexts();
// A key of the shared table; `fallback` when it has none.
QString PlannerText(const QString &key, const QString &fallback);
// Sets the planner's language; false (and English) for a language that does
// not exist.
bool SetPlannerLanguage(int language);

// A window's table, switched with the planner's language, with the shared
// table as fallback; applied at once.
TFormLang *AttachPlannerLang(QWidget *form, const QString &tableName);

} // namespace taskplanner
