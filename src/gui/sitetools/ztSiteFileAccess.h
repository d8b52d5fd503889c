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

// "Open with...": starts AProgram on the site file of a page of the current
// project (the file itself in a local folder, else a fresh copy fetched into
// the private temporary folder). Failures are shown over AOwner; false then.
bool OpenSiteFileWith(QWidget *AOwner, const QString &AURL, const QString &AProgram);
// "Open with..." for a page of the current project: the programs for its
// file type when AEnabled (each opens the file as OpenSiteFileWith does),
// else a disabled menu.
void FillPageOpenWith(QMenu *AMenu, const QString &AURL, bool AEnabled, QWidget *AOwner);
