/*
 * Gives the planner's windows one language switch and one shared text table, both made on first
 * use and then kept.
 */
#include "taskplanner/TaskPlannerLang.h"

#include "core/ztFormLang.h"
#include "core/ztLocalization.h"
#include "platform/Errors.h"

#include <QCoreApplication>

namespace taskplanner {

TsiLangDispatcher *PlannerLanguage()
{
    // The application object must exist at the first call, as it is read only then.
    static TsiLangDispatcher *dispatcher = new TsiLangDispatcher(QCoreApplication::instance());
    return dispatcher;
}

TsiLang *PlannerTexts()
{
    static TsiLang *texts = [] {
        auto *t = new TsiLang(QCoreApplication::instance());
        t->LoadFromFile(QStringLiteral(":/lang/TaskPlanner.tsv"));
        t->SetDispatcher(PlannerLanguage());
        return t;
    }();
    return texts;
}

QString PlannerText(const QString &key, const QString &fallback)
{
    const QString text = PlannerTexts()->GetText(key);
    // An empty translation counts as a missing one.
    return text.isEmpty() ? fallback : text;
}

bool SetPlannerLanguage(int language)
{
    try {
        PlannerLanguage()->SetActiveLanguage(language);
        return true;
    } catch (const vx::Error &) {
        PlannerLanguage()->SetActiveLanguage(1);
        return false;
    }
}

TFormLang *AttachPlannerLang(QWidget *form, const QString &tableName)
{
    auto *lang = new TFormLang(form, tableName);
    lang->SetCommonContainer(PlannerTexts());
    lang->SetDispatcher(PlannerLanguage());
    // Comes last, so that the shared table and the dispatcher are in place when the texts are
    // applied.
    lang->Apply();
    return lang;
}

} // namespace taskplanner
