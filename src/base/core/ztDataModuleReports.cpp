#include "core/ztDataModuleReports.h"

#include "core/ztPDFWriter.h"
#include "core/ztTemplates.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"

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
    if (DMUserPrompts::Warning)
        DMUserPrompts::Warning(text);
    else
        qWarning("%s", qPrintable(text));
}

bool openDocument(const QString &fileName)
{
    if (DMUserPrompts::OpenDocument)
        return DMUserPrompts::OpenDocument(fileName);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

// The hourglass while a check runs; restored however the check ends.
class BusyCursor
{
public:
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
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_on;
};

// English texts used before the common message table is loaded.
const QHash<QString, QString> &builtInTexts()
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("IDS_WrongURL"),
         QStringLiteral("The application cannot validate the entered URL \"'%s\". Are you sure "
                        "you want to proceed with it?")},
        {QStringLiteral("IDS_LocalProject"),
         QStringLiteral("This function cannot be used for a local project, because the URL is "
                        "unknown.")},
        {QStringLiteral("IDS_44"),
         QStringLiteral("The web site is indexed or recently submitted in %d engines.")},
        {QStringLiteral("IDS_45"),
         QStringLiteral("It is recommended to submit the web page into %d engines. Go to "
                        "Submission Area to start the process.")},
        {QStringLiteral("IDS_46"),
         QStringLiteral("The web site is properly indexed or recently submitted.")},
        {QStringLiteral("strsWebsiteIndexed"), QStringLiteral("Website indexed.")},
        {QStringLiteral("strsCouldNotDetect"), QStringLiteral("Could not detect the Website.")},
        {QStringLiteral("strsNeverSubmitted"), QStringLiteral("Never submitted to this engine.")},
        {QStringLiteral("strsLastSubmitted"), QStringLiteral("Last submitted on %s.")},
        {QStringLiteral("ssNoSubmission"), QStringLiteral("No submission required.")},
        {QStringLiteral("ssNoAction"), QStringLiteral("Page found. No action required.")},
        {QStringLiteral("ssResubmit"), QStringLiteral("Re-submit in %d days.")},
        {QStringLiteral("ssSubmitNow"), QStringLiteral("Submit now!")},
    };
    return texts;
}

} // namespace

QString DMText(const QString &key)
{
    return builtInTexts().value(key);
}

} // namespace vx

namespace {

// The first "%s" or "%d" of a message text replaced by value.
QString formatText(QString text, const QString &marker, const QString &value)
{
    const int at = text.indexOf(marker);
    if (at >= 0)
        text.replace(at, marker.size(), value);
    return text;
}

QString bareFileName(const QString &path)
{
    // Both separators: template files may come from another system's settings.
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(p).fileName();
}

// Writes data as target (replacing it); vx::Error on failure.
void writeFile(const QString &target, const QByteArray &data)
{
    vx::saveFileSafely(target, [&data, &target](QIODevice &out) {
        if (out.write(data) != data.size())
            throw vx::Error(QStringLiteral("Cannot write \"%1\": %2").arg(target, out.errorString()));
    });
}

QByteArray readFile(const QString &fileName)
{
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
    if (QFileInfo(target).canonicalFilePath() == info.canonicalFilePath())
        return true; // already there
    writeFile(target, readFile(source));
    return true;
}

// The names a style sheet refers to with "url(...)", quotes, query and
// fragment taken off; data and remote addresses are left out.
QStringList styleSheetUrls(const QString &css)
{
    QStringList urls;
    int from = 0;
    for (;;) {
        const int open = css.indexOf(QLatin1String("url("), from, Qt::CaseInsensitive);
        if (open < 0)
            break;
        const int start = open + 4;
        const int close = css.indexOf(QLatin1Char(')'), start);
        if (close < 0)
            break;
        from = close + 1;
        QString ref = css.mid(start, close - start).trimmed();
        if (ref.size() >= 2 && (ref.front() == QLatin1Char('"') || ref.front() == QLatin1Char('\''))
            && ref.back() == ref.front())
            ref = ref.mid(1, ref.size() - 2).trimmed();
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
    const QString real = QFileInfo(*path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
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
    return QStringLiteral(":/html/") + AName.toUpper();
}

TReportTemplateItem *CurrentReportTemplate()
{
    if (!CurrentProject || !ReportTemplates || CurrentProject->ReportTemplate().isEmpty())
        return nullptr;
    return ReportTemplates->Templates()->FindByName(CurrentProject->ReportTemplate());
}

QString GetCSSString(const TReportTemplateItem *ATemplate)
{
    if (ATemplate) {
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
    copyInto(ACSSFile, ATempFolder);
    return QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\" />")
        .arg(EscapeHTML(QFileInfo(ACSSFile).fileName()));
}

void PrepareReportFiles(const QString &ADirectory, const TReportTemplateItem *ATemplate)
{
    if (!QDir().mkpath(ADirectory))
        throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".").arg(ADirectory));
    const QDir dir(ADirectory);

    writeFile(dir.filePath(DefaultLogoFileName), readFile(ReportResourcePath(DefaultLogoResource)));
    for (const QString &name : ReportResourceNames)
        writeFile(dir.filePath(name.toLower()), readFile(ReportResourcePath(name)));

    if (!ATemplate)
        return;
    if (!ATemplate->ReportLogo.isEmpty())
        copyInto(ATemplate->ReportLogo, ADirectory);
    if (ATemplate->ReportCSS != rcssCustom || ATemplate->ReportCustomCSS.isEmpty())
        return;
    const QString css = ATemplate->ReportCustomCSS;
    if (!copyInto(css, ADirectory))
        return;
    const QString folder = QFileInfo(css).absolutePath();
    const QString text = QString::fromUtf8(readFile(css));
    for (const QString &ref : styleSheetUrls(text)) {
        const QString source = fileInsideFolder(folder, ref);
        if (!source.isEmpty())
            copyInto(source, ADirectory);
    }
}

bool HTML2PDF(const QString &AInputFile, const QString &AOutputFile, bool ALandscape,
              float AForceLScale)
{
    try {
        TfrmPDFWriter writer;
        QFile old(AOutputFile);
        if (old.exists() && !old.remove())
            throw vx::Error(old.errorString());
        if (!writer.Convert2PDF(AInputFile, AOutputFile, ALandscape, AForceLScale))
            return false;
        if (!vx::openDocument(AOutputFile))
            vx::warn(QStringLiteral("Cannot open \"%1\".").arg(QDir::toNativeSeparators(AOutputFile)));
        return true;
    } catch (const vx::SilentAbort &) {
        return false;
    } catch (const vx::Error &e) {
        vx::warn(e.message());
    } catch (const std::exception &e) {
        vx::warn(QString::fromLocal8Bit(e.what()));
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
    vx::UrlParts parts;
    if (vx::crackUrl(url, parts) && parts.isFile()) {
        const QString local = QUrl(url).toLocalFile();
        return !local.isEmpty() && QFileInfo(local).isFile();
    }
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
    const QString completed = completeTypedURL(typed, QStringLiteral("http://") + typed);
    bool ok = IsValidURL(completed);
    if (ok && CheckOnline)
        ok = answers(completed);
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
        ok = IsValidURL(completed) && answers(completed);
    } catch (...) {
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
    if (!AURL.contains(QLatin1String("file://"), Qt::CaseInsensitive))
        return;
    vx::warn(vx::DMText(QStringLiteral("IDS_LocalProject")));
    throw vx::SilentAbort();
}

// ---- Submission status ---------------------------------------------------------

namespace {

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
    const bool submitted = Engine->LastSubmitted >= 1;
    // Whole days since the last submission, the fraction cut off.
    const qint64 days =
        submitted ? qint64(std::trunc(vx::Now() - Engine->LastSubmitted)) : qint64(kResubmitDays);
    const bool recent = submitted && days < kResubmitDays;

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
        Item->OptimizationStatus = osExcluded;
        Item->Data = submittedText(*Engine, submitted);
        break;
    case isUnknown:
        Item->SetValue(50);
        Item->OptimizationStatus = recent ? osOptimized : osUnknown;
        Item->Data = submittedText(*Engine, submitted);
        break;
    }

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
        SetEngineIndexStatusItem(sub, sub->EngineData);
        if (sub->OptimizationStatus == osOptimized || sub->OptimizationStatus == osExcluded)
            ++good;
        else
            ++open;
    }
    AItem->SetValue(good + open > 0 ? good * 100 / (good + open) : 0);
    AItem->Data = formatText(vx::DMText(QStringLiteral("IDS_44")), QStringLiteral("%d"),
                             QString::number(good));
    AItem->Recommendation =
        open == 0 ? vx::DMText(QStringLiteral("IDS_46"))
                  : formatText(vx::DMText(QStringLiteral("IDS_45")), QStringLiteral("%d"),
                               QString::number(open));
}
