#pragma once
// Points a project's file access at a loopback FTP server: upload and
// download go to the server's user, below AHostDir.
#include "core/ztClasses.h"
#include "fixtures/FtpTestServer.h"

namespace vx::test {

inline void UseFtpSite(TZTProject &AProject, const FtpTestServer &AServer, const QString &AHostDir)
{
    AProject.LocationType = tlFTP;
    AProject.HostName = AServer.host();
    AProject.HostPort = AServer.port();
    AProject.FTPUserName = AServer.user();
    AProject.SetPassword(AServer.password());
    AProject.HostDir = AHostDir;
}

} // namespace vx::test
