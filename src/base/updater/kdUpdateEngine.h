#pragma once
// The update service's work, apart from its window: the check against the
// publisher's update information file, the download of the chosen updates
// and their installation. The window (or a test) supplies the
// IUpdateWindow through which the engine reports, and runs the commands.
//
// Nothing is listed, downloaded or installed without a valid signature of
// the publisher: the information file and every update file carry a detached
// Ed25519 signature at their address followed by ".sig".
#include "web/ThisAndThatHttp.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TsiLang;

// Path of the information file and of the default setup on the update server.
inline constexpr const char *kUpdateInfoPath = "/download/vantrix11.info";
inline constexpr const char *kDefaultSetupPath = "/download/vantrix11.exe";
// The main program, which must lie beside the update service.
inline constexpr const char *kMainProgramFile = "vantrix11";

// The settings the update service reads and the ones it writes.
QStringList UpdaterSettingNames();
void LoadUpdaterSettings();
// Writes g_LastCheck, g_UpdateInterval and g_UpdateMode; vx::Error on failure.
void SaveUpdaterSettings();

// The installed database version: the value "DB" directly under the
// program's key, "4.0.0" when missing.
QString ReadDBVersion();
void WriteDBVersion(const QString &Version);

// True when Candidate is newer than Current within the same major version
// (three dot-separated numbers; a part that is not a number counts as 0; a
// version with fewer than two dots is never newer).
bool IsNewerVersion(const QString &Current, const QString &Candidate);

// Importance of an entry: 0 optional .. 3 critical; a missing or non-numeric
// value is 1; a number outside 0..3 is kept as unknown (-1).
int ParseImportance(const QString &Text);

struct TUpdateRow
{
    enum TKind { ukProgram, ukDatabase };
    TKind Kind = ukProgram;
    QString Name;
    QString Number;
    int Importance = 1;
    QDateTime LastModified; // UTC
    qint64 Size = -1;       // -1: the server gave no length
    QString URL;
    QString LocalFile;      // empty until downloaded
    QByteArray Signature;   // of the downloaded file
    // SHA-256 of the file the information file lists for this entry; empty
    // when it gives none (or none that reads): such a file is never installed.
    QByteArray Digest;
    bool Checked = true;

    QString Caption() const { return QStringLiteral("%1 %2").arg(Name, Number); }
};

class TXmlNode;

// One program or database entry of an information file as it stands.
struct TUpdateEntry
{
    TUpdateRow::TKind Kind = TUpdateRow::ukProgram;
    QString Name;
    QString Number;
    int Importance = 1;
    QString SetupFile;  // as written; empty: the default setup
    QByteArray Digest;  // from the "sha256" attribute; empty when missing or not 64 hex digits
};

// The entries below the root element, in document order; elements that are
// neither a program nor a database entry are left out.
std::vector<TUpdateEntry> ReadUpdateEntries(const TXmlNode &Root);

// What the engine needs of its window.
class IUpdateWindow
{
public:
    virtual ~IUpdateWindow() = default;
    // The status line, "Status:" included.
    virtual void SetStatusText(const QString &Text) = 0;
    // The caption above the list ("Found updates:" / "No updates available").
    virtual void SetListCaption(const QString &Text) = 0;
    // Disables the window while the check runs.
    virtual void SetBusy(bool Busy) = 0;
    // Maximum -1: unknown length; 0/0 resets the bar.
    virtual void SetProgress(qint64 Position, qint64 Maximum) = 0;
    // The rows changed: refresh the list and the buttons.
    virtual void RowsChanged() = 0;
    virtual void ShowWhatsNew() = 0;
    // A warning box (interactive runs only).
    virtual void Warning(const QString &Text) = 0;
    // A message box reporting an installation failure.
    virtual void ReportError(const QString &Text) = 0;
    // The tray notice of a background run.
    virtual void Announce(const QString &Message) = 0;
    // Ends the program.
    virtual void Terminate() = 0;
};

class TUpdateEngine
{
public:
    // Texts come from Texts (the window's table, "kdUpdate"); without one the
    // engine loads that table itself.
    explicit TUpdateEngine(IUpdateWindow &Window, TsiLang *Texts = nullptr);
    ~TUpdateEngine();

    // Set by the program from its command line; a run whose window the user
    // opened from the tray notice is interactive from then on.
    bool BackgroundMode = false;
    // Where the main program must lie (the update service's own folder).
    QString ProgramFolder;
    // The installed program version (the build's own).
    QString InstalledVersion;
    // Where database archives are unpacked.
    QString DatabaseFolder;
    // Opens a verified program setup with the desktop's default program.
    std::function<bool(const QString &FileName)> OpenFile;
    // Transfer options; the engine adds its cancel check.
    vx::HttpOptions HttpOptions = vx::httpDefaults();

    // The whole check (runs once per start).
    void CheckForUpdates();
    // Lists the entries of a verified information file fetched from InfoURL.
    // vx::Error when the file cannot be read or holds no update list.
    void ParseInfoFile(const QString &FileName, const QString &InfoURL);
    // The Download command: fetches the ticked rows not yet downloaded.
    void DownloadUpdates();
    // The Install command; the program ends afterwards in every outcome.
    void InstallUpdates();
    // Stops a running transfer (the Close button while busy).
    void Cancel() { m_cancelled = true; }
    bool Running() const { return m_running; }

    std::vector<TUpdateRow> &Rows() { return m_rows; }
    const std::vector<TUpdateRow> &Rows() const { return m_rows; }
    QString ImportanceText(int Importance) const;
    QString Text(const QString &Key) const;

    QString FExeVersion;
    QString FDBVersion;
    bool FUpdatesAvailable = false;
    bool FDownloadsAvailable = false;
    int FErrorCode = 0;

private:
    QString status(const QString &text) const;
    QString updateBaseURL() const;
    void requirePublicKey();
    bool fetchSignature(const QString &url, QByteArray &signature, QString &error);
    bool probeRow(TUpdateRow &row);
    vx::HttpOptions transferOptions();

    IUpdateWindow &m_window;
    TsiLang *m_texts;
    std::unique_ptr<TsiLang> m_ownTexts;
    std::vector<TUpdateRow> m_rows;
    QByteArray m_publicKey;
    bool m_cancelled = false;
    bool m_running = false;
};
