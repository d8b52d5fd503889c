#pragma once
// Moving one file of the user's website between this computer and the site:
// FTP or SFTP with the project's upload access, or an HTTP download of an
// address. The progress window (gui, ztInternetProgress) drives these through
// hooks; unattended callers use them directly.
//
// Both routines block the calling thread and report failure by a false result
// and a readable text. A download replaces an existing local file only when
// it is complete: a failed or cancelled one leaves the old file as it was.
#include "generalutils/muFTPLib.h"
#include "web/ThisAndThatHttp.h"

#include <QString>

#include <functional>

class TZTProject;

struct TProjectTransferHooks
{
    // Asked when an SFTP server shows a host key that is not recorded yet;
    // true records the key and connects again. Not set: the connection fails.
    // A key that differs from the recorded one is refused without asking.
    std::function<bool(const TSSHHostKey &Key)> AcceptUnknownHostKey;
    // Runs once the connection stands, right before the transfer.
    std::function<void()> OnConnected;
    // Runs inside the transfer client: it must not throw.
    TFTPProgressEvent OnProgress;
};

// Ends the one transfer client's session (FinalizeFTP) when it goes out of
// scope, also when a hook raises.
struct FTPSessionGuard
{
    FTPSessionGuard() = default;
    FTPSessionGuard(const FTPSessionGuard &) = delete;
    FTPSessionGuard &operator=(const FTPSessionGuard &) = delete;
    ~FTPSessionGuard() { FinalizeFTP(); }
};

// Connects the one transfer client (InitializeFTP); when an SFTP server shows
// a host key that is not recorded yet, AcceptUnknownHostKey decides as for
// the transfers below. The caller ends the session with FinalizeFTP, also
// after a failure. ErrorText tells why it failed.
bool ConnectFTPAsking(TFTPServerType Protocol, const QString &Host, int Port, bool Passive,
                      const QString &Password, const QString &UserName,
                      const std::function<bool(const TSSHHostKey &Key)> &AcceptUnknownHostKey,
                      QString &ErrorText);
// The same with a client of the caller's own, for a thread other than the
// main one (each thread its own client).
bool ConnectFTPAsking(TKDFTPClient &Client, const QString &Host, int Port, bool Passive,
                      const QString &Password, const QString &UserName,
                      const std::function<bool(const TSSHHostKey &Key)> &AcceptUnknownHostKey,
                      QString &ErrorText);

// Downloads RemoteFile from the project's server into LocalFile (Upload
// false) or uploads LocalFile as RemoteFile (Upload true), over the protocol
// the project's location type asks for. The connection exists only during
// the call. ErrorText is empty on success. vx::SilentAbort raised by a hook
// passes on after the connection is closed; other errors become false.
bool TransferProjectFile(const TZTProject &Project, bool Upload, const QString &RemoteFile,
                         const QString &LocalFile, QString &ErrorText,
                         const TProjectTransferHooks &Hooks = {});

// Downloads URL and writes the bytes the server sent, unchanged, into
// LocalFile. An HTTP error status (every 4xx and 5xx, 403 too) is a failure:
// an error page is never saved as the file. ErrorText is empty on success.
bool SaveURLToFile(const QString &URL, const QString &LocalFile, QString &ErrorText,
                   const vx::HttpOptions &Options = vx::httpDefaults());
