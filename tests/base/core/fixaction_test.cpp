/*
 * Runs a table of codes through vx::fixToolOf and compares the tool each one opens. Codes without
 * a tool, such as 10, 12 and 15, the values past the last mapped one (23, 255) and the negative -1
 * must all give FixTool::None.
 */
#include "core/ztProjectTypes.h"

#include <gtest/gtest.h>

using vx::FixTool;

TEST(FixAction, EveryCodeOpensItsTool)
{
    const struct { int code; FixTool tool; } cases[] = {
        {faNone, FixTool::None},
        {1, FixTool::HomePageEditor}, {2, FixTool::HomePageEditor}, {3, FixTool::HomePageEditor},
        {4, FixTool::HomePageEditor}, {5, FixTool::HomePageEditor},
        {6, FixTool::SitemapGenerator}, {7, FixTool::RobotsEditor},
        {8, FixTool::SubmissionRecommended}, {9, FixTool::PageEditor},
        {10, FixTool::None}, {12, FixTool::None}, {15, FixTool::None},
        {16, FixTool::PageEditor}, {17, FixTool::OpenURL}, {18, FixTool::SubmitEngine},
        {19, FixTool::PageEditor}, {20, FixTool::PageEditor},
        {21, FixTool::HomePageEditor}, {22, FixTool::HomePageEditor},
        {23, FixTool::None}, {255, FixTool::None}, {-1, FixTool::None},
    };
    // A failed row does not stop the loop, so the message names its code.
    for (const auto &c : cases)
        EXPECT_EQ(vx::fixToolOf(c.code), c.tool) << "code " << c.code;
}
