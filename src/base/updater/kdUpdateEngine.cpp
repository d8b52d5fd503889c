/*
 * Carries an update through three stages that share m_rows. The check fetches a signed list,
 * proves its signature and adds a row for each newer version whose file the server offers; the
 * download gives checked rows a local file and signature; the install proves both again before it
 * unpacks or opens anything. The public key must be parsed before a signature is tested. Progress
 * goes to m_window, and in background mode a stage can start the next one, announce its result or
 * terminate the window.
 */
#include "updater/kdUpdateEngine.h"

#include "core/AppInfo.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztLocalization.h"
#include "core/ztOptions.h"
#include "generalutils/muXML.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "platform/TempFiles.h"
#include "updater/kdInstall.h"
#include "updater/kdSignature.h"
#include "updater/kdUpdateTransfer.h"
#include "web/ThisAndThat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

// Generous for a signature, which takes 64 raw bytes or 88 Base64 characters.
constexpr int kMaxSignatureBytes = 4096;

// The "%s" of a message replaced by the values in turn.
QString fillIn(QString text, const QStringList &values)
{
    // The search resumes behind the inserted value, so a "%s" inside a value stays as it is: "%s:
    // %s" with "a%s" and "b" gives "a%s: b". Surplus values are dropped, and surplus placeholders
    // remain.
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

bool isStandard(const QString &value)
{
    return value.compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) == 0;
}

// Removes the temporary information file in every outcome.
struct RemoveFile
{
    // Empty until the temporary file has been created, and then nothing is removed.
    QString name;
    ~RemoveFile()
    {
        if (!name.isEmpty())
            QFile::remove(name);
    }
};

} // namespace

// ---------------------------------------------------------------- settings

QStringList UpdaterSettingNames()
{
    return {QStringLiteral("g_Language"),      QStringLiteral("g_Theme"),
            QStringLiteral("g_LastCheck"),     QStringLiteral("g_UpdateInterval"),
            QStringLiteral("g_UpdateMode"),    QStringLiteral("g_UpdateURL"),
            QStringLiteral("g_UpdatePublicKey"), QStringLiteral("g_ProductWebSiteURL")};
}

void LoadUpdaterSettings()
{
    LoadGlobalSettingValues(UpdaterSettingNames());
}

void SaveUpdaterSettings()
{
    // A subset of what is loaded: the server address and public key are read by the updater but
    // not written back here.
    SaveGlobalSettingValues({QStringLiteral("g_LastCheck"), QStringLiteral("g_UpdateInterval"),
                             QStringLiteral("g_UpdateMode")});
}

QString ReadDBVersion()
{
    auto settings = vx::openSettings();
    const QString version = settings->value(QStringLiteral("DB")).toString().trimmed();
    // Without a stored version the database counts as 4.0.0, so a 4.x entry above that is offered.
    return version.isEmpty() ? QStringLiteral("4.0.0") : version;
}

void WriteDBVersion(const QString &Version)
{
    auto settings = vx::openSettings();
    settings->setValue(QStringLiteral("DB"), Version);
    // Forces the write now; otherwise status() could not yet report a failure to save.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw vx::Error(QStringLiteral("The settings file \"%1\" cannot be written.").arg(settings->fileName()));
}

// ---------------------------------------------------------------- versions

bool IsNewerVersion(const QString &Current, const QString &Candidate)
{
    // Parts are compared as numbers, so 4.2.10 is newer than 4.2.9. A different major version is
    // never an update: 5.0.0 is not offered to 4.9.9. Fewer than three parts means not newer, a
    // fourth part is ignored, and a part that is not a number counts as 0.
    struct Parts { int major, minor, release; };
    const auto split = [](const QString &v, Parts &p) {
        const QStringList parts = v.split(QLatin1Char('.'));
        if (parts.size() < 3)
            return false;
        p = {parts[0].toInt(), parts[1].toInt(), parts[2].toInt()};
        return true;
    };
    Parts cur{}, cand{};
    if (!split(Current, cur) || !split(Candidate, cand) || cur.major != cand.major)
        return false;
    return cand.minor > cur.minor || (cand.minor == cur.minor && cand.release > cur.release);
}

int ParseImportance(const QString &Text)
{
    // Missing or non-numeric text gives 1, while a number outside 0 to 3, such as 7, gives -1,
    // which ImportanceText shows as unknown.
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (!ok)
        return 1;
    return value >= 0 && value <= 3 ? value : -1;
}

// ---------------------------------------------------------------- engine

TUpdateEngine::TUpdateEngine(IUpdateWindow &Window, TsiLang *Texts) : m_window(Window), m_texts(Texts)
{
    // A text table passed in is only pointed to and must outlive the engine; the engine owns just
    // the one it loads itself.
    if (!m_texts) {
        m_ownTexts = std::make_unique<TsiLang>();
        m_ownTexts->LoadFromFile(QStringLiteral(":/lang/kdUpdate.tsv"));
        m_texts = m_ownTexts.get();
    }
    // applicationDirPath needs an application object, so without one the folder stays empty.
    ProgramFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    InstalledVersion = GetApplicationVersion();
}

TUpdateEngine::~TUpdateEngine() = default;

QString TUpdateEngine::Text(const QString &Key) const
{
    return m_texts->GetText(Key);
}

QString TUpdateEngine::status(const QString &text) const
{
    return Text(QStringLiteral("IDS_21")) + QLatin1Char(' ') + text;
}

QString TUpdateEngine::ImportanceText(int Importance) const
{
    // The position in the array is the importance number, so the order must match the values
    // ParseImportance lets through.
    static const char *const keys[] = {"strSOptional", "strSRecommended", "strSImportant", "strSCritical"};
    return Importance >= 0 && Importance <= 3 ? Text(QLatin1String(keys[Importance])) : Text(QStringLiteral("strSUnknown"));
}

QString TUpdateEngine::updateBaseURL() const
{
    QString base = g_UpdateURL.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

void TUpdateEngine::requirePublicKey()
{
    // A missing key and an unreadable one get different messages. On success the parsed bytes stay
    // in m_publicKey for the later signature checks.
    if (g_UpdatePublicKey.trimmed().isEmpty())
        throw vx::Error(Text(QStringLiteral("IDS_NoPublicKey")));
    m_publicKey = vx::parseUpdatePublicKey(g_UpdatePublicKey);
    if (m_publicKey.isEmpty())
        throw vx::Error(Text(QStringLiteral("IDS_BadPublicKey")));
}

vx::HttpOptions TUpdateEngine::transferOptions()
{
    vx::HttpOptions options = HttpOptions;
    // The caller's own cancel callback is copied and still asked, next to the engine's flag. The
    // new callback captures this, so the options must not be used after the engine is gone.
    const auto outer = HttpOptions.cancel;
    options.cancel = [this, outer] { return m_cancelled || (outer && outer()); };
    return options;
}

bool TUpdateEngine::fetchSignature(const QString &url, QByteArray &signature, QString &error)
{
    // Fetches and decodes the signature stored beside the file under the added suffix ".sig". It
    // proves nothing yet: the caller still has to verify the file with it.
    QByteArray content;
    QString fetchError;
    if (!vx::DownloadSmallFile(url + QStringLiteral(".sig"), content, fetchError, kMaxSignatureBytes,
                               transferOptions())) {
        error = fillIn(Text(QStringLiteral("IDS_NoSignature")), {QFileInfo(url).fileName(), fetchError});
        return false;
    }
    signature = vx::parseUpdateSignature(content);
    if (signature.isEmpty()) {
        error = fillIn(Text(QStringLiteral("IDS_BadSignature")), {QFileInfo(url).fileName()});
        return false;
    }
    return true;
}

void TUpdateEngine::CheckForUpdates()
{
    m_rows.clear();
    FUpdatesAvailable = false;
    m_cancelled = false;
    m_running = true;
    m_window.RowsChanged();
    m_window.SetBusy(true);
    // Declared outside the try block so that the file is removed on each way out, after any
    // download started from here has ended.
    RemoveFile infoFile;
    // Has to run before Terminate or DownloadUpdates, because the download sets the running and
    // busy states anew.
    const auto finish = [&] {
        m_running = false;
        m_window.SetBusy(false);
        m_window.RowsChanged();
    };
    try {
        const QString mainProgram = ProgramFolder + QLatin1Char('/') + QLatin1String(kMainProgramFile);
        // Without the main program beside the updater there is nothing to update, so the check
        // ends before any network access.
        if (!QFileInfo(mainProgram).isFile()) {
            m_window.SetStatusText(status(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(ENOENT)),
                                                                        mainProgram)));
            finish();
            if (BackgroundMode)
                m_window.Terminate();
            return;
        }
        // Nobody is contacted unless the publisher's address and key are set.
        if (updateBaseURL().isEmpty())
            throw vx::Error(Text(QStringLiteral("IDS_NotConfigured")));
        requirePublicKey();
        const QString infoURL = updateBaseURL() + QLatin1String(kUpdateInfoPath);
        if (!vx::isSecureUpdateURL(infoURL))
            throw vx::Error(Text(QStringLiteral("IDS_InsecureServer")));

        m_window.SetStatusText(status(Text(QStringLiteral("IDS_30"))));
        FExeVersion = InstalledVersion;
        FDBVersion = ReadDBVersion();

        const QString accessFailed = Text(QStringLiteral("IDS_32")) + QLatin1Char(' ') + Text(QStringLiteral("IDS_17"))
                                     + QLatin1Char(' ');
        infoFile.name = vx::createTempFile(QStringLiteral("orv"));
        QString error;
        int httpStatus = 0;
        if (!vx::DownloadFile(infoURL, infoFile.name, error, httpStatus, {}, transferOptions()))
            throw vx::Error(accessFailed + error);
        QByteArray signature;
        if (!fetchSignature(infoURL, signature, error))
            throw vx::Error(accessFailed + error);
        // The signature is proven before the XML is parsed, so nothing in an unproven list can
        // affect the rows, the addresses or the date of the last check.
        if (!vx::verifyUpdateFile(infoFile.name, signature, m_publicKey))
            throw vx::Error(accessFailed + fillIn(Text(QStringLiteral("IDS_BadSignature")), {QFileInfo(infoURL).fileName()}));

        ParseInfoFile(infoFile.name, infoURL);
        finish();
        // In the foreground the check stops at the list. In the background g_UpdateMode decides: 0
        // downloads at once, 1 announces the find, other values close the window.
        if (!BackgroundMode)
            return;
        if (m_rows.empty()) {
            m_window.Terminate();
        } else if (g_UpdateMode == 0) {
            DownloadUpdates();
        } else if (g_UpdateMode == 1) {
            m_window.Announce(Text(QStringLiteral("IDS_31")));
        } else {
            m_window.Terminate();
        }
    } catch (const vx::SilentAbort &) {
        // This kind of abort leaves no message, not even in the foreground.
        finish();
        if (BackgroundMode)
            m_window.Terminate();
    } catch (const vx::Error &e) {
        finish();
        if (BackgroundMode)
            m_window.Terminate();
        else
            m_window.SetStatusText(status(e.message()));
    }
}

std::vector<TUpdateEntry> ReadUpdateEntries(const TXmlNode &Root)
{
    std::vector<TUpdateEntry> entries;
    for (int i = 0; i < Root.ChildNodes().Count(); ++i) {
        const TXmlNode *node = Root.ChildNodes()[i];
        TUpdateEntry entry;
        // An element that carries both attributes counts as a program update, since edition is
        // asked first; one with neither is skipped.
        if (isStandard(node->GetAttribute(QStringLiteral("edition"))))
            entry.Kind = TUpdateRow::ukProgram;
        else if (isStandard(node->GetAttribute(QStringLiteral("database"))))
            entry.Kind = TUpdateRow::ukDatabase;
        else
            continue;
        entry.Name = node->Text;
        entry.Number = node->GetAttribute(QStringLiteral("number"));
        entry.Importance = ParseImportance(node->GetAttribute(QStringLiteral("importance")));
        entry.SetupFile = node->GetAttribute(QStringLiteral("setupfile"));
        // Empty when the attribute is missing or malformed. The row can still be listed and
        // downloaded, but InstallUpdates refuses it.
        entry.Digest = vx::parseUpdateDigest(node->GetAttribute(QStringLiteral("sha256")));
        entries.push_back(std::move(entry));
    }
    return entries;
}

void TUpdateEngine::ParseInfoFile(const QString &FileName, const QString &InfoURL)
{
    TXmlParser doc;
    doc.LoadFromFile(FileName);
    const TXmlNode *root = doc.Root();
    // An empty root name means there is no list to read, so the date of the last check stays
    // unchanged.
    if (root->NodeName.isEmpty())
        throw vx::Error(Text(QStringLiteral("IDS_NoUpdateList")));

    // The file was obtained and is the publisher's: the check counts.
    g_LastCheck = int(vx::Today());
    SaveUpdaterSettings();

    m_window.SetProgress(0, 0);
    QString exeVersion = FExeVersion;
    QString dbVersion = FDBVersion;
    for (const TUpdateEntry &entry : ReadUpdateEntries(*root)) {
        TUpdateRow row;
        row.Kind = entry.Kind;
        row.Name = entry.Name;
        row.Number = entry.Number;
        row.Importance = entry.Importance;
        row.Digest = entry.Digest;
        // A reference, so that raising it below changes the right one of the two running versions.
        // From 4.1.0, the entries 4.2.0, 4.1.5 and 4.3.0 give rows for 4.2.0 and 4.3.0, if both
        // files are there.
        QString &known = row.Kind == TUpdateRow::ukProgram ? exeVersion : dbVersion;
        if (!IsNewerVersion(known, row.Number))
            continue;
        row.URL = entry.SetupFile.isEmpty() ? updateBaseURL() + QLatin1String(kDefaultSetupPath)
                                            : ResolveURL(InfoURL, entry.SetupFile);
        // An entry whose file cannot be reached leaves the known version as it was, so a later
        // entry with a lower number still has its chance.
        if (!probeRow(row))
            continue;
        // Only a listed entry raises the version later entries must beat.
        known = row.Number;
        m_rows.push_back(row);
        FUpdatesAvailable = true;
        m_window.SetStatusText(status(Text(QStringLiteral("IDS_37"))));
        m_window.ShowWhatsNew();
        m_window.RowsChanged();
    }
    FExeVersion = exeVersion;
    FDBVersion = dbVersion;
    if (m_rows.empty()) {
        m_window.SetStatusText(status(fillIn(Text(QStringLiteral("IDS_29")), {QString::fromLatin1(vx::kProductTitle)})));
        m_window.SetListCaption(Text(QStringLiteral("IDS_22")));
    }
}

bool TUpdateEngine::probeRow(TUpdateRow &row)
{
    int httpStatus = 0;
    QString error;
    // Also fills in the row's date and size. Getting an answer is not enough: a status such as 404
    // rejects the row, with error code 0 because the connection itself worked.
    if (vx::QueryRemoteFile(row.URL, httpStatus, row.LastModified, row.Size, error, transferOptions())) {
        if (httpStatus >= 200 && httpStatus <= 299)
            return true;
        // The file is not there (or not served): nothing to offer.
        error = QStringLiteral("%1: %2 %3").arg(row.URL).arg(httpStatus).arg(error);
        FErrorCode = 0;
    } else {
        FErrorCode = vx::lastInternetError();
    }
    if (!BackgroundMode)
        m_window.Warning(error);
    return false;
}

void TUpdateEngine::DownloadUpdates()
{
    m_cancelled = false;
    m_running = true;
    m_window.SetProgress(0, 0);
    m_window.SetStatusText(status(Text(QStringLiteral("IDS_15"))));
    m_window.SetBusy(true);
    QString failure;
    try {
        requirePublicKey();
        for (TUpdateRow &row : m_rows) {
            // Rows downloaded earlier are skipped, so a repeated call continues with what is still
            // missing.
            if (!row.Checked || !row.LocalFile.isEmpty())
                continue;
            const QString local = vx::LocalDownloadName(row.URL);
            // Rows whose addresses end in the same name share the file: the
            // earlier row's download is gone.
            for (TUpdateRow &other : m_rows)
                if (&other != &row && other.LocalFile == local) {
                    other.LocalFile.clear();
                    other.Signature.clear();
                }
            QString error;
            int httpStatus = 0;
            const auto progress = [this](qint64 received, qint64 total) { m_window.SetProgress(received, total); };
            QByteArray signature;
            // The signature is requested only after the file itself has arrived.
            bool ok = vx::DownloadFile(row.URL, local, error, httpStatus, progress, transferOptions())
                      && fetchSignature(row.URL, signature, error);
            if (ok && !vx::verifyUpdateFile(local, signature, m_publicKey)) {
                error = fillIn(Text(QStringLiteral("IDS_BadSignature")), {QFileInfo(local).fileName()});
                ok = false;
            }
            // Signed, but maybe another of the publisher's files (an older
            // one, or one listed for another entry).
            if (ok && !row.Digest.isEmpty() && !vx::updateFileMatchesDigest(local, row.Digest)) {
                error = fillIn(Text(QStringLiteral("IDS_NotTheListedFile")), {QFileInfo(local).fileName()});
                ok = false;
            }
            if (!ok) {
                QFile::remove(local); // an unproven file is never kept
                failure = Text(QStringLiteral("IDS_16")) + QLatin1Char('\n') + Text(QStringLiteral("IDS_17"))
                          + QLatin1Char(' ') + error;
                // The first failure ends the whole run; rows finished before it keep their files.
                break;
            }
            // Set after the tests have passed, so a filled LocalFile marks a download that was
            // proven when it was made.
            row.LocalFile = local;
            row.Signature = signature;
            FDownloadsAvailable = true;
            m_window.ShowWhatsNew();
            m_window.RowsChanged();
        }
    } catch (const vx::Error &e) {
        failure = Text(QStringLiteral("IDS_16")) + QLatin1Char('\n') + Text(QStringLiteral("IDS_17")) + QLatin1Char(' ')
                  + e.message();
    }
    m_running = false;
    m_window.SetBusy(false);
    // Set before the failure is looked at, so that in the foreground the failure text replaces it.
    m_window.SetStatusText(status(Text(QStringLiteral("IDS_24"))));
    m_window.RowsChanged();
    if (!failure.isEmpty()) {
        if (BackgroundMode)
            m_window.Terminate();
        else
            m_window.SetStatusText(status(failure));
        return;
    }
    // With mode 0 nobody has been told of the updates yet, so the announcement comes once files
    // are ready. A failure has already returned above.
    if (BackgroundMode && g_UpdateMode == 0) {
        if (FDownloadsAvailable)
            m_window.Announce(Text(QStringLiteral("IDS_19")));
        else
            m_window.Terminate();
    }
}

void TUpdateEngine::InstallUpdates()
{
    QString current;
    try {
        for (const TUpdateRow &row : m_rows) {
            // Rows that are not ticked, not downloaded or whose file has since vanished are passed
            // over without a message.
            if (!row.Checked || row.LocalFile.isEmpty() || !QFileInfo::exists(row.LocalFile))
                continue;
            current = QFileInfo(row.LocalFile).fileName();
            // Checked again, before anything opens it: the file must still be
            // the one whose signature was proven...
            if (m_publicKey.isEmpty())
                requirePublicKey();
            if (!vx::verifyUpdateFile(row.LocalFile, row.Signature, m_publicKey))
                throw vx::Error(fillIn(Text(QStringLiteral("IDS_BadSignature")), {current}));
            // ...and the one the signed information file lists for this entry.
            if (row.Digest.isEmpty())
                throw vx::Error(fillIn(Text(QStringLiteral("IDS_NoDigest")), {current}));
            if (!vx::updateFileMatchesDigest(row.LocalFile, row.Digest))
                throw vx::Error(fillIn(Text(QStringLiteral("IDS_NotTheListedFile")), {current}));
            // A program update is never unpacked into the database folder.
            if (row.Kind == TUpdateRow::ukDatabase && row.LocalFile.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
                vx::InstallDatabaseArchive(row.LocalFile, DatabaseFolder.isEmpty() ? TDM::ResolveDatabaseFolder()
                                                                                    : DatabaseFolder);
                // Reached only when the archive was installed without an error, so a failed
                // install leaves the recorded version alone and the update can be offered again.
                WriteDBVersion(row.Number); // the version actually installed
            } else if (!OpenFile || !OpenFile(row.LocalFile)) {
                throw vx::Error(fillIn(Text(QStringLiteral("IDS_SetupNotOpened")), {current}));
            }
        }
    } catch (const vx::Error &e) {
        // The first error also ends the loop: later rows are not tried, and those already
        // installed stay installed.
        m_window.ReportError(Text(QStringLiteral("IDS_InstallFailed")) + QLatin1Char('\n') + e.message());
    }
    m_window.Terminate();
}
