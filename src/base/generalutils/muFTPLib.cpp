/*
 * Moves single files to and from FTP, FTPS and SFTP servers over libcurl, and checks remote
 * folders and files. The free functions forward to one shared client, which InitializeFTP creates
 * and connects and FinalizeFTP drops. Connect stores host, port, log-on data and transfer mode;
 * each later operation calls reset(), adds its own options and hands a URL from urlFor() to
 * perform(). While perform() runs, static callbacks move the data, watch for cancelling and leave
 * the server's reply or a refused host key in the client. Failures come back as false, with the
 * reason in LastError.
 */
#include "generalutils/muFTPLib.h"

#include "platform/DownloadLimit.h"
#include "platform/Settings.h"
#include "platform/Curl.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <QtEndian>

#include <curl/curl.h>

namespace {

// Built on first use and read again by every reset(), so changed settings reach an existing client
// with its next operation.
TFTPSettings &settings()
{
    static TFTPSettings s;
    return s;
}

// Empty until InitializeFTP and again after FinalizeFTP, so users have to test it.
std::unique_ptr<TKDFTPClient> &current()
{
    static std::unique_ptr<TKDFTPClient> c;
    return c;
}

const char *const kNoClient = "Call InitializeFTP first";
const char *const kCancelled = "The transfer was cancelled";

// The key type is the first string of the SSH key blob.
QByteArray keyTypeOf(const QByteArray &blob)
{
    if (blob.size() < 4)
        return {};
    // The blob starts with a big-endian length: 00 00 00 0B and then "ssh-ed25519" gives n = 11
    // and bytes 4 to 14. Testing n > 64 first also keeps 4 + n from wrapping around.
    const quint32 n = qFromBigEndian<quint32>(blob.constData());
    if (n == 0 || n > 64 || blob.size() < qsizetype(4 + n))
        return {};
    return blob.mid(4, n);
}

// The host is pasted into URLs and known_hosts lines, so characters that would end or split it
// there are refused: "user@host" and "host/dir" fail. A colon passes, which lets IPv6 addresses
// such as ::1 through to urlFor.
bool validHost(const QString &host)
{
    if (host.isEmpty())
        return false;
    for (QChar c : host)
        if (c.isSpace() || QStringLiteral("/@?#\\%").contains(c))
            return false;
    return true;
}

} // namespace

// Port 22 gives "example.com type key", port 2222 gives "[example.com]:2222 type key", the way
// known_hosts marks a port other than the default. The line break is left to the caller.
QByteArray TSSHHostKey::KnownHostsLine() const
{
    const QByteArray host = Host.toUtf8();
    const QByteArray name =
        Port == 22 ? host : "[" + host + "]:" + QByteArray::number(Port);
    return name + ' ' + KeyType + ' ' + KeyBase64;
}

void FTPSetSettings(const TFTPSettings &Settings) { settings() = Settings; }
TFTPSettings FTPSettings() { return settings(); }

// reset() gives libcurl this path and FTPAcceptHostKey adds to the same one, which is how an
// accepted key is found on the next connection.
QString FTPKnownHostsFile()
{
    if (!settings().KnownHostsFile.isEmpty())
        return settings().KnownHostsFile;
    return vx::userConfigFolder() + "known_hosts";
}

// ------------------------------------------------------------------ client

struct TKDFTPClient::Private
{
    // Set by the client's constructor before any method here runs; protocol, error text, server
    // reply and host key live in the client.
    TKDFTPClient *q;
    CURL *curl = nullptr;
    QString scheme;
    QString host;
    int port = 0;
    bool passive = true;
    QString user, password;
    QString cwd = "/"; // FTP: the current remote folder; "" = login folder
    // libcurl writes its detailed message here while perform() runs, so the buffer has to live as
    // long as the handle uses it.
    char errbuf[CURL_ERROR_SIZE] = {};
    // per operation
    QFile *upload = nullptr;
    // Both file pointers are set only around their own transfer. The callbacks tell from them
    // which direction is running, or that neither is.
    QIODevice *download = nullptr;
    qint64 downloaded = 0;
    qint64 downloadLimit = 0; // 0 = none
    // Set by onWrite when the limit stops a download, because libcurl reports that with the same
    // code as a failed local write.
    bool tooLarge = false;
    // Body bytes that arrived during a probe. More than zero proves that the path could be opened,
    // although the stopped transfer counts as failed.
    qint64 probeBytes = 0;
    bool probing = false;
    CURLcode lastCode = CURLE_OK;

    bool isSftp() const { return q->FProtocol == ftpstSFTP; }

    // Remote path -> URL. FTP paths that begin with "/" are absolute on the
    // server, others are relative to the current folder; SFTP paths that do not
    // begin with "/" are relative to the user's home.
    QByteArray urlFor(const QString &remote, bool dir) const
    {
        // With the FTP folder "/pub", "a.txt" becomes "/pub/a.txt"; with the empty log-on folder
        // it stays "a.txt" and so relative.
        QString path = remote;
        if (!isSftp() && !path.startsWith('/'))
            path = cwd.isEmpty() ? path : (cwd.endsWith('/') ? cwd : cwd + '/') + path;
        // Each segment is encoded by itself, so the slashes stay separators while a "#" or "?" in
        // a name cannot cut the URL short. Doubled slashes collapse.
        QByteArray enc;
        const QStringList segs = path.split('/', Qt::SkipEmptyParts);
        for (const QString &s : segs)
            enc += '/' + QUrl::toPercentEncoding(s);
        // FTP "/pub/a.txt" becomes "/%2Fpub/a.txt", since libcurl takes a plain leading slash as
        // relative to the log-on folder. SFTP paths are absolute as they stand, and "a.txt"
        // becomes "/~/a.txt" to start at the home folder.
        if (path.startsWith('/'))
            enc = isSftp() ? (enc.isEmpty() ? "/" : enc) : "/%2F" + enc.mid(1);
        else
            enc = isSftp() ? "/~" + enc : enc;
        // The closing slash makes libcurl treat the path as a folder rather than a file.
        if (dir && !enc.endsWith('/'))
            enc += '/';
        // An IPv6 address needs brackets or its colons would run into the port: ::1 and 21 give
        // "[::1]:21".
        QByteArray h = host.toUtf8();
        if (h.contains(':'))
            h = '[' + h + ']';
        return scheme.toLatin1() + "://" + h + ':' + QByteArray::number(port) + enc;
    }

    // Clears the options of the previous operation but keeps the open connection, so the next
    // operation can reuse the session. Everything common is set again here; callers must therefore
    // set their own options after this call. The host key stays, as it has to outlast the failed
    // operation that found it.
    void reset()
    {
        curl_easy_reset(curl);
        errbuf[0] = 0;
        q->FLastError.clear();
        q->FServerReply.clear();
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
        // Keeps libcurl from using signals for its timeouts, which would affect the other threads
        // of the process.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // libcurl copies option strings, so these temporaries may die at the end of the statement.
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(settings().ConnectTimeoutSec));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(settings().ConnectTimeoutSec));
        // Less than one byte a second for the whole stall time ends the transfer; a slow one that
        // still moves goes on.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(settings().StallTimeoutSec));
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, isSftp() ? "sftp" : "ftp,ftps");
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Private::onHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        // Without a body handler libcurl prints what a size query returns.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Private::discard);
        // The progress callback is off by default, and without it a cancel request would go
        // unnoticed during a transfer.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Private::onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        if (isSftp()) {
            const QByteArray kh = QFile::encodeName(FTPKnownHostsFile());
            curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, kh.constData());
            curl_easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, &Private::onHostKey);
            curl_easy_setopt(curl, CURLOPT_SSH_KEYDATA, this);
            if (!settings().PrivateKeyFile.isEmpty())
                curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE,
                                 QFile::encodeName(settings().PrivateKeyFile).constData());
            if (!settings().PublicKeyFile.isEmpty())
                curl_easy_setopt(curl, CURLOPT_SSH_PUBLIC_KEYFILE,
                                 QFile::encodeName(settings().PublicKeyFile).constData());
        } else {
            // "-" selects active mode with the local address libcurl picks itself; without this
            // option it uses passive mode.
            if (!passive)
                curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
            // FTPES starts as plain FTP and then switches to TLS. CURLUSESSL_ALL fails the
            // connection when the server will not, instead of carrying on unencrypted. FTPS needs
            // nothing here, as its scheme already asks for TLS.
            if (q->FProtocol == ftpstFTPES)
                curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            if (!settings().CaFile.isEmpty())
                curl_easy_setopt(curl, CURLOPT_CAINFO,
                                 QFile::encodeName(settings().CaFile).constData());
        }
    }

    // FCancel may be null, which means the operation cannot be cancelled this way.
    bool cancelled() const { return q->FCancel && q->FCancel->load(); }

    bool perform(const QByteArray &url)
    {
        // Looked at before starting too, so that an operation of several requests, such as GetFile
        // with its size query, stops between them without contacting the server again.
        if (cancelled()) {
            lastCode = CURLE_ABORTED_BY_CALLBACK;
            q->FLastError = QString::fromLatin1(kCancelled);
            return false;
        }
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        const CURLcode rc = curl_easy_perform(curl);
        lastCode = rc;
        if (rc == CURLE_OK)
            return true;
        // The error buffer names the particular cause but can stay empty; then the general text
        // for the code serves.
        QString text = QString::fromUtf8(errbuf).trimmed();
        if (text.isEmpty())
            text = QString::fromUtf8(curl_easy_strerror(rc));
        // The abort code also comes from a progress handler that set its close flag. The
        // verification code is shared with TLS certificates; only a recorded host key shows that
        // SSH was meant.
        if (rc == CURLE_ABORTED_BY_CALLBACK)
            text = QString::fromLatin1(kCancelled);
        else if (rc == CURLE_PEER_FAILED_VERIFICATION && !q->FHostKey.isNull())
            text = q->FHostKey.Changed
                       ? QStringLiteral("The server's host key has changed (%1). The connection "
                                        "was refused.").arg(q->FHostKey.Fingerprint)
                       : QStringLiteral("The server's host key is not known (%1).")
                             .arg(q->FHostKey.Fingerprint);
        q->FLastError = text;
        return false;
    }

    // A remote file's name as quote commands take it. FTP commands run in the
    // file's folder (libcurl has changed into it), so the bare name; SFTP wants
    // the whole path, quoted, and a quoted path relative to the home folder
    // has no "/~/" in front.
    QByteArray quoteArg(const QString &remote) const
    {
        // Built from the URL so that uploads and commands agree on the path. FTP "/pub/a b.txt"
        // decodes to "//pub/a b.txt" and gives "a b.txt"; SFTP "a.txt" decodes to "/~/a.txt" and
        // gives "a.txt" in quotes.
        const QByteArray url = urlFor(remote, false);
        QByteArray path = QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', url.indexOf("://") + 3)));
        if (!isSftp())
            return path.mid(path.lastIndexOf('/') + 1);
        if (path.startsWith("/~/"))
            path = path.mid(3);
        // Backslashes go first; the other way round, those added in front of the quotes would be
        // doubled.
        path.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + path + '"';
    }

    // Commands that put Temp in the place of Final. An SFTP server (version 3)
    // will not rename onto an existing file, so that goes first.
    QList<QByteArray> replaceCommands(const QString &temp, const QString &final,
                                      bool deleteFirst) const
    {
        // The leading "*" tells libcurl to go on when the command fails, as rm does when there is
        // no earlier file to remove.
        if (isSftp())
            return {"*rm " + quoteArg(final), "rename " + quoteArg(temp) + ' ' + quoteArg(final)};
        QList<QByteArray> cmds;
        if (deleteFirst)
            cmds << "DELE " + quoteArg(final);
        // RNTO has to follow RNFR directly, since the server remembers the name only for the next
        // command.
        cmds << "RNFR " + quoteArg(temp) << "RNTO " + quoteArg(final);
        return cmds;
    }

    // Each string is copied into the list, but the handle keeps only a pointer to the list itself.
    // The caller frees it after perform() has returned, not before.
    static curl_slist *commandList(const QList<QByteArray> &commands)
    {
        curl_slist *list = nullptr;
        for (const QByteArray &c : commands)
            list = curl_slist_append(list, c.constData());
        return list;
    }

    // Runs Commands after a look at Remote's folder (FTP: after changing into it).
    bool quoteInFolder(const QString &remote, const QList<QByteArray> &commands)
    {
        reset();
        curl_slist *list = commandList(commands);
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTQUOTE, list);
        // The folder part keeps its slash: "dir/a.txt" gives "dir/" and "/a.txt" gives "/". A bare
        // name gives an empty path, meaning the current folder.
        const qsizetype slash = remote.lastIndexOf('/');
        const bool ok = perform(urlFor(slash < 0 ? QString() : remote.left(slash + 1), true));
        curl_slist_free_all(list);
        return ok;
    }

    // Best effort: a failure here must not hide the error that brought us here.
    void removeQuietly(const QString &remote)
    {
        // quoteInFolder clears both texts through reset() and overwrites lastCode in perform(), so
        // all three are put aside and restored.
        const QString error = q->FLastError, reply = q->FServerReply;
        const CURLcode code = lastCode;
        quoteInFolder(remote, {(isSftp() ? "*rm " : "*DELE ") + quoteArg(remote)});
        q->FLastError = error;
        q->FServerReply = reply;
        lastCode = code;
    }

    static size_t onHeader(char *data, size_t size, size_t n, void *self)
    {
        auto *p = static_cast<Private *>(self);
        // The data has no terminating zero, so its length must be passed along.
        const QString line = QString::fromUtf8(data, qsizetype(size * n)).trimmed();
        // FTP replies: keep the last one with a status code.
        if (line.size() >= 3 && line[0].isDigit() && line[1].isDigit() && line[2].isDigit())
            p->q->FServerReply = line;
        // Any other count would make libcurl abort the transfer.
        return size * n;
    }

    // A result other than 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which perform()
    // reports as cancelled.
    static int onProgress(void *self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t,
                          curl_off_t ulnow)
    {
        auto *p = static_cast<Private *>(self);
        TKDFTPClient *q = p->q;
        // libcurl calls this also while it waits for a silent server.
        if (p->cancelled())
            return 1;
        if (!q->FFTPProgressEvent || (!p->upload && !p->download))
            return 0;
        // When the size query told nothing, FFileSize is still 0 and the total is taken from the
        // download itself once libcurl knows it.
        const qint64 done = p->upload ? qint64(ulnow) : qint64(dlnow);
        if (p->download && dltotal > 0 && q->FFileSize == 0)
            q->FFileSize = qint64(dltotal);
        bool close = false;
        q->FFTPProgressEvent(done, q->FFileSize, close);
        return close ? 1 : 0;
    }

    static size_t discard(char *, size_t size, size_t n, void *) { return size * n; }

    // Taking fewer bytes than offered ends the transfer with CURLE_WRITE_ERROR. That is how a
    // probe, the size limit and a failed local write all stop it.
    static size_t onWrite(char *data, size_t size, size_t n, void *self)
    {
        auto *p = static_cast<Private *>(self);
        const qint64 len = qint64(size * n);
        if (p->probing) {
            p->probeBytes += len;
            return 0; // one block is proof enough; stop the transfer
        }
        if (!p->download)
            return 0;
        // Tested before writing, so the file never grows past the limit: with a limit of 100 and
        // 90 bytes stored, a block of 20 is refused whole. This covers servers that give no size
        // or a wrong one.
        if (p->downloadLimit > 0 && p->downloaded + len > p->downloadLimit) {
            p->tooLarge = true;
            return 0;
        }
        if (p->download->write(data, len) != len)
            return 0;
        p->downloaded += len;
        return size_t(len);
    }

    static size_t onRead(char *buf, size_t size, size_t n, void *self)
    {
        auto *p = static_cast<Private *>(self);
        // 0 tells libcurl that the file has ended. A read error must not look like that, or a
        // shortened upload would be renamed into place as complete.
        const qint64 got = p->upload->read(buf, qint64(size * n));
        return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
    }

    // libcurl calls this after comparing the server's key with the known_hosts file. Only a match
    // goes on; otherwise the key is recorded in FHostKey and the connection refused, so the caller
    // can show the fingerprint, pass the key to FTPAcceptHostKey and connect again.
    static int onHostKey(CURL *, const curl_khkey *, const curl_khkey *found,
                         enum curl_khmatch match, void *self)
    {
        auto *p = static_cast<Private *>(self);
        if (match == CURLKHMATCH_OK)
            return CURLKHSTAT_FINE;
        TSSHHostKey key;
        key.Host = p->host;
        key.Port = p->port;
        if (found) {
            // A length of 0 means that libcurl passed the key as zero-terminated base64 text
            // instead of raw bytes.
            const QByteArray blob =
                found->len ? QByteArray(found->key, qsizetype(found->len))
                           : QByteArray::fromBase64(QByteArray(found->key));
            key.KeyType = keyTypeOf(blob);
            key.KeyBase64 = blob.toBase64();
            // This is the fingerprint as OpenSSH prints it, without padding: 32 hash bytes make 44
            // base64 characters, of which the final "=" is dropped.
            QByteArray fp = QCryptographicHash::hash(blob, QCryptographicHash::Sha256).toBase64();
            while (fp.endsWith('='))
                fp.chop(1);
            key.Fingerprint = "SHA256:" + QString::fromLatin1(fp);
        }
        // True when the file holds a different key for this host, false when it holds none.
        // FTPAcceptHostKey takes only the second kind.
        key.Changed = match == CURLKHMATCH_MISMATCH;
        p->q->FHostKey = key;
        return CURLKHSTAT_REJECT;
    }
};

TKDFTPClient::TKDFTPClient(TFTPServerType AProtocol)
    : FProtocol(AProtocol), d(std::make_unique<Private>())
{
    // libcurl's global set-up has to be done before the first handle is created.
    vx::curlGlobalInit();
    d->q = this;
    d->curl = curl_easy_init();
    switch (AProtocol) {
    case ftpstSFTP: d->scheme = "sftp"; break;
    case ftpstFTPS: d->scheme = "ftps"; break;
    // FTPES shares this scheme with plain FTP; reset() adds the demand for TLS.
    default: d->scheme = "ftp"; break;
    }
}

TKDFTPClient::~TKDFTPClient()
{
    if (d->curl)
        curl_easy_cleanup(d->curl); // closes the connection
}

bool TKDFTPClient::Connect(const QString &Host, const QString &Port, bool Passive,
                           const QString &Password, const QString &UserName)
{
    // Forgets the key of an earlier attempt, so that a new failure is not blamed on it.
    FHostKey = {};
    if (!d->curl) {
        FLastError = QStringLiteral("Cannot create the transfer client");
        return false;
    }
    const QString host = Host.trimmed();
    if (!validHost(host)) {
        FLastError = QStringLiteral("Invalid host name: %1").arg(Host);
        return false;
    }
    bool ok = false;
    // SFTP falls back to 22 for anything unusable, "abc" and "70000" included. The FTP kinds
    // replace only an empty port, by 990 for FTPS and 21 otherwise, and refuse the rest.
    int port = Port.trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535) {
        if (FProtocol == ftpstSFTP)
            port = 22;
        else if (Port.trimmed().isEmpty())
            port = FProtocol == ftpstFTPS ? 990 : 21;
        else {
            FLastError = QStringLiteral("Invalid port: %1").arg(Port);
            return false;
        }
    }
    // These have to be stored before reset() and urlFor() below, which read them.
    d->host = host;
    d->port = port;
    d->passive = Passive;
    d->user = UserName;
    d->password = Password;
    d->cwd.clear(); // the log-on folder
    d->reset();
    // Log on and look at the start folder; nothing is transferred.
    curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
    return d->perform(d->urlFor(QString(), true));
}

bool TKDFTPClient::GetFile(const QString &LocalFile, const QString &RemoteFile,
                           TFTPProgressEvent OnProgress)
{
    FFTPProgressEvent = std::move(OnProgress);
    // 0 stands for a size not known yet, for the limit test below as well as for onProgress.
    FFileSize = 0;
    const QByteArray url = d->urlFor(RemoteFile, false);
    if (FProtocol != ftpstSFTP) {
        // Ask for the size first; a server that will not tell still gets the download.
        d->reset();
        curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
        if (d->perform(url)) {
            curl_off_t len = -1;
            if (curl_easy_getinfo(d->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK
                && len > 0)
                FFileSize = qint64(len);
        }
    }
    // Nothing larger than the download limit is fetched.
    const qint64 limit = vx::downloadSizeLimit();
    // Refused before the local file is touched. The server's reply is cleared so that LastError
    // gives this text; an unknown size of 0 passes and is checked during the download.
    if (FFileSize > limit) {
        FLastError = vx::downloadTooLargeText(limit);
        FServerReply.clear();
        return false;
    }
    // Through the safe save: the local file is replaced only by a complete
    // download, and a full disk fails it with its cause.
    struct TransferFailed {};
    // TransferFailed leaves the save callback as an exception, so the save does not complete. Its
    // own type keeps the FLastError set inside from being replaced by the message of a vx::Error.
    try {
        vx::saveFileSafely(LocalFile, [&](QIODevice &out) {
            // Needed again after the size query, whose NOBODY option would otherwise suppress the
            // download.
            d->reset();
            d->download = &out;
            d->downloaded = 0;
            d->downloadLimit = limit;
            d->tooLarge = false;
            curl_easy_setopt(d->curl, CURLOPT_WRITEFUNCTION, &Private::onWrite);
            curl_easy_setopt(d->curl, CURLOPT_WRITEDATA, d.get());
            // Lets libcurl refuse at once when it learns the size; onWrite counts the bytes when
            // it does not.
            curl_easy_setopt(d->curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limit));
            const bool ok = d->perform(url);
            // The device belongs to the save and is gone after it, so no later callback may find
            // it.
            d->download = nullptr;
            if (ok)
                return;
            // The limit is tested first because stopping in onWrite also ends as CURLE_WRITE_ERROR
            // and would otherwise be reported as a local write failure.
            if (d->tooLarge || d->lastCode == CURLE_FILESIZE_EXCEEDED) {
                FLastError = vx::downloadTooLargeText(limit);
                FServerReply.clear(); // the server's answer to the abort says less
            } else if (d->lastCode == CURLE_WRITE_ERROR) { // the local file took no more
                FLastError = QStringLiteral("Cannot write %1: %2").arg(LocalFile, out.errorString());
            }
            throw TransferFailed();
        });
    } catch (const TransferFailed &) {
        return false;
    } catch (const vx::Error &e) {
        FLastError = e.message();
        return false;
    }
    return true;
}

bool TKDFTPClient::PutFile(const QString &LocalFile, const QString &RemoteFile,
                           TFTPProgressEvent OnProgress)
{
    FFTPProgressEvent = std::move(OnProgress);
    // The name goes into server commands as it stands.
    if (RemoteFile.contains('\r') || RemoteFile.contains('\n') || RemoteFile.contains(QChar(0))
        || RemoteFile.endsWith('/')) {
        // A line break would end the server command early and start another one, and a name ending
        // in "/" leaves no file name to rename to.
        FLastError = QStringLiteral("Invalid remote file name: %1").arg(RemoteFile);
        return false;
    }
    QFile in(LocalFile);
    if (!in.open(QIODevice::ReadOnly)) {
        FLastError = QStringLiteral("Cannot read %1: %2").arg(LocalFile, in.errorString());
        return false;
    }
    FFileSize = in.size();
    // The file on the server stays as it was until the new one is complete:
    // it goes to a temporary name in the same folder and is renamed over it.
    const QString temp = RemoteFile + ".vxpart"
                         + QString::number(QRandomGenerator::global()->bounded(0x100000, 0x1000000), 16);
    // Built before the transfer and freed only after it, because libcurl reads the list when the
    // upload has finished.
    curl_slist *rename = Private::commandList(d->replaceCommands(temp, RemoteFile, false));
    d->reset();
    d->upload = &in;
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d->curl, CURLOPT_READFUNCTION, &Private::onRead);
    curl_easy_setopt(d->curl, CURLOPT_READDATA, d.get());
    curl_easy_setopt(d->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(FFileSize));
    // Run only after a successful upload, so an interrupted one never replaces the existing file.
    curl_easy_setopt(d->curl, CURLOPT_POSTQUOTE, rename);
    bool ok = d->perform(d->urlFor(temp, false));
    d->upload = nullptr;
    curl_slist_free_all(rename);
    // Some FTP servers will not rename onto an existing file.
    if (!ok && d->lastCode == CURLE_QUOTE_ERROR && FProtocol != ftpstSFTP)
        ok = d->quoteInFolder(RemoteFile, d->replaceCommands(temp, RemoteFile, true));
    if (ok)
        return true;
    // This code means that the data arrived and only the replacing failed. The server's reply is
    // worked into the message and then cleared, since LastError would otherwise return the bare
    // reply.
    if (d->lastCode == CURLE_QUOTE_ERROR) {
        const QString why = !FServerReply.isEmpty() ? FServerReply : FLastError;
        FLastError = QStringLiteral("The file was sent but could not replace %1 on the server: %2")
                         .arg(RemoteFile, why);
        FServerReply.clear();
    }
    d->removeQuietly(temp);
    return false;
}

bool TKDFTPClient::ChangeDir(const QString &RemoteDir)
{
    d->reset();
    curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
    if (FProtocol == ftpstSFTP) {
        // SFTP has no current folder: check that it exists by listing it.
        curl_easy_setopt(d->curl, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(d->curl, CURLOPT_WRITEFUNCTION, &Private::onWrite);
        curl_easy_setopt(d->curl, CURLOPT_WRITEDATA, d.get());
        // The listing goes to onWrite, which stops it at the first block, so a large folder is not
        // read to its end.
        d->probing = true;
        d->probeBytes = 0;
        const bool ok = d->perform(d->urlFor(RemoteDir, true));
        d->probing = false;
        // Stopping the listing makes perform() fail, so received bytes count as success and the
        // error text is dropped. An empty listing ends normally and returns ok.
        if (!ok && d->probeBytes > 0) {
            FLastError.clear();
            return true;
        }
        return ok;
    }
    const QByteArray url = d->urlFor(RemoteDir, true);
    if (!d->perform(url))
        return false;
    // Reached only after the server accepted the folder, so a failed change leaves cwd as it was.
    // From "/pub", "a" gives "/pub/a"; from the log-on folder it gives "a"; a path starting with
    // "/" replaces cwd.
    QString dir = RemoteDir;
    if (!dir.startsWith('/'))
        dir = (d->cwd.endsWith('/') || d->cwd.isEmpty() ? d->cwd : d->cwd + '/') + dir;
    d->cwd = dir;
    return true;
}

bool TKDFTPClient::FileExists(const QString &RemoteFile)
{
    d->reset();
    const QByteArray url = d->urlFor(RemoteFile, false);
    if (FProtocol != ftpstSFTP) {
        // SIZE answers for files only.
        curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
        if (!d->perform(url))
            return false;
        // Stays -1 when the server told no size, while an empty file gives 0 and so exists.
        curl_off_t len = -1;
        curl_easy_getinfo(d->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
        return len >= 0;
    }
    // SFTP: the file exists when it can be opened; read at most one block.
    curl_easy_setopt(d->curl, CURLOPT_WRITEFUNCTION, &Private::onWrite);
    curl_easy_setopt(d->curl, CURLOPT_WRITEDATA, d.get());
    // An empty file delivers no bytes but ends without error, so ok covers it; any other file is
    // recognised by its first block.
    d->probing = true;
    d->probeBytes = 0;
    const bool ok = d->perform(url);
    d->probing = false;
    if (!ok && d->probeBytes > 0) {
        FLastError.clear();
        return true;
    }
    return ok;
}

// "550 No such file" is preferred to libcurl's wording, while a reply such as "226 Done" says
// nothing about an error and is passed over. Code that wants its own text shown therefore clears
// FServerReply.
QString TKDFTPClient::LastError() const
{
    // An FTP server's own refusal says most; otherwise our text.
    if (FProtocol != ftpstSFTP && !FServerReply.isEmpty()
        && (FServerReply.startsWith('4') || FServerReply.startsWith('5')))
        return FServerReply;
    return FLastError;
}

// ------------------------------------------------------------ unit routines

bool InitializeFTP(TFTPServerType Protocol, const QString &Host, const QString &Port, bool Passive,
                   const QString &Password, const QString &UserName)
{
    current().reset(); // closes the previous connection first
    // The client stays in place when Connect fails, so that FTPLastError and FTPUnknownHostKey can
    // still tell why.
    current() = std::make_unique<TKDFTPClient>(Protocol);
    return current()->Connect(Host, Port, Passive, Password, UserName);
}

void FinalizeFTP()
{
    current().reset();
}

// The assertion stops debug builds only; elsewhere the result is null and the callers return
// false.
static TKDFTPClient *client()
{
    Q_ASSERT_X(current(), "generalutils\\muFTPLib", kNoClient);
    return current().get();
}

bool FTPGetFile(const QString &LocalFile, const QString &RemoteFile,
                const TFTPProgressEvent &OnProgress)
{
    TKDFTPClient *c = client();
    return c && c->GetFile(LocalFile, RemoteFile, OnProgress);
}

bool FTPPutFile(const QString &LocalFile, const QString &RemoteFile,
                const TFTPProgressEvent &OnProgress)
{
    TKDFTPClient *c = client();
    return c && c->PutFile(LocalFile, RemoteFile, OnProgress);
}

bool FTPChangeDir(const QString &RemoteDir)
{
    TKDFTPClient *c = client();
    return c && c->ChangeDir(RemoteDir);
}

bool FTPFileExists(const QString &RemoteFile)
{
    TKDFTPClient *c = client();
    return c && c->FileExists(RemoteFile);
}

// Asks current() directly rather than client(), so calling it without a client gives a text and no
// assertion.
QString FTPLastError()
{
    return current() ? current()->LastError() : QString::fromLatin1(kNoClient);
}

TSSHHostKey FTPUnknownHostKey()
{
    return current() ? current()->UnknownHostKey() : TSSHHostKey();
}

bool FTPAcceptHostKey(const TSSHHostKey &Key)
{
    // A changed key is never added here, so a server whose key was replaced stays refused while
    // the old entry remains. An empty type means that the key blob could not be read.
    if (Key.isNull() || Key.Changed || Key.KeyType.isEmpty() || !validHost(Key.Host))
        return false;
    const QString file = FTPKnownHostsFile();
    QDir().mkpath(QFileInfo(file).path());
    QByteArray known;
    QFile f(file);
    if (f.exists()) {
        // The whole file is rewritten below, so an unreadable one must end here; going on would
        // replace all its entries with the new one.
        if (!f.open(QIODevice::ReadOnly))
            return false;
        known = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return false;
        f.close();
    }
    // Without this, a last line lacking its line break would run together with the new entry and
    // spoil both.
    if (!known.isEmpty() && !known.endsWith('\n'))
        known += '\n';
    known += Key.KnownHostsLine() + '\n';
    // Through the safe save, for the owner alone: a full disk is a failure,
    // never a key taken for recorded that is not.
    try {
        vx::saveFileSafely(file, [&known](QIODevice &out) { out.write(known); }, vx::FileAccess::OwnerOnly);
    } catch (const vx::Error &) {
        return false;
    }
    return true;
}
