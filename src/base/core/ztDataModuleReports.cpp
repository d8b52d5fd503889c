/*
 * Prepares the surroundings of an HTML report and tracks how far engines have been submitted to.
 * GenerateFramedReport and PrepareReportFiles both start from the current report template: one
 * writes file names into the page, the other puts files of those names into a folder, so the two
 * must agree on naming. The URL checks share one completion step and differ in how they treat
 * failure. LoadEnginesToSubmission fills the records which UpdateSubmissionStatus later turns into
 * values and texts. TDMReports only forwards to the free functions with the module's own tables,
 * while DMUserPrompts and DMText keep the rest usable without a window or a data module.
 */
#include "core/ztDataModuleReports.h"

#include "core/ClientDataSet.h"
#include "core/ztDataModule.h"
#include "core/rprtr.h"
#include "core/ztDataModuleLookups.h"
#include "core/ztGlobals.h"
#include "core/ztPDFWriter.h"
#include "core/ztTemplates.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"

#include <optional>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <QtGlobal>

#include <cmath>

namespace vx {

std::function<bool(const QString &)> DMUserPrompts::Confirm;
std::function<void(const QString &)> DMUserPrompts::Warning;
std::function<bool(const QString &)> DMUserPrompts::OpenDocument;

namespace {

bool confirm(const QString &text)
{
    return DMUserPrompts::Confirm ? DMUserPrompts::Confirm(text) : false;
}

void warn(const QString &text)
{
    // The text is passed as an argument to "%s", not as the format itself, so a percent sign in a
    // file name or message is printed as it stands.
    if (DMUserPrompts::Warning)
        DMUserPrompts::Warning(text);
    else
        qWarning("%s", qPrintable(text));
}

bool openDocument(const QString &fileName)
{
    if (DMUserPrompts::OpenDocument)
        return DMUserPrompts::OpenDocument(fileName);
    // fromLocalFile builds a proper file address. Passing the bare path to QUrl would take a drive
    // letter such as "C:" for a scheme.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

// The hourglass while a check runs; restored however the check ends.
class BusyCursor
{
public:
    // Override cursors form a stack in Qt, so each set needs exactly one restore. Whether this
    // object set one is remembered in m_on. With no application object, or only a QCoreApplication
    // as in a console program, the cast gives null and both ends do nothing.
    BusyCursor()
        : m_on(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time and take away one that an outer caller had
    // set.
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_on;
};

// Before the data module exists (early start, tests) the texts come from the
// shipped common key table itself, in English.
const TsiLang &shippedCommonTexts()
{
    // Loaded once, at the first call, and never deleted, so the reference handed out stays valid
    // until the program ends. A load that fails is not tried again, because the static is then
    // already set.
    static const TsiLang *table = [] {
        auto *lang = new TsiLang;
        try {
            lang->LoadFromFile(TDM::CommonTextFile);
        } catch (const vx::Error &) {
            // An empty table: the caller gets empty texts, as for an unknown key.
        }
        return lang;
    }();
    return *table;
}

} // namespace

QString DMText(const QString &key)
{
    // The module's table answers first, in its current language. A key that is empty there falls
    // through to the shipped table, where 1 selects English, so a missing translation still shows
    // a text.
    if (DM && DM->siLang) {
        const QString text = DM->siLang->GetText(key);
        if (!text.isEmpty())
            return text;
    }
    return shippedCommonTexts().GetText(key, 1);
}

} // namespace vx

namespace {

// The first "%s" or "%d" of a message text replaced by value.
QString formatText(QString text, const QString &marker, const QString &value)
{
    // Only the first marker is replaced, and the inserted value is not searched again: a typed
    // address containing "%s" stays as it is. Without a marker the text comes back unchanged and
    // the value is dropped.
    const int at = text.indexOf(marker);
    if (at >= 0)
        text.replace(at, marker.size(), value);
    return text;
}

QString bareFileName(const QString &path)
{
    // Both separators: template files may come from another system's settings.
    QString p = path;
    // Outside Windows, QFileInfo does not split at a backslash, so "C:\css\my.css" would come back
    // whole. After the replacement it gives "my.css" on either system.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(p).fileName();
}

// Writes data as target (replacing it); vx::Error on failure.
void writeFile(const QString &target, const QByteArray &data)
{
    // The comparison with the full size catches both a failed write, which returns -1, and one
    // that stored only some of the bytes.
    vx::saveFileSafely(target, [&data, &target](QIODevice &out) {
        if (out.write(data) != data.size())
            throw vx::Error(QStringLiteral("Cannot write \"%1\": %2").arg(target, out.errorString()));
    });
}

QByteArray readFile(const QString &fileName)
{
    // Also reads the built-in resources, since QFile opens ":/" paths like ordinary files.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, f.errorString()));
    return f.readAll();
}

// Copies an existing regular file into directory under its bare name; a
// missing source is skipped. Returns whether it copied.
bool copyInto(const QString &source, const QString &directory)
{
    const QFileInfo info(source);
    if (!info.isFile())
        return false;
    const QString name = info.fileName();
    if (name.isEmpty())
        return false;
    const QString target = QDir(directory).filePath(name);
    // Stops a file from being read and written onto itself when the source already lies in the
    // directory, also when a link leads there. A target that does not exist yet has an empty
    // canonical path, which cannot equal that of the existing source, so it goes on to the copy.
    if (QFileInfo(target).canonicalFilePath() == info.canonicalFilePath())
        return true; // already there
    writeFile(target, readFile(source));
    return true;
}

// The names a style sheet refers to with "url(...)", quotes, query and
// fragment taken off; data and remote addresses are left out.
QStringList styleSheetUrls(const QString &css)
{
    // A plain text scan, not a CSS parser, so a "url(" inside a comment is found too. For
    // url('bg.png?v=2') the brackets give 'bg.png?v=2' with its quotes, then bg.png?v=2, and the
    // cut at the question mark leaves bg.png. A name used twice appears twice in the result.
    QStringList urls;
    int from = 0;
    for (;;) {
        const int open = css.indexOf(QLatin1String("url("), from, Qt::CaseInsensitive);
        if (open < 0)
            break;
        const int start = open + 4;
        const int close = css.indexOf(QLatin1Char(')'), start);
        // An unclosed bracket ends the scan; the names found so far are kept.
        if (close < 0)
            break;
        // Moved on before any check below can continue the loop, otherwise a skipped reference
        // would be found again without end.
        from = close + 1;
        QString ref = css.mid(start, close - start).trimmed();
        if (ref.size() >= 2 && (ref.front() == QLatin1Char('"') || ref.front() == QLatin1Char('\''))
            && ref.back() == ref.front())
            ref = ref.mid(1, ref.size() - 2).trimmed();
        // Done after the quotes are off. Cutting first would remove the closing quote of
        // "a.png?v=2" and leave the opening one in the name.
        const int cut = ref.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        if (cut >= 0)
            ref.truncate(cut);
        // "data:", "http://", "C:/..." have a scheme or drive; none is a
        // file beside the sheet.
        if (ref.isEmpty() || ref.contains(QLatin1Char(':')))
            continue;
        urls << ref;
    }
    return urls;
}

// ref resolved inside folder, or empty when it leaves the folder (by its
// text or by a symbolic link on the way).
QString fileInsideFolder(const QString &folder, const QString &ref)
{
    const std::optional<QString> path = vx::confinedPath(folder, ref);
    if (!path)
        return {};
    // confinedPath judges the reference; the canonical paths then show where the file really lies
    // once links are followed. A file that does not exist has an empty canonical path and is
    // refused here as well.
    const QString real = QFileInfo(*path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The slash after the root matters: with root "/a/css", the path "/a/css2/x.png" begins with
    // the root but not with "/a/css/", so it is refused.
    if (real.isEmpty() || root.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
        return {};
    return real;
}

} // namespace

// ---- Report resources ----------------------------------------------------------

const QStringList ReportResourceNames{
    QStringLiteral("TEMPLATE_BLUE.CSS"), QStringLiteral("TEMPLATE_RED.CSS"),
    QStringLiteral("TEMPLATE_SILVER.CSS"), QStringLiteral("OK.PNG"),
    QStringLiteral("WARNING.PNG"), QStringLiteral("ERROR.PNG"),
    QStringLiteral("BG.PNG"), QStringLiteral("BG2.PNG"),
    QStringLiteral("BGR.PNG"), QStringLiteral("BGS.PNG"),
};

QString ReportResourcePath(const QString &AName)
{
    // Resource paths are case-sensitive, so the name is raised to the spelling used in
    // ReportResourceNames: "ok.png" becomes ":/html/OK.PNG".
    return QStringLiteral(":/html/") + AName.toUpper();
}

TReportTemplateItem *CurrentReportTemplate()
{
    // A null result is an ordinary outcome. The functions below that take a template accept it and
    // fall back to their defaults.
    if (!CurrentProject || !ReportTemplates || CurrentProject->ReportTemplate().isEmpty())
        return nullptr;
    return ReportTemplates->Templates()->FindByName(CurrentProject->ReportTemplate());
}

QString GetCSSString(const TReportTemplateItem *ATemplate)
{
    if (ATemplate) {
        // The fixed names must equal the lower-case forms of the entries in ReportResourceNames,
        // because PrepareReportFiles writes the sheets under those. A custom sheet is named
        // without its folder, as it is copied beside the report.
        switch (ATemplate->ReportCSS) {
        case rcssCustom:
            return bareFileName(ATemplate->ReportCustomCSS);
        case rcssRed:
            return QStringLiteral("template_red.css");
        case rcssSilver:
            return QStringLiteral("template_silver.css");
        case rcssBlue:
            break;
        }
    }
    return QStringLiteral("template_blue.css");
}

QString GetLogoFileName(const TReportTemplateItem *ATemplate)
{
    if (ATemplate && !ATemplate->ReportLogo.isEmpty())
        return bareFileName(ATemplate->ReportLogo);
    return DefaultLogoFileName;
}

QString GetLogoString(const TReportTemplateItem *ATemplate)
{
    // Escaped because the name lands inside an attribute, where a character such as & or a quote
    // may not stand raw.
    return QStringLiteral("<img src=\"%1\" />").arg(EscapeHTML(GetLogoFileName(ATemplate)));
}

QString GetHeaderString(const TReportTemplateItem *ATemplate, const QString &ADefault)
{
    return ATemplate && !ATemplate->ReportDesc.isEmpty() ? ATemplate->ReportDesc : ADefault;
}

QString GetFooterString(const TReportTemplateItem *ATemplate, const QString &ADefault)
{
    return ATemplate && !ATemplate->ReportFooter.isEmpty() ? ATemplate->ReportFooter : ADefault;
}

QString GetSiteMapCSS(const QString &ACSSFile, const QString &ATempFolder)
{
    if (ACSSFile.isEmpty() || !QFileInfo(ACSSFile).isFile())
        return {};
    // The link below holds the bare file name only, so it works just when the sheet lies in the
    // same folder as the page; hence the copy.
    copyInto(ACSSFile, ATempFolder);
    return QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\" />")
        .arg(EscapeHTML(QFileInfo(ACSSFile).fileName()));
}

void PrepareReportFiles(const QString &ADirectory, const TReportTemplateItem *ATemplate)
{
    if (!QDir().mkpath(ADirectory))
        throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".").arg(ADirectory));
    const QDir dir(ADirectory);

    // The shipped files go first. A logo or custom sheet of the template that has the same file
    // name is copied later and so takes the place of the shipped one.
    writeFile(dir.filePath(DefaultLogoFileName), readFile(ReportResourcePath(DefaultLogoResource)));
    for (const QString &name : ReportResourceNames)
        writeFile(dir.filePath(name.toLower()), readFile(ReportResourcePath(name)));

    if (!ATemplate)
        return;
    if (!ATemplate->ReportLogo.isEmpty())
        copyInto(ATemplate->ReportLogo, ADirectory);
    // The sheet's pictures matter only when a custom sheet is both chosen and named; the built-in
    // sheets find theirs among the resources written above.
    if (ATemplate->ReportCSS != rcssCustom || ATemplate->ReportCustomCSS.isEmpty())
        return;
    const QString css = ATemplate->ReportCustomCSS;
    // Without the sheet there is nothing to search for pictures, so a missing one ends the work
    // here without an error.
    if (!copyInto(css, ADirectory))
        return;
    // References are resolved against the folder the sheet came from, not the one it was copied
    // to, because the pictures still lie beside the original.
    const QString folder = QFileInfo(css).absolutePath();
    const QString text = QString::fromUtf8(readFile(css));
    for (const QString &ref : styleSheetUrls(text)) {
        const QString source = fileInsideFolder(folder, ref);
        if (!source.isEmpty())
            copyInto(source, ADirectory);
    }
}

bool HTML2PDF(const QString &AInputFile, const QString &AOutputFile, const TPdfOptions &AOptions,
              const std::function<void(const QString &)> &AWarn)
{
    // Hides vx::warn within this function, so each message below goes to the caller's window when
    // there is one.
    const auto warn = [&AWarn](const QString &text) {
        if (AWarn)
            AWarn(text);
        else
            vx::warn(text);
    };
    try {
        // The converter replaces an earlier PDF only by a complete one.
        TfrmPDFWriter writer;
        if (!writer.Convert2PDF(AInputFile, AOutputFile, AOptions))
            return false;
        // The PDF is already complete at this point. Failing to open it brings a warning but does
        // not change the result, which tells only about the writing.
        if (!vx::openDocument(AOutputFile))
            warn(QStringLiteral("Cannot open \"%1\".").arg(QDir::toNativeSeparators(AOutputFile)));
        return true;
    } catch (const vx::SilentAbort &) {
        // An abort carries no message for the user, so it ends the export quietly, unlike the two
        // handlers below.
        return false;
    } catch (const vx::Error &e) {
        warn(e.message());
    } catch (const std::exception &e) {
        warn(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// ---- URLs the user typed -----------------------------------------------------------

namespace {

QString canonical(const QString &url)
{
    return CanonicalizeURL(url, vx::urlBrowserMode);
}

// The online check of a completed address: a file address must name an
// existing file, anything else must answer with a success status.
bool answers(const QString &url)
{
    // A file address is settled on disk and never reaches CheckURL. One that gives no local path
    // counts as not answering, as does one that names a folder.
    vx::UrlParts parts;
    if (vx::crackUrl(url, parts) && parts.isFile()) {
        const QString local = QUrl(url).toLocalFile();
        return !local.isEmpty() && QFileInfo(local).isFile();
    }
    // CheckURL works on these local variables, and what they hold afterwards is dropped; only its
    // yes or no counts. The address the caller keeps is therefore the completed one.
    QString finalUrl = url;
    int status = 0;
    QString statusText;
    return CheckURL(finalUrl, status, statusText);
}

// The completion both checks share for text with a scheme or without one.
QString completeTypedURL(const QString &typed, const QString &withoutScheme)
{
    if (IsValidURL(typed))
        return canonical(typed);
    if (typed.contains(QLatin1String("://")))
        return canonical(typed);
    return canonical(withoutScheme);
}

} // namespace

bool ValidateURL(QString &URL, bool CheckOnline)
{
    const QString typed = URL;
    const vx::BusyCursor busy;
    // The prefixed form is handed over in every case, but is used only when the typed text has no
    // "://" and is not valid by itself.
    const QString completed = completeTypedURL(typed, QStringLiteral("http://") + typed);
    bool ok = IsValidURL(completed);
    if (ok && CheckOnline)
        ok = answers(completed);
    // Reached both for an invalid address and for one that did not answer. A Yes makes the
    // completed form count even though the check failed; the question itself shows what the user
    // typed.
    if (!ok)
        ok = vx::confirm(formatText(vx::DMText(QStringLiteral("IDS_WrongURL")),
                                    QStringLiteral("%s"), typed));
    if (ok)
        URL = completed;
    return ok;
}

bool CheckURLReachable(QObject *Form, QString &URL)
{
    const QString typed = URL;
    const vx::BusyCursor busy;
    // The earlier state is remembered, not assumed, so that a form which was already disabled does
    // not come back enabled.
    const bool wasEnabled = Form && Form->property("enabled").toBool();
    if (Form)
        Form->setProperty("enabled", false);
    QString completed;
    bool ok = false;
    try {
        const QFileInfo local(typed);
        const QString withoutScheme = !typed.isEmpty() && local.isFile()
                                          ? QUrl::fromLocalFile(local.absoluteFilePath()).toString()
                                          : QStringLiteral("http://") + typed;
        completed = completeTypedURL(typed, withoutScheme);
        // Unlike ValidateURL, no question is asked: a failure is simply returned, and the caller's
        // text stays as typed.
        ok = IsValidURL(completed) && answers(completed);
    } catch (...) {
        // The form has to be given back before the exception travels on, or the window would stay
        // locked.
        if (Form)
            Form->setProperty("enabled", wasEnabled);
        throw;
    }
    if (Form)
        Form->setProperty("enabled", wasEnabled);
    if (ok)
        URL = completed;
    return ok;
}

void CheckLocalURL(const QString &AURL)
{
    // Found anywhere in the text, not only at its start, and in any letter case.
    if (!AURL.contains(QLatin1String("file://"), Qt::CaseInsensitive))
        return;
    vx::warn(vx::DMText(QStringLiteral("IDS_LocalProject")));
    // The user has been told by now, so the exception only has to end the operation. A caller that
    // catches it should not show a second message.
    throw vx::SilentAbort();
}

// ---- Submission status ---------------------------------------------------------

namespace {

// Serves as the limit for a recent submission, as the start of the countdown in the
// recommendation, and as the day count of an engine that was never submitted to.
constexpr int kResubmitDays = 30;

QString submittedText(const TEngineSubmissionItem &engine, bool submitted)
{
    if (!submitted)
        return vx::DMText(QStringLiteral("strsNeverSubmitted"));
    const QDate day = vx::toQDateTime(engine.LastSubmitted).date();
    return formatText(vx::DMText(QStringLiteral("strsLastSubmitted")), QStringLiteral("%s"),
                      QLocale().toString(day, QLocale::ShortFormat));
}

} // namespace

void SetEngineIndexStatusItem(TsviValueItem *Item, const TEngineSubmissionItem *Engine)
{
    if (!Item || !Engine)
        return;
    // A LastSubmitted below 1 means never. The day count is then set to the limit, so such an
    // engine is not recent.
    const bool submitted = Engine->LastSubmitted >= 1;
    // Whole days since the last submission, the fraction cut off.
    const qint64 days =
        submitted ? qint64(std::trunc(vx::Now() - Engine->LastSubmitted)) : qint64(kResubmitDays);
    // A submission 29.9 days ago counts as 29 days: still recent, with 30 - 29 = 1 day left to
    // show. At 30.0 days it is no longer recent and the advice becomes to submit now.
    const bool recent = submitted && days < kResubmitDays;

    // The value depends on the index status alone, while the submission date can lift the colour:
    // an engine not found, or not yet known, still shows as optimized while a recent submission
    // may be taking effect.
    switch (Engine->IndexStatus) {
    case isFound:
        Item->SetValue(100);
        Item->OptimizationStatus = osOptimized;
        Item->Data = vx::DMText(QStringLiteral("strsWebsiteIndexed"));
        break;
    case isNotFound:
        Item->SetValue(0);
        Item->OptimizationStatus = recent ? osOptimized : osNotoptimized;
        Item->Data = vx::DMText(QStringLiteral("strsCouldNotDetect"));
        break;
    case isNotRecommended:
        Item->SetValue(100);
        // Excluded counts as good in UpdateSubmissionStatus, so an engine that does not suit the
        // project does not pull the total down.
        Item->OptimizationStatus = osExcluded;
        Item->Data = submittedText(*Engine, submitted);
        break;
    case isUnknown:
        Item->SetValue(50);
        Item->OptimizationStatus = recent ? osOptimized : osUnknown;
        Item->Data = submittedText(*Engine, submitted);
        break;
    }

    // The index status goes before the date: for a site already found, or an engine not
    // recommended, the advice is the same however long ago the submission was.
    if (Engine->IndexStatus == isFound)
        Item->Recommendation = vx::DMText(QStringLiteral("ssNoAction"));
    else if (Engine->IndexStatus == isNotRecommended)
        Item->Recommendation = vx::DMText(QStringLiteral("ssNoSubmission"));
    else if (recent)
        Item->Recommendation = formatText(vx::DMText(QStringLiteral("ssResubmit")),
                                          QStringLiteral("%d"),
                                          QString::number(kResubmitDays - days));
    else
        Item->Recommendation = vx::DMText(QStringLiteral("ssSubmitNow"));
    Item->Ready = Engine->RankReady;
    Item->Status = Engine->RankReady ? visCompleted : visPending;
}

void UpdateSubmissionStatus(TsviValueItem *AItem)
{
    if (!AItem)
        return;
    TsviValueItems *subs = AItem->SubItems();
    int good = 0;
    int open = 0;
    for (int i = 0; i < subs->Count(); ++i) {
        TsviValueItem *sub = subs->Items(i);
        // Each sub-item is refreshed just before it is counted, so the totals rest on its new
        // status. One without engine data is left untouched and counted with the status it already
        // had.
        SetEngineIndexStatusItem(sub, sub->EngineData);
        if (sub->OptimizationStatus == osOptimized || sub->OptimizationStatus == osExcluded)
            ++good;
        else
            ++open;
    }
    // Whole-number division cuts the fraction off: 2 good and 1 open give 200 / 3 = 66. Without
    // sub-items the value is 0, which also avoids dividing by zero.
    AItem->SetValue(good + open > 0 ? good * 100 / (good + open) : 0);
    AItem->Data = formatText(vx::DMText(QStringLiteral("IDS_44")), QStringLiteral("%d"),
                             QString::number(good));
    AItem->Recommendation =
        open == 0 ? vx::DMText(QStringLiteral("IDS_46"))
                  : formatText(vx::DMText(QStringLiteral("IDS_45")), QStringLiteral("%d"),
                               QString::number(open));
}

namespace {

// The detail rows' IDs as "1;2;" and their names joined by ", ".
void acceptedList(vx::ClientDataSet *details, const QString &idField,
                  const std::function<QString(int)> &nameOf, QString &ids, QStringList &names)
{
    // Cleared first, so a missing or closed table leaves both empty, which LoadEnginesToSubmission
    // reads as no restriction.
    ids.clear();
    names.clear();
    if (!details || !details->Active())
        return;
    // The detail tables follow the current engine row, so this must run while the engine table
    // stands on the row in question. The detail table is left at its end.
    for (details->First(); !details->Eof(); details->Next()) {
        const int id = details->FieldByName(idField).AsInteger();
        ids += QString::number(id) + QLatin1Char(';');
        names << nameOf(id);
    }
}

bool listsID(const QString &ids, int id)
{
    // Whole entries are compared, since a plain text search would find ID 1 inside "12;3;". The
    // empty piece after the last semicolon is skipped.
    return ids.split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(QString::number(id));
}

} // namespace

void LoadEnginesToSubmission(const TEngineTables &ATables, const TZTProject *AProject,
                             TEngineSubmissionItems *ASubmissionItems)
{
    vx::ClientDataSet *const Engines = ATables.Engines;
    const auto languageName = [&ATables](int id) {
        return vx::nameByID(ATables.Languages, id, g_Language);
    };
    const auto countryName = [&ATables](int id) {
        return vx::nameByID(ATables.Countries, id, g_Language);
    };
    if (!ASubmissionItems)
        return;
    // Only engines seen in this pass stay; a record kept from an earlier pass
    // must be seen again.
    for (int i = 0; i < ASubmissionItems->Count(); ++i)
        ASubmissionItems->Items(i)->isFound = false;
    try {
        if (Engines && !Engines->Active())
            Engines->Open();
        for (Engines->First(); Engines && !Engines->Eof(); Engines->Next()) {
            const auto field = [Engines](const char *name) -> vx::CdsField & {
                return Engines->FieldByName(QLatin1String(name));
            };
            const int id = field("ID").AsInteger();
            // A known engine keeps its record. IndexStatus and LastSubmitted are not read from the
            // table, so they survive the reload, while the fields below are overwritten with the
            // table's data.
            TEngineSubmissionItem *rec = ASubmissionItems->FindItem(id);
            if (!rec) {
                rec = ASubmissionItems->Add();
                rec->ID = id;
            }
            rec->Name = field("Name").AsString();
            rec->IsAutomatic = !field("SubManual").AsBoolean();
            rec->ImageIndex = field("Logo_ID").AsInteger();
            rec->CountryID = field("Country_ID").AsInteger();
            rec->CountryName = countryName(rec->CountryID);
            rec->LanguageID = field("Language_ID").AsInteger();
            rec->LanguageName = languageName(rec->LanguageID);
            rec->Importance = field("Importance_ID").AsInteger();
            rec->PageRank = field("SubMinDay").AsInteger();
            rec->ManualURL = field("SubManualURL").AsString();
            rec->URL = field("URL").AsString();
            rec->SearchEngineStatusID = field("Status_ID").AsInteger();
            rec->SearchEngineStatusName =
                vx::fieldByID(ATables.DBStatus, rec->SearchEngineStatusID, QStringLiteral("Name"));
            // This flag of the record marks it as seen and saves it from the removal below. It is
            // not the index status of the same name used in the test further down.
            rec->isFound = true;

            QStringList languageNames, countryNames;
            acceptedList(ATables.AcceptedLanguages, QStringLiteral("Language_ID"), languageName,
                         rec->Languages, languageNames);
            acceptedList(ATables.AcceptedCountries, QStringLiteral("Country_ID"), countryName,
                         rec->Countries, countryNames);
            // Built from the names, for display. With only one kind of restriction the join adds
            // no separator, and with none the text is empty.
            QStringList parts;
            if (!languageNames.isEmpty())
                parts << vx::DMText(QStringLiteral("IDS_105")) + QLatin1Char(' ')
                             + languageNames.join(QLatin1String(", "));
            if (!countryNames.isEmpty())
                parts << vx::DMText(QStringLiteral("IDS_106")) + QLatin1Char(' ')
                             + countryNames.join(QLatin1String(", "));
            rec->Restrictions = parts.join(QLatin1String("; "));

            // A site already found in the engine keeps that status whatever the restrictions say.
            // Otherwise one mismatch is enough: accepted languages "1;2;" with project language 3
            // makes the engine not recommended, even if the country fits.
            if (rec->IndexStatus != isFound && AProject) {
                if ((!rec->Languages.isEmpty() && !listsID(rec->Languages, AProject->Language))
                    || (!rec->Countries.isEmpty() && !listsID(rec->Countries, AProject->Country)))
                    rec->IndexStatus = isNotRecommended;
            }
            const qint64 days = qint64(std::trunc(vx::Now() - rec->LastSubmitted));
            // Has to follow the restriction test, because an engine just marked as not recommended
            // must not be preselected. The fraction is cut off here too: 30.9 days count as 30 and
            // do not select, 31 do.
            rec->Selected = (rec->IndexStatus == isUnknown || rec->IndexStatus == isNotFound)
                            && days > 30;
        }
    } catch (const std::exception &) {
        // What could be read stays; the list is still usable.
    }
    // Puts the table back on its first row, so the next user does not find it at the end.
    if (Engines && Engines->Active())
        Engines->First();
    // Runs from the end because each deletion shifts the later items down; going forward, the item
    // after a deleted one would be skipped.
    for (int i = ASubmissionItems->Count() - 1; i >= 0; --i)
        if (!ASubmissionItems->Items(i)->isFound)
            ASubmissionItems->Delete(i);
    ASubmissionItems->Loaded = true;
}

// ---- As the data module offers them ----------------------------------------------

const TDM &TDMReports::dm() const
{
    // Valid only because the object is the base part of a TDM. A TDMReports created by itself must
    // not reach this cast.
    return *static_cast<const TDM *>(this);
}

QString TDMReports::GetHeaderString() const
{
    // The leading :: is needed: inside the class the method's own name hides the free function
    // with its two parameters.
    return ::GetHeaderString(CurrentReportTemplate(), strSReportDescA);
}

QString TDMReports::GetFooterString() const
{
    return ::GetFooterString(CurrentReportTemplate(), strSReportFooter);
}

const QImage &TDMReports::GetPNGStatus(TOptimizationStatus AStatus) const
{
    // The result refers to a picture held by the module and lives only as long as the module does.
    // An excluded engine shows the OK picture, and a status not listed gets the warning one.
    switch (AStatus) {
    case osOptimized:
    case osExcluded:
        return dm().pngOK;
    case osNotoptimized:
        return dm().pngError;
    case osUnknown:
        break;
    }
    return dm().pngWarning;
}

QString TDMReports::GetSiteMapCSS(const QString &ASiteMapCSSFile) const
{
    return ::GetSiteMapCSS(ASiteMapCSSFile, TempFolder);
}

void TDMReports::LoadEnginesToSubmission(const TZTProject *AProject,
                                         TEngineSubmissionItems *ASubmissionItems) const
{
    // The tables are matched to TEngineTables by position alone. They all have the same type, so a
    // swapped pair would still compile and fill the records with wrong data.
    const TDM &m = dm();
    ::LoadEnginesToSubmission({m.cdSearchEngine, m.cdAcceptedLanguages, m.cdAcceptedCountries,
                               m.cdLanguages, m.cdCountries, m.cdDBStatus},
                              AProject, ASubmissionItems);
}

void GenerateFramedReport(const QString &AResName, const QString &AFileName, const QString &ATitle,
                          const QByteArray &AContentTag, const std::function<QString()> &ABody)
{
    // ABody runs only when its tag is met, and again for each further occurrence. Tag names arrive
    // here in upper case, so AContentTag has to be given in upper case to match.
    GenerateFramedReport(AResName, AFileName, ATitle, [&](const QByteArray &name) {
        return name == AContentTag ? std::optional<QString>(ABody()) : std::nullopt;
    });
}

void GenerateFramedReport(const QString &AResName, const QString &AFileName, const QString &ATitle,
                          const std::function<std::optional<QString>(const QByteArray &)> &ATag)
{
    const TReportTemplateItem *tpl = CurrentReportTemplate();
    TReporter reporter;
    reporter.SetResName(AResName);
    reporter.SetResTypeName(QStringLiteral("HTML"));
    reporter.SetOutFileName(AFileName);
    // Captures by reference, which holds because the reporter is local and Generate runs before
    // this function returns.
    reporter.SetOnTag([&](TReporter *, const QByteArray &tag, QByteArray &answer) {
        const QByteArray name = tag.trimmed().toUpper();
        // The report's own answer comes first, so it can replace a tag of the frame such as TITLE.
        // An empty text counts as an answer too; only a missing value passes the tag on to the
        // frame. Plain texts are escaped here, whereas the logo element, header and footer are
        // already HTML.
        if (const std::optional<QString> own = ATag(name))
            answer = own->toUtf8();
        else if (name == "TEMPLATECSS")
            answer = EscapeHTML(GetCSSString(tpl)).toUtf8();
        else if (name == "TITLE")
            answer = EscapeHTML(ATitle).toUtf8();
        else if (name == "LOGO")
            answer = GetLogoString(tpl).toUtf8();
        else if (name == "REPORTDESC")
            answer = GetHeaderString(tpl, strSReportDescA).toUtf8();
        else if (name == "FOOTER")
            answer = GetFooterString(tpl, strSReportFooter).toUtf8();
    });
    // Comes last, since the resource, the output file and the tag handler must all be set before
    // the page is produced.
    reporter.Generate();
}
