#pragma once
// What every report takes from the data module: the style sheet, logo, header
// and footer of the current report template, the files a report refers to
// (written beside it), the PDF export; the checks of a URL the user typed; and
// the submission status of the website analysis.
#include "core/ztClasses.h"
#include "core/ztPdfOptions.h"

#include <optional>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class TReportTemplateItem;

namespace vx {
class ClientDataSet;
}

namespace vx {

// What these operations need from the windowed program; the gui installs
// them at start-up. Without them a question is answered No, a warning goes to
// the log and a document is opened with the desktop's default program.
struct DMUserPrompts
{
    // A Yes/No question; true for Yes.
    static std::function<bool(const QString &text)> Confirm;
    // A warning box captioned with the application title.
    static std::function<void(const QString &text)> Warning;
    // Opens a finished file with its default program; false when it could not.
    static std::function<bool(const QString &fileName)> OpenDocument;
};

// A text of the common message table in the current language.
QString DMText(const QString &key);

} // namespace vx

// ---- Report resources ----------------------------------------------------

// The pictures and style sheets every report may refer to, in the order they
// are written beside a report (under their names in lower case).
extern const QStringList ReportResourceNames;
// The default logo's resource; written as "def_logo.jpg".
inline const QString DefaultLogoResource = QStringLiteral("DEF_LOGO_VANTRIX.JPG");
inline const QString DefaultLogoFileName = QStringLiteral("def_logo.jpg");
// The resource's path in the program (":/html/" + name).
QString ReportResourcePath(const QString &AName);

// The item of ReportTemplates named by the open project's ReportTemplate;
// nullptr without a project, a name or such an item.
TReportTemplateItem *CurrentReportTemplate();

// File name of the report style sheet: the custom sheet's name without folder,
// else "template_red.css", "template_silver.css" or "template_blue.css" (also
// without a template).
QString GetCSSString(const TReportTemplateItem *ATemplate);
// The logo's file name without folder; "def_logo.jpg" without one.
QString GetLogoFileName(const TReportTemplateItem *ATemplate);
// "<img src="..." />" with that name.
QString GetLogoString(const TReportTemplateItem *ATemplate);
// The template's header (footer) text, else ADefault. The texts are HTML of
// the user's own making and go into the report as written.
QString GetHeaderString(const TReportTemplateItem *ATemplate, const QString &ADefault);
QString GetFooterString(const TReportTemplateItem *ATemplate, const QString &ADefault);
// The link element of an HTML sitemap's style sheet ACSSFile, copied into
// ATempFolder beside the sitemap; empty when ACSSFile is empty or missing.
// vx::Error when the copy cannot be written.
QString GetSiteMapCSS(const QString &ACSSFile, const QString &ATempFolder);

// Writes into ADirectory (created with its parents) the default logo, every
// report resource and, from ATemplate, its logo and custom style sheet with
// the pictures the sheet names in "url(...)". Those are looked up only inside
// the sheet's own folder: a name that leaves it (absolute, "..", a link
// pointing out) is skipped, as is a missing file. Existing files are
// replaced. vx::Error when a file cannot be read or written.
void PrepareReportFiles(const QString &ADirectory, const TReportTemplateItem *ATemplate);

// Fills AResName, a report body in the shared frame, into AFileName: the
// current report template's style sheet, logo, header and footer, ATitle,
// and the body tag AContentTag ("RANKINGCONTENT", ...) answered by ABody.
// vx::Error when it cannot be written.
void GenerateFramedReport(const QString &AResName, const QString &AFileName, const QString &ATitle,
                          const QByteArray &AContentTag, const std::function<QString()> &ABody);
// The same with the report's own placeholders answered by ATag (the upper
// case name; no value: the frame's answer, else nothing).
void GenerateFramedReport(const QString &AResName, const QString &AFileName, const QString &ATitle,
                          const std::function<std::optional<QString>(const QByteArray &)> &ATag);

// Converts the report AInputFile into the PDF AOutputFile and opens it. Every
// failure is shown as a warning through AWarn (a window's own warning; without
// one DMUserPrompts::Warning); nothing is raised. A PDF that cannot be
// written leaves an earlier file of that name as it was. Returns whether the
// PDF was written.
bool HTML2PDF(const QString &AInputFile, const QString &AOutputFile, const TPdfOptions &AOptions = {},
              const std::function<void(const QString &)> &AWarn = {});

// ---- URLs the user typed -----------------------------------------------------

// Completes URL (adds "http://" when it has no scheme) and canonicalises it;
// with CheckOnline requests it. When it is invalid or does not answer the
// user is asked whether to go on with it. True: URL holds the completed form.
// False: URL is left as typed.
bool ValidateURL(QString &URL, bool CheckOnline);
// Completes URL ("file://" for an existing local file, else "http://") and
// checks that it answers (a file address: that the file exists). Form, when
// given, is disabled meanwhile. True: URL holds the completed form.
bool CheckURLReachable(QObject *Form, QString &URL);
// For features that need a web address: a "file://" project URL gets a
// warning and ends the calling operation (vx::SilentAbort).
void CheckLocalURL(const QString &AURL);

// ---- Submission status ---------------------------------------------------------

// Value, status, texts and run state of an analysis sub-item from one engine's
// submission record (nothing when either is null).
void SetEngineIndexStatusItem(TsviValueItem *Item, const TEngineSubmissionItem *Engine);
// The submission item of the analysis from its engine sub-items.
void UpdateSubmissionStatus(TsviValueItem *AItem);

// Brings the project's submission records in line with the search-engine
// table engines (its current row order; the accepted-language and
// accepted-country tables follow it as details): one record per engine with
// its data, restrictions and recommendation; records of engines no longer in
// the table are removed. Loaded is set also when a step fails.
// Names are the variants of g_Language.
struct TEngineTables
{
    vx::ClientDataSet *Engines = nullptr;
    vx::ClientDataSet *AcceptedLanguages = nullptr;
    vx::ClientDataSet *AcceptedCountries = nullptr;
    vx::ClientDataSet *Languages = nullptr;
    vx::ClientDataSet *Countries = nullptr;
    vx::ClientDataSet *DBStatus = nullptr;
};
void LoadEnginesToSubmission(const TEngineTables &ATables, const TZTProject *AProject,
                             TEngineSubmissionItems *ASubmissionItems);

// ---- As the data module offers them ----------------------------------------------

class TDM;

// The report, URL and submission operations as methods of the data module,
// over the current report template and the module's tables. TDM derives
// from this.
class TDMReports
{
public:
    QString GetCSSString() const { return ::GetCSSString(CurrentReportTemplate()); }
    QString GetLogoFileName() const { return ::GetLogoFileName(CurrentReportTemplate()); }
    QString GetLogoString() const { return ::GetLogoString(CurrentReportTemplate()); }
    QString GetHeaderString() const;
    QString GetFooterString() const;
    // The status picture of an optimisation status; owned by the module.
    const QImage &GetPNGStatus(TOptimizationStatus AStatus) const;
    // ASiteMapCSSFile: the HTML sitemap generator's style-sheet setting.
    QString GetSiteMapCSS(const QString &ASiteMapCSSFile) const;
    void PrepareReportFiles(const QString &ADirectory) const
    {
        ::PrepareReportFiles(ADirectory, CurrentReportTemplate());
    }
    bool HTML2PDF(const QString &AInputFile, const QString &AOutputFile, const TPdfOptions &AOptions = {},
                  const std::function<void(const QString &)> &AWarn = {}) const
    {
        return ::HTML2PDF(AInputFile, AOutputFile, AOptions, AWarn);
    }
    void CheckLocalURL(const QString &AURL) const { ::CheckLocalURL(AURL); }
    void UpdateSubmissionStatus(TsviValueItem *AItem) const { ::UpdateSubmissionStatus(AItem); }
    void LoadEnginesToSubmission(const TZTProject *AProject,
                                 TEngineSubmissionItems *ASubmissionItems) const;

private:
    const TDM &dm() const;
};
