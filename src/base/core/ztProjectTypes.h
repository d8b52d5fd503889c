#pragma once
// Project-wide small types.

// The tool that repairs what an analysis check found. Items store the code as a
// plain integer (FixAction), so the numbers are part of the project files; the
// HTML editor takes the same code as its working mode.
enum TFixAction : int {
    faNone = 0,
    faPreview = 1,
    faHeadings = 2,
    faLinks = 3,
    faImages = 4,
    faHeadTags = 5,
    faSiteMap = 6,
    faRobotsTxt = 7,
    faSubmission = 8,
    faValidator = 9,
    // 10 to 15 are unused and open nothing.
    faBrokenLinks = 16,
    faOpenURL = 17,
    faSubmitEngine = 18,
    faPageCheck = 19,
    faLoadTime = 20,
    faScripts = 21,
    faStylesheets = 22,
};

namespace vx {

// What "Fix the problem" opens for a code.
enum class FixTool {
    None,                  // nothing (0, 10 to 15, above 22)
    HomePageEditor,        // HTML editor on the home page, the code as its mode
    PageEditor,            // HTML editor on the item's page, the code as its mode
    SitemapGenerator,
    RobotsEditor,          // on the site's robots.txt
    SubmissionRecommended, // automatic submission with the recommended engines
    OpenURL,               // the item's ExtraData address in the web browser
    SubmitEngine,          // submission to the item's one engine
};

FixTool fixToolOf(int fixAction);

} // namespace vx
