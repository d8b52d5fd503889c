#pragma once
// The selection of the default-settings dialog: which groups and checks take
// part in the analysis of every project, that is, the exclusion list. Built on
// a fresh analysis of a project of its own; import and export as text files
// of item IDs, one a line.
#include "analysis/ztAnalysisTree.h"

#include <QSet>
#include <QStringList>

#include <memory>

class TZTProject;

class TAnalysisSelection : public TAnalysisTree
{
public:
    TAnalysisSelection();
    ~TAnalysisSelection() override;

    // Every group and check with a box: a check offered for the site (not
    // disabled by the local-disk rule) is checked unless the list names it;
    // a group is unchecked when the list names it or none of its checks is
    // checked. All from the exclusion list as it is now.
    void Fill(bool ALocalProject, const TSiteAnalysisItem *ADefaults);

    // The IDs the exclusion list holds after OK, in tree order: each group
    // whose box is unchecked (not mixed), then each unchecked check of it. A
    // disabled check, and a group whose checks are all disabled, stay as the
    // list had them: a site on the local disk cannot decide for the others.
    QStringList ExcludedIDs() const;
    // Checks every check whose ID is not in AIDs and unchecks the others
    // (disabled ones stay); the groups follow.
    void ImportIDs(const QStringList &AIDs);
    // Replaces the exclusion list by ExcludedIDs.
    void Apply() const;

    // One trimmed ID a line, empty lines skipped; vx::Error when the file
    // cannot be read or holds a line that is no item ID.
    static QStringList ReadIDFile(const QString &AFileName);
    // vx::Error when the file cannot be written.
    static void WriteIDFile(const QString &AFileName, const QStringList &AIDs);

protected:
    bool showsGroup(const TsviValueItem *) const override { return true; }
    bool showsCheck(const TsviValueItem *) const override { return true; }
    bool checkedAtStart(const TsviValueItem *ACheck) const override;
    Qt::CheckState groupStateAtStart(const TAnalysisNode *AGroup) const override;
    bool showsSubItems() const override { return false; }

private:
    std::unique_ptr<TZTProject> m_project;
    QSet<int> m_listed; // the list when the tree was filled
};
