#include "analysis/ztAnalysisSelection.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "core/ztClasses.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QFile>

#include <algorithm>

TAnalysisSelection::TAnalysisSelection() : m_project(std::make_unique<TZTProject>()) {}

TAnalysisSelection::~TAnalysisSelection() = default;

void TAnalysisSelection::Fill(bool ALocalProject, const TSiteAnalysisItem *ADefaults)
{
    m_listed.clear();
    for (const QString &id : ExclusionList())
        m_listed.insert(id.toInt());
    TCatalogueContext context;
    context.Project = m_project.get();
    context.LocalProject = ALocalProject;
    context.Defaults = ADefaults;
    Build(m_project->AnalysisItem(), context);
}

bool TAnalysisSelection::checkedAtStart(const TsviValueItem *ACheck) const
{
    return !m_listed.contains(ACheck->ID);
}

Qt::CheckState TAnalysisSelection::groupStateAtStart(const TAnalysisNode *AGroup) const
{
    return m_listed.contains(AGroup->Item->ID) ? Qt::Unchecked : GroupCheckState(AGroup);
}

QStringList TAnalysisSelection::ExcludedIDs() const
{
    QStringList ids;
    for (const auto &group : m_roots) {
        const bool anyEnabled = std::any_of(group->Children.begin(), group->Children.end(),
                                            [](const auto &c) { return c->Enabled; });
        const bool groupOut = anyEnabled ? group->CheckState == Qt::Unchecked : m_listed.contains(group->Item->ID);
        if (groupOut)
            ids << QString::number(group->Item->ID);
        for (const auto &check : group->Children) {
            const bool out = check->Enabled ? check->CheckState == Qt::Unchecked : m_listed.contains(check->Item->ID);
            if (out)
                ids << QString::number(check->Item->ID);
        }
    }
    return ids;
}

void TAnalysisSelection::ImportIDs(const QStringList &AIDs)
{
    QSet<int> out;
    for (const QString &id : AIDs)
        out.insert(id.toInt());
    for (auto &group : m_roots) {
        for (auto &check : group->Children)
            if (check->Enabled)
                check->CheckState = out.contains(check->Item->ID) ? Qt::Unchecked : Qt::Checked;
        updateGroupState(group.get());
    }
}

void TAnalysisSelection::Apply() const
{
    ExclusionList().SetList(ExcludedIDs());
}

QStringList TAnalysisSelection::ReadIDFile(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open \"%1\": %2").arg(AFileName, file.errorString()));
    QStringList ids;
    int lineNo = 0;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        bool ok = false;
        const int id = line.toInt(&ok);
        if (!ok || id <= 0)
            throw vx::Error(QStringLiteral("\"%1\" is not a selection file: line %2 holds no item number.")
                                .arg(AFileName)
                                .arg(lineNo));
        ids << QString::number(id);
    }
    return ids;
}

void TAnalysisSelection::WriteIDFile(const QString &AFileName, const QStringList &AIDs)
{
    QByteArray data;
    for (const QString &id : AIDs)
        data += id.toUtf8() + "\r\n";
    vx::saveFileSafely(AFileName, [&](QIODevice &out) {
        if (out.write(data) != data.size())
            throw vx::Error(QStringLiteral("Cannot write \"%1\": %2").arg(AFileName, out.errorString()));
    });
}
