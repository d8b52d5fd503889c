/*
 * Checks a project's upload location step by step and reports the first thing that fails. A local
 * location is checked with file system calls alone; a remote one goes through a client that lives
 * only for this call, in the order connect, change folder, look for the home page.
 */
#include "core/ztLocationTest.h"

#include "web/ztInternetTransfer.h"

#include <QDir>
#include <QFileInfo>

QString RemoteDefaultFile(const QString &path, const QString &name)
{
    // One pass only halves a run of slashes, hence the loop: "/a///" and "b" join to "/a////b",
    // then "/a//b", then "/a/b".
    QString file = path + QLatin1Char('/') + name;
    while (file.contains(QStringLiteral("//")))
        file.replace(QStringLiteral("//"), QStringLiteral("/"));
    return file;
}

TLocationTestResult TestLocation(const TLocationSettings &s,
                                 const std::function<bool(const TSSHHostKey &Key)> &AcceptUnknownHostKey,
                                 const std::atomic_bool *Cancel)
{
    TLocationTestResult r;
    const QString defaultFile = s.DefaultFile.trimmed();
    if (s.Type == tlLocal) {
        const QString folder = s.LocalFolder.trimmed();
        if (folder.isEmpty())
            r.Failure = TLocationFailure::NoLocalFolder;
        else if (!QFileInfo(folder).isDir())
            r = {TLocationFailure::LocalFolderMissing, folder, {}};
        else if (!defaultFile.isEmpty() && !QFileInfo(QDir(folder).filePath(defaultFile)).isFile())
            r = {TLocationFailure::DefaultFileMissing, defaultFile, {}};
        return r;
    }
    const QString host = s.Host.trimmed(), path = s.Path.trimmed();
    if (host.isEmpty())
        return {TLocationFailure::NoHost, {}, {}};
    if (path.isEmpty())
        return {TLocationFailure::NoPath, {}, {}};
    TKDFTPClient client(s.Type == tlSFTP ? ftpstSFTP : ftpstFTP);
    // Handed over before connecting, so that the flag is in place for the log-on as well.
    client.SetCancelFlag(Cancel);
    // Whatever failed after Cancel failed because of it.
    const auto failure = [Cancel](TLocationFailure f, const QString &arg, const QString &detail) {
        // The flag is looked at only once a step has failed; if it is set after the last step
        // succeeded, the result is still a success.
        if (Cancel && Cancel->load())
            return TLocationTestResult{TLocationFailure::Cancelled, {}, detail};
        return TLocationTestResult{f, arg, detail};
    };
    QString error;
    if (!ConnectFTPAsking(client, host, s.Port, s.Passive, s.Password, s.UserName, AcceptUnknownHostKey, error))
        return failure(TLocationFailure::ConnectFailed, {}, error);
    if (!client.ChangeDir(path))
        return failure(TLocationFailure::FolderMissing, path, client.LastError());
    if (!defaultFile.isEmpty() && !client.FileExists(RemoteDefaultFile(path, defaultFile)))
        return failure(TLocationFailure::DefaultFileMissing, defaultFile, client.LastError());
    return r;
}
