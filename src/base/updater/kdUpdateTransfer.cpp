/*
 * Fetches updater data over HTTP: to disk, into memory, or just the headers. The three transfers
 * share requestFollowing, which checks the address before each hop, lets the caller's sink start
 * over and repeats until an answer is no redirect. An error status still counts as an answer
 * there, so DownloadFile and DownloadSmallFile judge the status themselves and discard what they
 * gathered on failure, while QueryRemoteFile hands the status on.
 */
#include "updater/kdUpdateTransfer.h"

#include "platform/TempFiles.h"
#include "web/ThisAndThat.h"
#include "web/intetimes.h"

#include <QFile>
#include <QHostAddress>
#include <QTimeZone>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vx {

namespace {

constexpr int kMaxRedirects = 10;

// A 3xx answer without a Location header counts as final, so the caller sees its status instead of
// a redirect error.
bool isRedirect(const HttpAnswer &a)
{
    switch (a.StatusCode) {
    case 301: case 302: case 303: case 307: case 308:
        return a.Headers.contains("location");
    default:
        return false;
    }
}

// One GET with the redirects followed while they stay on secure addresses;
// beforeRequest runs before each request (a sink starts over).
bool requestFollowing(const QString &URL, HttpAnswer &answer, QString &error, const HttpBodySink &body,
                      const std::function<void()> &beforeRequest, const HttpOptions &options)
{
    QString url = URL;
    for (int hop = 0;; ++hop) {
        // Checked on each hop, not just the first: an https address may redirect to plain http,
        // and that has to end before the request goes out. Hop 0 is the caller's own address, so
        // the error code tells a bad address from a bad redirect.
        if (!isSecureUpdateURL(url)) {
            setLastInternetError(hop ? ieRedirectFailed : ieInvalidUrl);
            error = QStringLiteral("The address \"%1\" is not a secure update address.").arg(url);
            return false;
        }
        // A redirect answer can carry a body too, which has gone into the sink by now and must be
        // dropped before the next answer arrives.
        if (beforeRequest)
            beforeRequest();
        if (!RequestURL(url, answer, error, body, options))
            return false;
        if (!isRedirect(answer))
            return true;
        const QString next = CombineURL(url, QString::fromUtf8(answer.Headers.value("location")));
        // With hop counted from 0, ten redirects are followed. The eleventh request may still
        // bring a final answer, but another redirect from it fails.
        if (hop == kMaxRedirects || next.isEmpty()) {
            setLastInternetError(ieRedirectFailed);
            error = FormatInternetError(ieRedirectFailed);
            return false;
        }
        url = next;
    }
}

QString statusFailure(const HttpAnswer &a)
{
    // HTTP/2 has no reason phrase, so the number has to serve as the text, as in "HTTP status
    // 404".
    return a.StatusText.trimmed().isEmpty() ? QStringLiteral("HTTP status %1").arg(a.StatusCode)
                                            : a.StatusText.trimmed();
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

bool isSecureUpdateURL(const QString &url)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && QHostAddress(u.host()).isLoopback();
}

bool DownloadFile(const QString &URL, const QString &FileName, QString &StatusText, int &Status,
                  const UpdateProgress &Progress, const HttpOptions &Options)
{
    Status = 0;
    StatusText.clear();
    // A new file in place of whatever was there; a link planted there is
    // removed, never written through.
    QFile::remove(FileName);
    // O_EXCL makes the open fail if something has appeared under the name since the removal. Mode
    // 0600 keeps the file to this user.
    const int fd = ::open(QFile::encodeName(FileName).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        StatusText = QStringLiteral("Cannot create file \"%1\". %2")
                         .arg(FileName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QFile out;
    // After a successful open, the QFile owns the descriptor and closes it; after a failed one it
    // is still ours to close.
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        StatusText = out.errorString();
        QFile::remove(FileName);
        return false;
    }
    QString writeError;
    // Returning false stops the transfer. The reason is kept in writeError, which later replaces
    // the transfer's own error text, so a full disk is not reported as a network problem.
    const HttpBodySink sink = [&](const QByteArray &block, qint64 received, qint64 total) {
        if (out.write(block) != block.size()) {
            writeError = QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, out.errorString());
            return false;
        }
        if (Progress)
            Progress(received, total);
        return true;
    };
    const auto restart = [&out] {
        out.seek(0);
        out.resize(0);
    };
    HttpAnswer answer;
    QString error;
    bool ok = requestFollowing(URL, answer, error, sink, restart, Options);
    Status = answer.StatusCode;
    if (!writeError.isEmpty()) {
        ok = false;
        error = writeError;
    } else if (ok && !isSuccess(Status)) {
        ok = false;
        error = statusFailure(answer);
    }
    // QFile buffers its writes, so the last bytes may reach the disk, and fail, only here. Without
    // this test a truncated file would pass as complete.
    if (ok && !out.flush()) {
        ok = false;
        error = QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, out.errorString());
    }
    out.close();
    if (!ok) {
        QFile::remove(FileName);
        StatusText = error;
    }
    return ok;
}

bool DownloadSmallFile(const QString &URL, QByteArray &Data, QString &StatusText, int maxBytes,
                       const HttpOptions &Options)
{
    Data.clear();
    StatusText.clear();
    bool tooLarge = false;
    const HttpBodySink sink = [&](const QByteArray &block, qint64, qint64) {
        // Tested before appending, so Data stays within maxBytes: with a limit of 100 and 60 bytes
        // held, a block of 40 still fits and one of 50 stops the transfer.
        if (Data.size() + block.size() > maxBytes) {
            tooLarge = true;
            return false;
        }
        Data += block;
        return true;
    };
    HttpAnswer answer;
    QString error;
    bool ok = requestFollowing(URL, answer, error, sink, [&Data] { Data.clear(); }, Options);
    if (tooLarge) {
        ok = false;
        error = QStringLiteral("The file \"%1\" is larger than %2 bytes.").arg(URL).arg(maxBytes);
    } else if (ok && !isSuccess(answer.StatusCode)) {
        ok = false;
        error = statusFailure(answer);
    }
    if (!ok) {
        Data.clear();
        StatusText = error;
    }
    return ok;
}

bool QueryRemoteFile(const QString &URL, int &Status, QDateTime &LastModified, qint64 &Size,
                     QString &Text, const HttpOptions &Options)
{
    Status = 0;
    Size = -1;
    LastModified = QDateTime::currentDateTimeUtc();
    HttpAnswer answer;
    if (!requestFollowing(URL, answer, Text, {}, {}, Options))
        return false;
    Status = answer.StatusCode;
    Text = answer.StatusText.trimmed();
    bool ok = false;
    // A missing or unreadable length fails the conversion and leaves Size at -1, which keeps it
    // apart from a real length of 0.
    const qint64 length = answer.Headers.value("content-length").trimmed().toLongLong(&ok);
    if (ok && length >= 0)
        Size = length;
    if (answer.Headers.contains("last-modified")) {
        // Internet dates are in GMT.
        const TDateTime stamp = InternetDateToDateTime(QString::fromLatin1(answer.Headers.value("last-modified")));
        // A TDateTime counts days from this base date, with the time of day as fraction: 1.5
        // becomes 129600000 ms, noon of the next day. Rounding keeps floating-point error from
        // costing a millisecond. A stamp of 0 counts as no date and leaves the current time.
        if (stamp != 0)
            LastModified = QDateTime(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc())
                               .addMSecs(std::llround(stamp * 86400000.0));
    }
    return true;
}

QString LocalDownloadName(const QString &URL)
{
    // Decoding comes before the cut, so an encoded separator counts as a separator:
    // "/a/..%2Fsetup.exe" gives "setup.exe". Cutting first would leave a slash inside the name.
    QString path = QUrl(URL).path(QUrl::FullyDecoded);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    name = name.trimmed().left(200);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("download");
    return privateTempFolder() + name;
}

} // namespace vx
