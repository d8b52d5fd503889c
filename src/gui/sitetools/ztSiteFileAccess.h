#pragma once
// The site checker's access to the files behind the project's pages, for
// every view: a copy over HTTP when the project has no file access, a plain
// copy from the local folder, else FTP or SFTP with the project's access.
#include <QString>

class QWidget;

// Copies ARemoteFile (the page's address without file access, else its name
// on the server or in the local folder) into ALocalFile. Unless ASilent a
// failure is shown; no window at all when ASilent. True on success.
bool SiteCheckerGetRemoteFile(const QString &ALocalFile, const QString &ARemoteFile, bool ASilent);

// The name GetRemoteFile takes for a page of the current project.
QString RemoteNameOf(const QString &AURL);
