#pragma once
// The update service's transfers: the information file, the signatures and
// the update files, always from a secure address (https; plain http only to
// this computer's loopback address, which the tests use). Redirects are
// followed while they stay on such addresses.
#include "platform/DateTime.h"
#include "web/ThisAndThatHttp.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace vx {

// https with a host, or http to a loopback address.
bool isSecureUpdateURL(const QString &url);

// Progress of a download: bytes so far and the announced length (-1 unknown).
using UpdateProgress = std::function<void(qint64 Received, qint64 Total)>;

// GET of URL into FileName (created anew, a link in its place is never
// followed). Status takes the final HTTP status. Only 200 to 299 is success;
// on failure StatusText holds the error text ("%s (Code %d)" for transfer
// errors, the server's status text for HTTP errors) and the partial file is
// removed.
bool DownloadFile(const QString &URL, const QString &FileName, QString &StatusText, int &Status,
                  const UpdateProgress &Progress = {}, const HttpOptions &Options = httpDefaults());

// A small body (a signature) into memory, at most maxBytes; the same rules.
bool DownloadSmallFile(const QString &URL, QByteArray &Data, QString &StatusText, int maxBytes,
                       const HttpOptions &Options = httpDefaults());

// Headers of URL without its body, redirects followed. True when the server
// answered; Status is the final status, Size the Content-Length (-1 without
// one), LastModified the Last-Modified time in UTC (now without one) and
// Text the server's status text. False with the error in Text when there
// was no answer.
bool QueryRemoteFile(const QString &URL, int &Status, QDateTime &LastModified, qint64 &Size,
                     QString &Text, const HttpOptions &Options = httpDefaults());

// The local name of a download: the private temp folder followed by the last
// path segment of the address, made safe ("download" when nothing usable
// is left).
QString LocalDownloadName(const QString &URL);

} // namespace vx
