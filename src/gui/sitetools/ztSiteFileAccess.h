#pragma once
// The site checker's access to the files behind the project's pages, for
// every view: a copy over HTTP when the project has no file access, a plain
// copy from the local folder, else FTP or SFTP with the project's access.
#include <QString>

class QMenu;
class QWidget;

// Copies ARemoteFile (the page's address without file access, else its name
// on the server or in the local folder) into ALocalFile. Unless ASilent a
// failure is shown; no window at all when ASilent. True on success.
bool SiteCheckerGetRemoteFile(const QString &ALocalFile, const QString &ARemoteFile, bool ASilent);

// The name GetRemoteFile takes for a page of the current project.
QString RemoteNameOf(const QString &AURL);

// "Open with..." for a page of the current project: the programs for its
// file type when AEnabled, else a disabled menu.
void FillPageOpenWith(QMenu *AMenu, const QString &AURL, bool AEnabled, QWidget *AOwner);
// Opens the page's file with AProgram: the file itself in a local project,
// else a fetched copy. Failures are shown.
void OpenPageWith(QWidget *AOwner, const QString &AURL, const QString &AProgram);
