/*
 * Maps the stored fix codes to the tools that open for them, with codes of the same tool sharing
 * one return.
 */
#include "core/ztProjectTypes.h"

namespace vx {

FixTool fixToolOf(int fixAction)
{
    switch (fixAction) {
    case faPreview:
    case faHeadings:
    case faLinks:
    case faImages:
    case faHeadTags:
    case faScripts:
    case faStylesheets:
        return FixTool::HomePageEditor;
    case faValidator:
    case faBrokenLinks:
    case faPageCheck:
    case faLoadTime:
        return FixTool::PageEditor;
    case faSiteMap:
        return FixTool::SitemapGenerator;
    case faRobotsTxt:
        return FixTool::RobotsEditor;
    case faSubmission:
        return FixTool::SubmissionRecommended;
    case faOpenURL:
        return FixTool::OpenURL;
    case faSubmitEngine:
        return FixTool::SubmitEngine;
    // The parameter is a plain int, so a negative number or a code this table does not know also
    // ends here.
    default:
        return FixTool::None;
    }
}

} // namespace vx
