#include "core/ztLocationTest.h"

#include "web/ztInternetTransfer.h"

#include <QDir>
#include <QFileInfo>

QString RemoteDefaultFile(const QString &path, const QString &name)
{
    QString file = path + QLatin1Char('/') + name;
    while (file.contains(QStringLiteral("//")))
        file.replace(QStringLiteral("//"), QStringLiteral("/"));
    return file;
}

TLocationTestResult TestLocation(const TLocationSettings &s,
                                 const std::function<bool(const TSSHHostKey &Key)> &AcceptUnknownHostKey)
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
    FTPSessionGuard session;
    QString error;
    if (!ConnectFTPAsking(s.Type == tlSFTP ? ftpstSFTP : ftpstFTP, host, s.Port, s.Passive, s.Password,
                          s.UserName, AcceptUnknownHostKey, error))
        return {TLocationFailure::ConnectFailed, {}, error};
    if (!FTPChangeDir(path))
        return {TLocationFailure::FolderMissing, path, FTPLastError()};
    if (!defaultFile.isEmpty() && !FTPFileExists(RemoteDefaultFile(path, defaultFile)))
        return {TLocationFailure::DefaultFileMissing, defaultFile, FTPLastError()};
    return r;
}
