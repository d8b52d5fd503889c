#include "web/ThisAndThatHttp.h"
#include "platform/DownloadLimit.h"
#include "platform/Errors.h"
#include "web/ThisAndThat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMap>
#include <QMutex>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>
#include <netdb.h>
#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstring>
#include <exception>

namespace vx {

namespace {

QMutex g_defaultsMutex;
HttpOptions &defaultsRef()
{
    static HttpOptions o;
    return o;
}

thread_local int t_lastError = 0;
thread_local QString t_lastResponse;

// The one table of internet error texts.
struct ErrorText
{
    int code;
    const char *text;
};
constexpr ErrorText kErrorTexts[] = {
    {0, "The operation completed successfully"},
    {12001, "No more handles could be generated at this time"},
    {12002, "The operation timed out"},
    {12003, "An extended error was returned from the server"},
    {12004, "An internal error has occurred"},
    {12005, "The URL is invalid"},
    {12006, "The URL scheme could not be recognized or is not supported"},
    {12007, "The server name could not be resolved: no network connection, or no such host"},
    {12013, "The request to connect and log on to an FTP server could not be completed "
            "because the supplied user name is incorrect"},
    {12014, "The request to connect and log on to an FTP server could not be completed "
            "because the supplied password is incorrect"},
    {12015, "The request to connect to and log on to an FTP server failed"},
    {12017, "The operation was canceled"},
    {12029, "The attempt to connect to the server failed"},
    {12030, "The connection with the server has been terminated"},
    {12031, "The connection with the server has been reset"},
    {12037, "The SSL certificate date is invalid or has expired"},
    {12038, "The SSL certificate common name (host name field) is incorrect"},
    {12045, "The certificate authority is invalid or incorrect"},
    {12152, "The server response could not be parsed"},
    {12156, "The redirection failed because either the scheme changed or all attempts made "
            "to redirect failed"},
    {12157, "An error occurred in the secure channel support"},
    {12175, "The server's content could not be decoded"},
};

const char *tableText(int code)
{
    for (const ErrorText &e : kErrorTexts)
        if (e.code == code)
            return e.text;
    return nullptr;
}

int mapCurlError(CURLcode rc, CURL *curl)
{
    switch (rc) {
    case CURLE_OK: return ieSuccess;
    case CURLE_UNSUPPORTED_PROTOCOL: return ieUnrecognizedScheme;
    case CURLE_URL_MALFORMAT: return ieInvalidUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ieNameNotResolved;
    case CURLE_COULDNT_CONNECT: return ieCannotConnect;
    case CURLE_OPERATION_TIMEDOUT: return ieTimeout;
    case CURLE_ABORTED_BY_CALLBACK: return ieOperationCancelled;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY: return ieInvalidServerResponse;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return ieConnectionAborted;
    case CURLE_SSL_CONNECT_ERROR: return ieSecurityChannelError;
    case CURLE_SSL_CACERT_BADFILE: return ieInvalidCA;
    case CURLE_PEER_FAILED_VERIFICATION: {
        long verify = 0;
        curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verify);
        if (verify == 62) // X509_V_ERR_HOSTNAME_MISMATCH
            return ieCertNameInvalid;
        if (verify == 9 || verify == 10) // not yet valid, expired
            return ieCertDateInvalid;
        return ieInvalidCA;
    }
    case CURLE_TOO_MANY_REDIRECTS: return ieRedirectFailed;
    case CURLE_BAD_CONTENT_ENCODING: return ieDecodingFailed;
    case CURLE_LOGIN_DENIED: return ieLoginFailure;
    default: return ieInternalError;
    }
}

// ---------------------------------------------------------------- requests

struct Request
{
    QByteArray url;
    QString user, password;
    QString userAgent; // empty: no User-Agent header
    bool follow = false;
    bool readBody = true;
    const HttpBodySink *sink = nullptr; // the body goes here instead of into the response
    qint64 maxBody = 0; // most body bytes taken into the response; 0 = no limit
};

struct Response
{
    int code = 0;
    QString statusText;
    QMap<QByteArray, QByteArray> headers; // lower-case names, last response only
    QByteArray body;
    QByteArray finalUrl;
    int error = 0; // internet error code, 0 when the server answered
    bool tooLarge = false; // stopped at the body limit
};

struct Transfer
{
    const Request *req = nullptr;
    Response *resp = nullptr;
    const HttpOptions *opts = nullptr;
    bool onGuiThread = false;
    qint64 received = 0;
};

void pumpEvents(Transfer *t)
{
    if (t->onGuiThread)
        QCoreApplication::processEvents();
}

size_t onHeader(char *data, size_t size, size_t n, void *self)
{
    auto *t = static_cast<Transfer *>(self);
    const QByteArray line = QByteArray(data, qsizetype(size * n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new response (after a redirect or "100 Continue"): start over.
        t->resp->headers.clear();
        const QList<QByteArray> parts = line.split(' ');
        const qsizetype reason = line.indexOf(' ', line.indexOf(' ') + 1);
        t->resp->statusText = reason > 0 ? QString::fromLatin1(line.mid(reason + 1)) : QString();
        t->resp->code = parts.value(1).toInt();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        t->resp->headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return size * n;
}

size_t onBody(char *data, size_t size, size_t n, void *self)
{
    auto *t = static_cast<Transfer *>(self);
    if (!t->req->readBody)
        return 0;
    if (t->req->sink) {
        t->received += qint64(size * n);
        bool ok = false;
        qint64 total = t->resp->headers.value("content-length").toLongLong(&ok);
        if (!ok || total < 0)
            total = -1;
        try {
            return (*t->req->sink)(QByteArray(data, qsizetype(size * n)), t->received, total) ? size * n : 0;
        } catch (...) {
            return 0; // nothing may leave a libcurl callback
        }
    }
    if (t->req->maxBody > 0 && t->resp->body.size() + qint64(size * n) > t->req->maxBody) {
        t->resp->tooLarge = true;
        return 0;
    }
    t->resp->body.append(data, qsizetype(size * n));
    return size * n;
}

// One request; true when the server answered (whatever its status).
bool perform(const Request &req, Response &resp, const HttpOptions &opts)
{
    curlGlobalInit();
    resp = Response();
    CURL *curl = curl_easy_init();
    if (!curl) {
        resp.error = ieInternalError;
        return false;
    }
    Transfer t;
    t.req = &req;
    t.resp = &resp;
    t.opts = &opts;
    t.onGuiThread = QCoreApplication::instance()
                    && QThread::currentThread() == QCoreApplication::instance()->thread();

    curl_easy_setopt(curl, CURLOPT_URL, req.url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, req.follow ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Credentials go to the first host only, never along a redirect elsewhere.
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    if (!req.user.isEmpty() || !req.password.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, req.user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, req.password.toUtf8().constData());
    }
    if (!req.userAgent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, req.userAgent.toUtf8().constData());
    curl_slist *headers = curl_slist_append(nullptr, "Pragma: no-cache");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(std::max(1, opts.connectTimeoutSec)));
    if (opts.receiveTimeoutSec > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(opts.receiveTimeoutSec));
    }
    if (opts.totalTimeoutSec > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(opts.totalTimeoutSec));
    if (!opts.caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(opts.caFile).constData());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // A body announced larger than the limit is refused before it is read.
    if (req.readBody && req.maxBody > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(req.maxBody));
    if (opts.configure)
        opts.configure(curl);

    // Driven in steps of at most 50 ms so that the cancel check and, on the
    // GUI thread, the event loop get their turn while the server is slow.
    CURLM *multi = curl_multi_init();
    curl_multi_add_handle(multi, curl);
    CURLcode rc = CURLE_OK;
    std::exception_ptr pending;
    for (int running = 1;;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (!running) {
            int left = 0;
            while (CURLMsg *msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE)
                    rc = msg->data.result;
            break;
        }
        try {
            if (opts.cancel && opts.cancel()) {
                rc = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            pumpEvents(&t);
        } catch (...) {
            pending = std::current_exception();
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    if (rc == CURLE_FILESIZE_EXCEEDED)
        resp.tooLarge = true;
    // Stopping after the headers (no body wanted) is not a failure.
    if (rc == CURLE_WRITE_ERROR && !req.readBody && resp.code > 0)
        rc = CURLE_OK;
    char *eff = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff)
        resp.finalUrl = eff;
    resp.error = mapCurlError(rc, curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (pending)
        std::rethrow_exception(pending);
    setLastInternetError(resp.error);
    return rc == CURLE_OK;
}

// A Location may be relative: it is resolved against the address just asked.
QString resolveLocation(const QString &base, const QString &location)
{
    const QString combined = CombineURL(base, location);
    return combined.isEmpty() ? location : combined;
}

QString schemeOf(const QString &url)
{
    const qsizetype colon = url.indexOf(':');
    return colon > 0 ? url.left(colon).toLower() : QString();
}

QByteArray encodedUrl(const QString &url)
{
    return QUrl(url).toEncoded();
}

bool readFileUrl(const QString &url, QByteArray &data, QString &statusText, qint64 limit)
{
    const QString path = QUrl(url).toLocalFile();
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        statusText = QStringLiteral("%1 (Code %2)").arg(f.errorString()).arg(2);
        return false;
    }
    // At most one byte more than the limit, so a growing file is caught too.
    QByteArray bytes = f.read(limit + 1);
    if (bytes.size() > limit) {
        statusText = downloadTooLargeText(limit);
        data.clear();
        return false;
    }
    data = std::move(bytes);
    return true;
}

qint64 bodyLimit(const HttpOptions &options)
{
    return options.maxBodyBytes > 0 ? options.maxBodyBytes : downloadSizeLimit();
}

QString failText(const Response &r)
{
    return r.error ? FormatInternetError(r.error) : r.statusText;
}

} // namespace

int internetErrorOfCurl(int curlCode, void *curl)
{
    return mapCurlError(CURLcode(curlCode), static_cast<CURL *>(curl));
}

HttpOptions httpDefaults()
{
    QMutexLocker lock(&g_defaultsMutex);
    return defaultsRef();
}

void setHttpDefaults(const HttpOptions &options)
{
    QMutexLocker lock(&g_defaultsMutex);
    defaultsRef() = options;
}

int lastInternetError() { return t_lastError; }

void setLastInternetError(int code, const QString &serverResponse)
{
    t_lastError = code;
    t_lastResponse = serverResponse;
}

} // namespace vx

using namespace vx;

bool IsHTTPSuccess(int StatusCode)
{
    return !(StatusCode >= 400 && StatusCode <= 499 && StatusCode != 403);
}

bool IsHTTPBrokenLink(int StatusCode)
{
    return !IsHTTPSuccess(StatusCode) || (StatusCode >= 500 && StatusCode <= 599);
}

QString FormatInternetError(int Code)
{
    QString text;
    if (Code == ieExtendedError && !t_lastResponse.isEmpty())
        text = t_lastResponse.left(1024);
    else if (const char *t = tableText(Code))
        text = QString::fromLatin1(t);
    else
        text = QString::fromLocal8Bit(strerror(Code));
    return QStringLiteral("%1 (Code %2)").arg(text.trimmed()).arg(Code);
}

void RaiseLastInternetError()
{
    const int code = lastInternetError();
    if (code != 0)
        throw vx::Error(FormatInternetError(code));
}

QString GetSystemUserAgent()
{
    return QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like "
                          "Gecko) Chrome/108.0.0.0 Safari/537.36");
}

bool DownloadURLEx(const QString &URL, QByteArray &Data, int &StatusCode, QString &StatusText,
                   const QString &UserName, const QString &Password, const QString &UserAgent,
                   const HttpOptions &Options)
{
    const QString url = PrepareURL(URL);
    const QString scheme = schemeOf(url);
    if (scheme == "file") {
        if (!Options.allowFile) {
            StatusText = QStringLiteral("Invalid Protocol");
            return false;
        }
        return readFileUrl(url, Data, StatusText, bodyLimit(Options));
    }
    if (scheme != "http" && scheme != "https") {
        StatusText = QStringLiteral("Invalid Protocol");
        return false;
    }
    Request req;
    req.url = encodedUrl(url);
    req.user = UserName;
    req.password = Password;
    req.userAgent = UserAgent;
    req.follow = true;
    req.maxBody = bodyLimit(Options);
    Response resp;
    if (!perform(req, resp, Options)) {
        if (resp.tooLarge) {
            StatusCode = resp.code;
            StatusText = downloadTooLargeText(req.maxBody);
            Data.clear();
            return false;
        }
        StatusCode = resp.code;
        StatusText = FormatInternetError(resp.error);
        return false;
    }
    StatusCode = resp.code;
    StatusText = resp.statusText;
    if (!IsHTTPSuccess(resp.code)) {
        Data.clear();
        return false;
    }
    Data = resp.body;
    return true;
}

bool DownloadURLAgent(const QString &URL, const QString &UserAgent, THttpDownload &AResult,
                      const HttpOptions &Options)
{
    return DownloadURLEx(URL, AResult.Data, AResult.StatusCode, AResult.StatusText, QString(), QString(),
                         UserAgent, Options);
}

bool DownloadURL(const QString &URL, THttpDownload &AResult, const HttpOptions &Options)
{
    return DownloadURLAgent(URL, GetSystemUserAgent(), AResult, Options);
}

bool DownloadURLAuth(const QString &URL, QByteArray &Data, int &StatusCode, QString &StatusText,
                     const QString &UserName, const QString &Password, const HttpOptions &Options)
{
    return DownloadURLEx(URL, Data, StatusCode, StatusText, UserName, Password,
                         GetSystemUserAgent(), Options);
}

bool CheckURL(QString &URL, int &StatusCode, QString &StatusText, const HttpOptions &Options)
{
    constexpr int kMaxRedirects = 5;
    QString url = PrepareURL(URL);
    const QString scheme = schemeOf(url);
    if (scheme == "file") {
        if (!Options.allowFile) {
            StatusText = QStringLiteral("Invalid Protocol");
            return false;
        }
        return QFileInfo::exists(QUrl(url).toLocalFile());
    }
    if (scheme != "http" && scheme != "https") {
        StatusText = QStringLiteral("Invalid Protocol");
        return false;
    }
    Request req;
    req.userAgent = GetSystemUserAgent();
    req.readBody = false;
    Response resp;
    for (int redirects = 0;; ++redirects) {
        req.url = encodedUrl(url);
        if (!perform(req, resp, Options)) {
            StatusCode = resp.code;
            StatusText = failText(resp);
            return false;
        }
        StatusCode = resp.code;
        StatusText = resp.statusText;
        const bool isRedirect = resp.code > 300 && resp.code < 400 && resp.code != 304;
        if (!isRedirect)
            break;
        const QByteArray location = resp.headers.value("location");
        if (location.isEmpty())
            break;
        if (redirects == kMaxRedirects) {
            // A longer chain is a loop or a broken set-up, not a working page.
            setLastInternetError(ieRedirectFailed);
            StatusText = FormatInternetError(ieRedirectFailed);
            URL = url;
            return false;
        }
        const QString next = resolveLocation(url, QString::fromUtf8(location));
        const QString nextScheme = schemeOf(next);
        if (nextScheme != "http" && nextScheme != "https") {
            setLastInternetError(ieRedirectFailed);
            StatusText = FormatInternetError(ieRedirectFailed);
            return false;
        }
        url = next;
    }
    URL = url;
    return !IsHTTPBrokenLink(StatusCode);
}

bool GetURLInfo(const QString &URL, int &StatusCode, QString &ContentType, qint64 &ContentLength,
                const HttpOptions &Options)
{
    const QString url = PrepareURL(URL);
    const QString scheme = schemeOf(url);
    if (scheme == "file")
        return Options.allowFile && QFileInfo::exists(QUrl(url).toLocalFile());
    if (scheme != "http" && scheme != "https")
        return false;
    Request req;
    req.url = encodedUrl(url);
    req.readBody = false;
    req.follow = true;
    Response resp;
    if (!perform(req, resp, Options))
        return false;
    StatusCode = resp.code;
    if (resp.headers.contains("content-length"))
        ContentLength = resp.headers.value("content-length").toLongLong();
    if (resp.headers.contains("content-type"))
        ContentType = QString::fromLatin1(resp.headers.value("content-type"));
    return true;
}

bool RequestURL(const QString &URL, HttpAnswer &Answer, QString &ErrorText, const HttpBodySink &Body,
                const HttpOptions &Options)
{
    Answer = HttpAnswer();
    ErrorText.clear();
    const QString scheme = schemeOf(URL);
    if (scheme != "http" && scheme != "https") {
        setLastInternetError(ieUnrecognizedScheme);
        ErrorText = FormatInternetError(ieUnrecognizedScheme);
        return false;
    }
    Request req;
    req.url = encodedUrl(URL);
    req.readBody = bool(Body);
    req.sink = Body ? &Body : nullptr;
    Response resp;
    const bool answered = perform(req, resp, Options);
    Answer.StatusCode = resp.code;
    Answer.StatusText = resp.statusText;
    Answer.Headers = resp.headers;
    if (!answered)
        ErrorText = FormatInternetError(resp.error);
    return answered;
}

QString ResolveHostIP(const QString &Host)
{
    QHostAddress literal;
    if (literal.setAddress(Host) && literal.protocol() == QAbstractSocket::IPv4Protocol)
        return Host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    if (getaddrinfo(Host.toUtf8().constData(), nullptr, &hints, &res) != 0 || !res)
        return QString();
    char buf[INET_ADDRSTRLEN] = {};
    const auto *sin = reinterpret_cast<const sockaddr_in *>(res->ai_addr);
    const char *ok = inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf);
    freeaddrinfo(res);
    return ok ? QString::fromLatin1(buf) : QString();
}
