/*
 * Maps a navigation pair to a view through an ordered table in which the first matching row wins.
 * GetView finds the row and lets its creator make or return the view, or falls back to a
 * placeholder kept per row, and records what it hands out. PageOf uses the same lookup, so view
 * and page come from one row. FreeViews drops that record and the creators' globals, after which
 * GetView can build views again.
 */
#include "shell/ztViewFactory.h"

#include "analysis/ztAnalysis.h"
#include "analysis/ztGeneralReport.h"
#include "analysis/ztOptimization.h"
#include "offpage/ztBackLinks.h"
#include "offpage/ztRating.h"
#include "offpage/ztSocialBookmarks.h"
#include "pagetools/ztAnalyzer2.h"
#include "pagetools/ztDuplicateFinder.h"
#include "pagetools/ztMetaTagGenerator.h"
#include "pagetools/ztWebRobotView.h"
#include "ranking/ztKeywordManager.h"
#include "ranking/ztRanking.h"
#include "shell/ztLists.h"
#include "shell/ztNotAvailableView.h"
#include "shell/ztProjects.h"
#include "sitetools/ztPageRankCalc.h"
#include "sitetools/ztRobotsEditor.h"
#include "sitetools/ztSiteChecker.h"
#include "sitetools/ztSiteMapWnd.h"
#include "sitetools/ztWebsiteScanner.h"
#include "submission/ztSubmission.h"

TViewFactory::TViewFactory()
{
    // Rows without a creator are tools still to come; their feature replaces
    // the empty creator with ViewOf(its global).
    m_rows = {
        {0, {0}, ViewOf(frmProjects)},
        {0, {1}, ViewOf(frmTemplates)},
        {1, {0}, ViewOf(frmAnalysis)},
        {1, {1}, ViewOf(frmOptimization)},
        {1, {2}, ViewOf(frmRating), 2},
        {2, {}, ViewOf(frmAnalyzer2)},
        {3, {}, ViewOf(frmKeywordManager)},
        {4, {}, ViewOf(frmBackLinks)},
        {5, {0, 1}, ViewOf(frmRanking)},
        {6, {0, 1, 7, 8}, ViewOf(frmSiteChecker)},
        {6, {2}, ViewOf(frmWebsiteScanner)},
        {6, {3}, ViewOf(frmWebRobotView)},
        {6, {4}, ViewOf(frmPageRankCalc)},
        {6, {5}, ViewOf(frmSiteMap)},
        {6, {6}, ViewOf(frmRobotsEditor)},
        {6, {9}, ViewOf(frmMetaTagGenerator)},
        {6, {10, 11}, ViewOf(frmSubmission)},
        {6, {12}, ViewOf(frmDuplicateFinder)},
        {6, {13}, ViewOf(frmSocialBookmarks)},
        {7, {}, ViewOf(frmGeneralReport)},
    };
    // One slot per row at the same index: GetView finds a placeholder by row position, so both
    // lists must keep equal length and order.
    m_placeholders.resize(m_rows.size(), nullptr);
}

TViewFactory::~TViewFactory()
{
    FreeViews();
}

const TViewFactory::Row *TViewFactory::rowOf(int AGroup, int AView) const
{
    // An empty Views list matches the whole group, so such a row hides later rows of its group.
    for (const Row &row : m_rows)
        if (row.Group == AGroup && (row.Views.isEmpty() || row.Views.contains(AView)))
            return &row;
    return nullptr;
}

TZTCustomForm *TViewFactory::GetView(int AGroup, int AView)
{
    const Row *row = rowOf(AGroup, AView);
    if (!row)
        return nullptr;
    TZTCustomForm *view = nullptr;
    if (row->Create) {
        view = row->Create.Create();
    } else {
        TZTCustomForm *&placeholder = m_placeholders[row - m_rows.constData()];
        if (!placeholder)
            placeholder = TZTCustomForm::CreateView<TfrmNotAvailable>(AGroup);
        view = placeholder;
    }
    // Several pairs can share one view, so it is recorded once; otherwise FreeViews would free it
    // twice.
    if (view && !m_created.contains(view))
        m_created.append(view);
    return view;
}

int TViewFactory::PageOf(int AGroup, int AView) const
{
    const Row *row = rowOf(AGroup, AView);
    // Pair (1, 2) has FirstView 2 and gives page 0; pair (6, 10) has FirstView 0 and gives page
    // 10.
    return row ? AView - row->FirstView : AView;
}

void TViewFactory::SetCreator(int AGroup, const QList<int> &AViews, TViewCreator ACreator)
{
    // Going first lets this row win over older ones; the null slot keeps the placeholders aligned
    // with the rows.
    m_rows.prepend({AGroup, AViews, std::move(ACreator)});
    m_placeholders.prepend(nullptr);
}

QList<TZTCustomForm *> TViewFactory::CreatedViews() const
{
    return m_created;
}

void TViewFactory::FreeViews()
{
    // The list is copied and all records and globals are cleared before the first view is freed,
    // so code run by the freeing finds no pointer to a dying view through them.
    const QList<TZTCustomForm *> views = m_created;
    m_created.clear();
    std::fill(m_placeholders.begin(), m_placeholders.end(), nullptr);
    for (const Row &row : m_rows)
        if (row.Create.Forget)
            row.Create.Forget();
    for (TZTCustomForm *view : views)
        TZTCustomForm::FreeView(view);
}
