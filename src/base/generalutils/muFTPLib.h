#pragma once
// One blocking FTP/SFTP client for the whole program (upload of site files,
// connection tests). Built on libcurl (ftp, ftps, sftp over libssh2).
//
// Calling order: InitializeFTP, any number of transfers and tests,
// FTPLastError after a failure, FinalizeFTP (also after a failed connect).
// Those routines share one client: main thread only. A TKDFTPClient of its
// own may run on any thread; its progress handler runs on that thread.
//
// SFTP host keys are checked against our own known_hosts file. A key that is
// not in it makes InitializeFTP fail; FTPUnknownHostKey() then describes it, so
// the caller can ask the user and, on consent, call FTPAcceptHostKey() and
// connect again. A key that differs from the recorded one is always refused.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

enum TFTPServerType { ftpstFTP, ftpstSFTP, ftpstFTPS, ftpstFTPES };

// ACurrent bytes of ATotal (0 when unknown) are done; set AClose to stop.
using TFTPProgressEvent = std::function<void(qint64 ACurrent, qint64 ATotal, bool &AClose)>;

// An SSH server's host key as the server presented it.
struct TSSHHostKey
{
    QString Host;
    int Port = 22;
    QByteArray KeyType;   // "ssh-ed25519", "ecdsa-sha2-nistp256", "ssh-rsa"...
    QByteArray KeyBase64; // the key blob as in a known_hosts line
    QString Fingerprint;  // "SHA256:..." as OpenSSH shows it
    bool Changed = false; // a different key is recorded for this host

    bool isNull() const { return KeyBase64.isEmpty(); }
    // "[host]:port type key" (plain "host" for port 22).
    QByteArray KnownHostsLine() const;
};

// Program-wide transfer settings; the defaults suit interactive use.
struct TFTPSettings
{
    QString KnownHostsFile;  // empty: "known_hosts" in the user's config folder
    QString PrivateKeyFile;  // SFTP log-on by key (empty: password only)
    QString PublicKeyFile;   // optional; derived from the private key when empty
    QString CaFile;          // extra CA to trust for FTP over TLS (empty: system's)
    int ConnectTimeoutSec = 30;
    int StallTimeoutSec = 60; // a transfer without progress this long fails
};

void FTPSetSettings(const TFTPSettings &Settings);
TFTPSettings FTPSettings();
QString FTPKnownHostsFile(); // the file actually used

class TKDFTPClient
{
public:
    explicit TKDFTPClient(TFTPServerType AProtocol);
    ~TKDFTPClient();
    TKDFTPClient(const TKDFTPClient &) = delete;
    TKDFTPClient &operator=(const TKDFTPClient &) = delete;

    TFTPServerType Protocol() const { return FProtocol; }

    // While *Flag is true every operation of this client, the log-on too,
    // ends within about a second as cancelled. Another thread may set the
    // flag; it must outlive the client's operations.
    void SetCancelFlag(const std::atomic_bool *Flag) { FCancel = Flag; }

    bool Connect(const QString &Host, const QString &Port, bool Passive,
                 const QString &Password, const QString &UserName);
    // LocalFile is replaced only by a complete download; a file larger than
    // the download limit (vx::downloadSizeLimit) is not fetched.
    bool GetFile(const QString &LocalFile, const QString &RemoteFile, TFTPProgressEvent OnProgress);
    // RemoteFile is replaced only by a complete upload; a failed or cancelled
    // one leaves it as it was.
    bool PutFile(const QString &LocalFile, const QString &RemoteFile, TFTPProgressEvent OnProgress);
    bool ChangeDir(const QString &RemoteDir);
    bool FileExists(const QString &RemoteFile);
    QString LastError() const;
    const TSSHHostKey &UnknownHostKey() const { return FHostKey; }

private:
    struct Private;
    friend struct Private;

    TFTPServerType FProtocol;
    TFTPProgressEvent FFTPProgressEvent;
    qint64 FFileSize = 0;
    QString FLastError;
    QString FServerReply;   // last reply line of an FTP server in this operation
    TSSHHostKey FHostKey;   // the refused key of the last connect
    const std::atomic_bool *FCancel = nullptr;
    std::unique_ptr<Private> d;
};

bool InitializeFTP(TFTPServerType Protocol, const QString &Host, const QString &Port, bool Passive,
                   const QString &Password, const QString &UserName);
void FinalizeFTP();
bool FTPGetFile(const QString &LocalFile, const QString &RemoteFile,
                const TFTPProgressEvent &OnProgress = {});
bool FTPPutFile(const QString &LocalFile, const QString &RemoteFile,
                const TFTPProgressEvent &OnProgress = {});
bool FTPChangeDir(const QString &RemoteDir);
bool FTPFileExists(const QString &RemoteFile);
QString FTPLastError();

// The host key the last InitializeFTP refused (null when none was refused).
TSSHHostKey FTPUnknownHostKey();
// Records Key in our known_hosts file so the next InitializeFTP accepts it.
// A key marked Changed is never recorded (returns false).
bool FTPAcceptHostKey(const TSSHHostKey &Key);
