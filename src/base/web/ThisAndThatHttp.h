#pragma once
// The program's plain HTTP client (libcurl): downloads into memory, URL
// checks with redirects followed by hand, response-header look-ups, HTTP
// status judgement, internet error codes with their texts, IPv4 look-up.
// All routines block the calling thread and may run on worker threads; on the
// GUI thread they let the event loop run while they wait.
//
// Failures come back as false plus a readable text ("%s (Code %d)" for
// transport errors, the server's status text for HTTP errors). Error codes use
// the numbering the program has always shown (12002 time-out, 12029 no
// connection, ...), so texts and codes in logs and reports stay familiar.
#include "platform/Curl.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

namespace vx {

struct HttpOptions
{
    int connectTimeoutSec = 30;
    int receiveTimeoutSec = 60; // no data for this long: time-out (12002)
    int totalTimeoutSec = 0;    // whole request; 0 = no limit
    QString caFile;             // PEM file of CAs to trust instead of the system's
    // "file:" URLs are read only when the caller asks for it (an address the
    // user typed), never for addresses taken from pages.
    bool allowFile = false;
    // Most bytes a download takes into memory; 0 = the program-wide limit
    // (downloadSizeLimit(), the setting g_MaxDownloadSize). A larger body
    // fails the download with a text that says so.
    qint64 maxBodyBytes = 0;
    // Polled while waiting; true stops the request (12017). May also throw
    // vx::SilentAbort, which is passed on after the request is cleaned up.
    std::function<bool()> cancel;
    // Called with the libcurl easy handle (CURL *) after the standard set-up,
    // before the request starts: for callers that need more of libcurl (a
    // proxy of their own, a debug callback). What it hands to libcurl must
    // live until the routine returns.
    std::function<void(void *curl)> configure;
};

// Program-wide defaults (timeouts and CA from the settings).
HttpOptions httpDefaults();
void setHttpDefaults(const HttpOptions &options);

// Error codes of the internet routines.
enum InternetError : int {
    ieSuccess = 0,
    ieTimeout = 12002,
    ieExtendedError = 12003,
    ieInternalError = 12004,
    ieInvalidUrl = 12005,
    ieUnrecognizedScheme = 12006,
    ieNameNotResolved = 12007,
    ieLoginFailure = 12015,
    ieOperationCancelled = 12017,
    ieCannotConnect = 12029,
    ieConnectionAborted = 12030,
    ieConnectionReset = 12031,
    ieCertDateInvalid = 12037,
    ieCertNameInvalid = 12038,
    ieInvalidCA = 12045,
    ieInvalidServerResponse = 12152,
    ieRedirectFailed = 12156,
    ieSecurityChannelError = 12157,
    ieDecodingFailed = 12175,
};

// The internet error code of a libcurl result (CURLcode) on the easy handle curl,
// for callers that drive libcurl themselves (the crawl worker streams bodies).
int internetErrorOfCurl(int curlCode, void *curl);

// The calling thread's last internet error code (0 after a success).
int lastInternetError();
void setLastInternetError(int code, const QString &serverResponse = QString());

} // namespace vx

bool DownloadURLEx(const QString &URL, QByteArray &Data, int &StatusCode, QString &StatusText,
                   const QString &UserName, const QString &Password, const QString &UserAgent,
                   const vx::HttpOptions &Options = vx::httpDefaults());
// What a download brought: the body, the HTTP status code and the status
// text (the error text on failure).
struct THttpDownload
{
    QByteArray Data;
    int StatusCode = 0;
    QString StatusText;
};
// HTTP(S) GET with the given user agent, or with the system's; false with
// the error in AResult.StatusText on failure.
bool DownloadURLAgent(const QString &URL, const QString &UserAgent, THttpDownload &AResult,
                      const vx::HttpOptions &Options = vx::httpDefaults());
bool DownloadURL(const QString &URL, THttpDownload &AResult, const vx::HttpOptions &Options = vx::httpDefaults());
bool DownloadURLAuth(const QString &URL, QByteArray &Data, int &StatusCode, QString &StatusText,
                     const QString &UserName, const QString &Password,
                     const vx::HttpOptions &Options = vx::httpDefaults());
QString GetSystemUserAgent();

// Requests URL without reading the body and follows up to 5 redirects by hand
// (URL becomes the final address). False, with the status text, when the final
// answer is not a success or a broken-link status (5xx), or when the chain is
// longer than 5 redirects.
bool CheckURL(QString &URL, int &StatusCode, QString &StatusText,
              const vx::HttpOptions &Options = vx::httpDefaults());
// Status and headers of URL; true whenever the server answered.
bool GetURLInfo(const QString &URL, int &StatusCode, QString &ContentType, qint64 &ContentLength,
                const vx::HttpOptions &Options = vx::httpDefaults());

// False for 400..499 except 403; true otherwise (3xx, 403 and 5xx included).
bool IsHTTPSuccess(int StatusCode);
// What a link check reports as broken: what IsHTTPSuccess rejects, and 5xx.
bool IsHTTPBrokenLink(int StatusCode);

QString FormatInternetError(int Code);
// Throws vx::Error(FormatInternetError(last code)) when the thread's last code is not 0.
void RaiseLastInternetError();

// The final answer of one request: status and headers (lower-case names).
struct HttpAnswer
{
    int StatusCode = 0;
    QString StatusText;
    QMap<QByteArray, QByteArray> Headers;
};
// Gets each block of a body as it arrives, with the bytes received so far and
// the length the server announced (-1 when it announced none). Returning
// false stops the transfer, which then fails.
using HttpBodySink = std::function<bool(const QByteArray &Block, qint64 Received, qint64 Total)>;

// One GET of an http or https URL; a redirect is not followed (its status and
// Location come back for the caller to judge). With Body, the body goes to it
// as it arrives; without, only the headers are read. True when the server
// answered, whatever the status; false with "%s (Code %d)" in ErrorText (and
// the thread's last internet error set) when it did not.
bool RequestURL(const QString &URL, HttpAnswer &Answer, QString &ErrorText, const HttpBodySink &Body = {},
                const vx::HttpOptions &Options = vx::httpDefaults());

// Dotted IPv4 address of Host (Host itself when it is one); empty on failure.
QString ResolveHostIP(const QString &Host);
