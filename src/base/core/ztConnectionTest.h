#pragma once
// The connection test: one GET request to the product's connection-check
// address, directly or through a proxy, with every event of the request
// written to a log, and the log mailed to the support address through the
// desktop's mail program. Credentials never reach the log in readable form.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vx {

struct ConnectionTestOptions
{
    QString url;            // the connection-check address
    QString expectedAnswer; // the body a working connection gets
    bool useProxy = false;
    int proxyType = 1;      // as g_HTTPProxyType: 1 HTTP, 2 SOCKS4, 3 SOCKS4A, 4 SOCKS5
    QString proxy, proxyPort, proxyUser, proxyPassword;
    int timeoutSec = 30;
};

// The log's opening lines: startText ("Log Started - ") with the time, the
// proxy settings (user name and password as one asterisk per character), and
// the empty lines around them.
QStringList connectionTestLogHeader(const ConnectionTestOptions &options, const QString &startText,
                                    const QDateTime &now);

// Runs the request and appends one line per event to log:
//   "<event> (hh:mm:ss.zzz): <last response line> <detail>"
// True when the body equals the expected answer; otherwise false with the
// reason in error (the caller logs it).
bool runConnectionTest(const ConnectionTestOptions &options, QStringList &log, QString &error);

// A request or header line as the log shows it: the value of a header that
// carries credentials (Authorization, Proxy-Authorization) and the user part
// of an address replaced by asterisks.
QString maskCredentials(const QString &line);

// The mail program: "xdg-email" found on PATH unless set (tests).
QString mailProgram();
void setMailProgram(const QString &program);

enum class MailResult { Sent, NoMailClient, Failed, BadAddress };
// Hands a mail to the desktop's mail program (an argument list, never a
// shell) and waits for it to take the mail, letting the event loop run.
// attachment: a file to attach, none when empty.
MailResult sendMailWithDesktop(const QString &to, const QString &subject, const QString &body,
                               const QString &attachment = QString());

} // namespace vx
