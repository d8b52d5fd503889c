/*
 * Connects to a server by FTP or SFTP to move one file, or saves an HTTP reply to disk, and turns
 * failures into false plus a text. Both ConnectFTPAsking overloads only wrap their client's calls
 * in lambdas for connectAsking, which holds the single retry after an unknown host key.
 * TransferProjectFile runs connection, hook and transfer in that order on the shared client.
 * SaveURLToFile needs no session: it has the reply in memory before it touches the local file.
 */
#include "web/ztInternetTransfer.h"

#include "core/ztClasses.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QIODevice>

namespace {

bool connectProject(const TZTProject &Project, const TProjectTransferHooks &Hooks, QString &ErrorText)
{
    return ConnectFTPAsking(Project.FTPProtocol(), Project.HostName, Project.HostPort, Project.Passive,
                            Project.Password(), Project.FTPUserName, Hooks.AcceptUnknownHostKey, ErrorText);
}

} // namespace

namespace {

// Connects; a host key not recorded yet is put to the user once, and on
// consent recorded and the connection made again.
bool connectAsking(const std::function<bool()> &connect, const std::function<TSSHHostKey()> &unknownKey,
                   const std::function<QString()> &lastError,
                   const std::function<bool(const TSSHHostKey &Key)> &AcceptUnknownHostKey,
                   QString &ErrorText)
{
    if (connect())
        return true;
    // A null key sends the failure down the ordinary error path, so the user is asked only when
    // the client names a host key.
    const TSSHHostKey key = unknownKey();
    // A changed key may mean someone sits between us and the server: never asked.
    if (key.isNull() || key.Changed || !AcceptUnknownHostKey) {
        ErrorText = lastError();
        return false;
    }
    // Fetched before the hook runs, so a refusal reports the error of the failed connection
    // whatever the hook does meanwhile.
    const QString refused = lastError();
    if (!AcceptUnknownHostKey(key)) {
        ErrorText = refused;
        return false;
    }
    // Recording must come before the second attempt, which repeats the same call and would
    // otherwise meet the same unknown key.
    if (!FTPAcceptHostKey(key)) {
        ErrorText = QStringLiteral("The server's host key could not be recorded in \"%1\".")
                        .arg(FTPKnownHostsFile());
        return false;
    }
    // The last attempt: if it fails too, even over a host key, its error is returned and nobody is
    // asked again.
    if (connect())
        return true;
    ErrorText = lastError();
    return false;
}

} // namespace

bool ConnectFTPAsking(TFTPServerType Protocol, const QString &Host, int Port, bool Passive,
                      const QString &Password, const QString &UserName,
                      const std::function<bool(const TSSHHostKey &Key)> &AcceptUnknownHostKey,
                      QString &ErrorText)
{
    return connectAsking(
        [&] { return InitializeFTP(Protocol, Host, QString::number(Port), Passive, Password, UserName); },
        [] { return FTPUnknownHostKey(); }, [] { return FTPLastError(); }, AcceptUnknownHostKey, ErrorText);
}

bool ConnectFTPAsking(TKDFTPClient &Client, const QString &Host, int Port, bool Passive,
                      const QString &Password, const QString &UserName,
                      const std::function<bool(const TSSHHostKey &Key)> &AcceptUnknownHostKey,
                      QString &ErrorText)
{
    return connectAsking([&] { return Client.Connect(Host, QString::number(Port), Passive, Password, UserName); },
                         [&] { return Client.UnknownHostKey(); }, [&] { return Client.LastError(); },
                         AcceptUnknownHostKey, ErrorText);
}

bool TransferProjectFile(const TZTProject &Project, bool Upload, const QString &RemoteFile,
                         const QString &LocalFile, QString &ErrorText,
                         const TProjectTransferHooks &Hooks)
{
    ErrorText.clear();
    // Declared outside the try block, so the session still exists while FTPLastError is read and
    // the handlers run; it ends on every return and on the rethrow.
    FTPSessionGuard session;
    try {
        if (!connectProject(Project, Hooks, ErrorText))
            return false;
        if (Hooks.OnConnected)
            Hooks.OnConnected();
        const bool ok = Upload ? FTPPutFile(LocalFile, RemoteFile, Hooks.OnProgress)
                               : FTPGetFile(LocalFile, RemoteFile, Hooks.OnProgress);
        if (!ok)
            ErrorText = FTPLastError();
        return ok;
    } catch (const vx::SilentAbort &) {
        // Handlers are tried in order, so the abort is named ahead of the broader types that could
        // turn it into a plain false.
        throw;
    } catch (const vx::Error &e) {
        ErrorText = e.message();
    } catch (const std::exception &e) {
        ErrorText = QString::fromLocal8Bit(e.what());
    }
    return false;
}

bool SaveURLToFile(const QString &URL, const QString &LocalFile, QString &ErrorText,
                   const vx::HttpOptions &Options)
{
    ErrorText.clear();
    THttpDownload reply;
    // The shared download lets 403 and 5xx pass (their pages count for link
    // checks); as a file they are an error page, not the file asked for.
    if (!DownloadURL(URL, reply, Options) || reply.StatusCode >= 400) {
        // The number stands in when the server sent no reason: status 404 with an empty text gives
        // "HTTP status 404".
        ErrorText = reply.StatusText.isEmpty() ? QStringLiteral("HTTP status %1").arg(reply.StatusCode)
                                               : reply.StatusText;
        return false;
    }
    try {
        vx::saveFileSafely(LocalFile, [&reply](QIODevice &out) { out.write(reply.Data); });
    } catch (const vx::Error &e) {
        ErrorText = e.message();
        return false;
    }
    return true;
}
