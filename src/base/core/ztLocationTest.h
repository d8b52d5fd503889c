#pragma once
// The test of a project's upload access: the local folder (and its home
// page) exists, or the FTP/SFTP server takes the log-on, has the folder and
// the home page in it. The project windows show the outcome in their own
// texts.
#include "core/ztClasses.h"
#include "generalutils/muFTPLib.h"

#include <QString>

#include <atomic>
#include <functional>

struct TLocationSettings
{
    TLocationType Type = tlLocal;
    QString LocalFolder;
    QString Host;
    int Port = 21;
    QString Path; // the site's folder on the server
    QString UserName;
    QString Password;
    bool Passive = true;
    QString DefaultFile; // the home page's file name; empty: not checked
};

enum class TLocationFailure {
    None,
    NoLocalFolder,      // no folder given
    LocalFolderMissing, // Arg: the folder
    DefaultFileMissing, // Arg: the file name
    NoHost,
    NoPath,
    ConnectFailed,      // Detail: the client's error text
    FolderMissing,      // Arg: the server folder
    Cancelled,          // the cancel flag was set
};

struct TLocationTestResult
{
    TLocationFailure Failure = TLocationFailure::None;
    QString Arg;
    QString Detail;
    bool ok() const { return Failure == TLocationFailure::None; }
};

// The home page's path on the server: path + "/" + name with every "//"
// made one "/".
QString RemoteDefaultFile(const QString &path, const QString &name);

// Runs the test with a transfer client of its own, so any thread may run
// it. AcceptUnknownHostKey is asked about an SFTP host key that is not
// recorded yet (not set: such a server fails); it runs on the calling
// thread. Blocks while it talks to the server; setting *Cancel (from any
// thread) ends the test within about a second as Cancelled.
TLocationTestResult TestLocation(const TLocationSettings &settings,
                                 const std::function<bool(const TSSHHostKey &Key)> &AcceptUnknownHostKey,
                                 const std::atomic_bool *Cancel = nullptr);
