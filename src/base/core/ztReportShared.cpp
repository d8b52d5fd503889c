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

QString GroupIndexToCategory(int AIndex)
{
    if (AIndex < 1 || AIndex > 5)
        return {};
    return FormKeyText(QStringLiteral("frmAnalysis"), QStringLiteral("IDS_%1").arg(391 + AIndex));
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
