#include "core/ztConnectionTest.h"

#include "core/ztUtilsExt.h"
#include "platform/Wait.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztFailureText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTime>

#include <curl/curl.h>

namespace vx {

namespace {

const char *const kUserAgent = "Mozilla/3.0 (compatible)";
const char *const kAccept = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
constexpr int kMaxRedirects = 5;
constexpr int kMailWaitMs = 60000;

QString asterisks(const QString &text)
{
    return QString(text.size(), QLatin1Char('*'));
}

QString &mailProgramOverride()
{
    static QString program;
    return program;
}

// What the request's events write to the log.
struct EventLog
{
    QStringList *log = nullptr;
    bool socks = false;
    bool socksConnected = false;
    bool docBegun = false;
    QString lastResponse; // the last status line received

    void add(const char *event, const QString &detail = QString())
    {
        log->append(QStringLiteral("%1 (%2): %3 %4")
                        .arg(QLatin1String(event), QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")),
                             lastResponse, detail));
    }
};

int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    auto *events = static_cast<EventLog *>(self);
    const QByteArray block(data, qsizetype(size));
    switch (type) {
    case CURLINFO_HEADER_OUT: {
        if (events->socks && !events->socksConnected) {
            events->socksConnected = true; // the request goes out: the tunnel stands
            events->add("HttpCli1SocksConnected", QStringLiteral("ErrorCode=0"));
        }
        const QList<QByteArray> lines = block.split('\n');
        const QString first = QString::fromLatin1(lines.value(0).trimmed());
        events->add("HttpCli1BeforeHeaderSend", first.section(QLatin1Char(' '), 0, 0));
        events->add("HttpCli1RequestHeaderBegin");
        for (const QByteArray &raw : lines) {
            const QString line = QString::fromLatin1(raw.trimmed());
            if (!line.isEmpty())
                events->add("HttpCli1Command", maskCredentials(line));
        }
        events->add("HttpCli1RequestHeaderEnd");
        events->add("HttpCli1SendBegin");
        events->docBegun = false;
        break;
    }
    case CURLINFO_DATA_OUT:
        events->add("HttpCli1SendData");
        break;
    case CURLINFO_HEADER_IN: {
        const QString line = QString::fromLatin1(block.trimmed());
        if (line.startsWith(QLatin1String("HTTP/")))
            events->lastResponse = line;
        break;
    }
    case CURLINFO_DATA_IN:
        if (!events->docBegun) {
            events->docBegun = true;
            events->add("HttpCli1DocBegin");
        }
        events->add("HttpCli1DocData");
        break;
    default:
        break; // libcurl's own notes may name the proxy user: not logged
    }
    return 0;
}

long curlProxyType(int type)
{
    switch (type) {
    case ProxyAddress::Socks4: return CURLPROXY_SOCKS4;
    case ProxyAddress::Socks4a: return CURLPROXY_SOCKS4A;
    case ProxyAddress::Socks5: return CURLPROXY_SOCKS5;
    default: return CURLPROXY_HTTP;
    }
}

bool isSocks(int type)
{
    return type == ProxyAddress::Socks4 || type == ProxyAddress::Socks4a || type == ProxyAddress::Socks5;
}

} // namespace

QStringList connectionTestLogHeader(const ConnectionTestOptions &o, const QString &startText,
                                    const QDateTime &now)
{
    const auto yesNo = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    return {
        startText + now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
        QString(),
        QStringLiteral("Use HTTP Proxy = %1").arg(yesNo(o.useProxy)),
        QStringLiteral("HTTP Proxy Server = %1").arg(o.proxy),
        QStringLiteral("HTTP Proxy Port = %1").arg(o.proxyPort),
        QStringLiteral("HTTP Proxy UserName = %1").arg(asterisks(o.proxyUser)),
        QStringLiteral("HTTP Proxy Password = %1").arg(asterisks(o.proxyPassword)),
        QString(),
    };
}

QString maskCredentials(const QString &line)
{
    static const QRegularExpression header(
        QStringLiteral("^((?:Proxy-)?Authorization\\s*:\\s*)(.*)$"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = header.match(line); m.hasMatch())
        return m.captured(1) + asterisks(m.captured(2));
    // "scheme://user:password@host" in a request line
    static const QRegularExpression userInfo(QStringLiteral("(://)([^/@\\s]+)@"));
    QString out = line;
    qsizetype from = 0;
    for (auto m = userInfo.match(out, from); m.hasMatch(); m = userInfo.match(out, from)) {
        out.replace(m.capturedStart(2), m.capturedLength(2), asterisks(m.captured(2)));
        from = m.capturedEnd(0);
    }
    return out;
}

bool runConnectionTest(const ConnectionTestOptions &o, QStringList &log, QString &error)
{
    error.clear();
    if (o.url.trimmed().isEmpty()) {
        // The address comes with the program; only a damaged settings file lacks it.
        error = TFailureText{QStringLiteral("The connection cannot be tested: no test address is set. Reinstalling "
                                            "the program restores it."),
                             QStringLiteral("The setting g_ConnectionCheckURL is empty.")}
                    .Joined();
        return false;
    }
    long proxyPort = 0;
    if (o.useProxy) {
        bool ok = false;
        proxyPort = o.proxyPort.trimmed().toLong(&ok);
        if (o.proxy.trimmed().isEmpty()) {
            error = QStringLiteral("No proxy server is given.");
            return false;
        }
        if (!ok || proxyPort < 1 || proxyPort > 65535) {
            error = QStringLiteral("The proxy port \"%1\" is not a number from 1 to 65535.").arg(o.proxyPort);
            return false;
        }
    }

    EventLog events;
    events.log = &log;
    events.socks = o.useProxy && isSocks(o.proxyType);
    char curlError[CURL_ERROR_SIZE] = {};
    curl_slist *headers = curl_slist_append(nullptr, kAccept);
    const QByteArray proxy = o.proxy.trimmed().toUtf8();
    const QByteArray user = o.proxyUser.toUtf8();
    const QByteArray password = o.proxyPassword.toUtf8();

    HttpOptions options = httpDefaults();
    options.connectTimeoutSec = o.timeoutSec;
    options.receiveTimeoutSec = o.timeoutSec;
    options.totalTimeoutSec = o.timeoutSec;
    options.configure = [&](void *handle) {
        CURL *curl = static_cast<CURL *>(handle);
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(kMaxRedirects));
        curl_easy_setopt(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
        // The environment's proxy variables play no part: the wizard's fields decide.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
        if (o.useProxy) {
            curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, proxyPort);
            curl_easy_setopt(curl, CURLOPT_PROXYTYPE, curlProxyType(o.proxyType));
            if (!user.isEmpty() || !password.isEmpty()) {
                curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.constData());
                curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.constData());
            }
        } else {
            curl_easy_setopt(curl, CURLOPT_PROXY, "");
        }
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &onDebug);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &events);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    };

    THttpDownload reply;
    const QString &statusText = reply.StatusText;
    bool answered = false;
    try {
        answered = DownloadURLAgent(o.url.trimmed(), QString::fromLatin1(kUserAgent), reply, options);
    } catch (...) {
        curl_slist_free_all(headers);
        throw;
    }
    curl_slist_free_all(headers);

    const int code = lastInternetError();
    if (events.socks && !events.socksConnected && code != 0)
        events.add("HttpCli1SocksError",
                   curlError[0] ? QString::fromLocal8Bit(curlError) : statusText);
    events.add("HttpCli1RequestDone", QStringLiteral("ErrorCode=%1").arg(code));

    if (!answered) {
        error = code != 0 ? statusText
                          : QStringLiteral("%1 %2").arg(reply.StatusCode).arg(statusText).trimmed();
        return false;
    }
    if (QString::fromLatin1(reply.Data) != o.expectedAnswer) {
        error = QStringLiteral("The connection-check address did not give the expected answer.");
        return false;
    }
    return true;
}

QString mailProgram()
{
    if (!mailProgramOverride().isEmpty())
        return mailProgramOverride();
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

void setMailProgram(const QString &program)
{
    mailProgramOverride() = program;
}

MailResult sendMailWithDesktop(const QString &to, const QString &subject, const QString &body,
                               const QString &attachment)
{
    // One plain address: anything that could read as an option or add fields
    // to the mail link ("?", "&") is refused.
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._%+=!#$'*/^`{|}~][A-Za-z0-9._%+=!#$'*/^`{|}~-]*@[A-Za-z0-9.-]+")));
    if (!address.match(to.trimmed()).hasMatch())
        return MailResult::BadAddress;
    const QString program = mailProgram();
    if (program.isEmpty())
        return MailResult::NoMailClient;

    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject,
                          QStringLiteral("--body"), body};
    if (!attachment.isEmpty())
        arguments << QStringLiteral("--attach") << QFileInfo(attachment).absoluteFilePath();
    process->setArguments(arguments << to.trimmed());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    if (!process->waitForStarted(10000)) {
        delete process;
        return MailResult::NoMailClient;
    }
    bool done = false;
    int exitCode = 0;
    bool crashed = false;
    const auto connection = QObject::connect(process, &QProcess::finished, process,
                                             [&](int code, QProcess::ExitStatus status) {
                                                 done = true;
                                                 exitCode = code;
                                                 crashed = status != QProcess::NormalExit;
                                             });
    const bool finished = waitUntil([&] { return done; }, kMailWaitMs);
    QObject::disconnect(connection);
    if (!finished) {
        // Still running: the mail program has the mail and waits for the user.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return MailResult::Sent;
    }
    process->deleteLater();
    if (crashed)
        return MailResult::Failed;
    if (exitCode == 0)
        return MailResult::Sent;
    // xdg-email: 3 means no mail program could be found.
    return exitCode == 3 ? MailResult::NoMailClient : MailResult::Failed;
}

} // namespace vx
