#pragma once
// What the check tests share: a run whose checks work on a project of their
// own (no start, no home-page load), with the tree of the project's analysis
// and a host that also records how the sub-item rows change.
#include "base/analysis/RunTestSupport.h"

#include "analysis/ztChecksCommon.h"

#include <QHash>
#include <QList>

namespace vx::test {

class SubNodeHost : public RecordingHost
{
public:
    void BeginSubNodes(TAnalysisNode *ANode, int AFirst, int ALast, bool AInsert) override
    {
        ASSERT_FALSE(open) << "nested row change";
        open = true;
        changes << Change{ANode, AFirst, ALast, AInsert, int(ANode->Children.size())};
    }
    void EndSubNodes(bool AInsert) override
    {
        ASSERT_TRUE(open);
        EXPECT_EQ(AInsert, changes.last().insert);
        open = false;
    }

    struct Change
    {
        TAnalysisNode *node;
        int first, last;
        bool insert;
        int rowsBefore;
    };
    QList<Change> changes;
    bool open = false;
};

// A browser that shows a page per address (the default page for others)
// and remembers what it was asked to load.
class MapFetcher : public TPageFetcher
{
public:
    void LoadPage(const QString &AURL, int, const TWaitStep &AWaitStep) override
    {
        AWaitStep();
        loaded << AURL;
        if (failing.contains(AURL))
            throw vx::Error(QStringLiteral("Timeout"));
        location = AURL;
    }
    QString GetBrowserSource(const TWaitStep &) override { return pages.value(location, defaultPage); }
    QString LocationURL() const override { return location; }
    bool IsHTMLDocument() const override { return true; }
    bool Busy() const override { return false; }
    void Stop() override {}
    QImage PageImage(int AWidth, int AHeight, const TWaitStep &) override
    {
        if (!drawPages)
            return {};
        QImage image(AWidth, AHeight, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        return image;
    }

    QHash<QString, QString> pages;
    bool drawPages = false;
    QString defaultPage;
    QStringList failing;
    QStringList loaded;
    QString location;
};

class ChecksFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project.URL = QStringLiteral("http://site.test/");
        run.Tree = &tree;
        run.Fetcher = &fetcher;
        run.SetProject(&project);
        tree.Build(project.AnalysisItem(), {&project, false, nullptr});
    }

    TsviValueItem *item(int AID) const { return project.AnalysisItem()->FindItem(AID); }
    TAnalysisNode *node(int AID) const { return tree.FindNode(item(AID)); }
    // Runs the check of AID through the dispatcher, as the run does.
    void analyze(int AID) { run.AnalyzeItem(node(AID), item(AID)); }

    TestSite site;
    TZTProject &project = site.project;
    TAnalysisTree tree;
    FakeFetcher fetcher;
    SubNodeHost host;
    TAnalysisRun run{&host};
};

} // namespace vx::test
