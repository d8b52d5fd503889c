/*
 * Serves files of one folder to web views under a private address scheme. reportUrl builds
 * addresses with the fixed host "local" and one slash before the name, and requestStarted accepts
 * only that shape, so the two must change together. The scheme has to be registered before the
 * application object exists.
 */
#include "shell/ztReportScheme.h"

#include "core/ztProjectFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace vx::gui {

void registerReportScheme()
{
    // WebEngine takes a scheme once, so later calls return without registering again.
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(kReportScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl reportUrl(const QString &fileName)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(kReportScheme));
    url.setHost(QStringLiteral("local"));
    url.setPath(QLatin1Char('/') + fileName);
    return url;
}

ReportSchemeHandler::ReportSchemeHandler(QString folder, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent), m_folder(std::move(folder))
{
}

void ReportSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    // Drops the slash that reportUrl puts in front: "/a.html" becomes "a.html".
    const QString name = url.path().mid(1);
    if (job->requestMethod() != "GET" || url.host() != QLatin1String("local") || !isPlainName(name)) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    const QString path = QDir(m_folder).filePath(name);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *buffer = new QBuffer(job); // lives as long as the request
    // The reply is read after this method has returned and the file has closed, so the whole
    // content is copied first.
    buffer->setData(file.readAll());
    const QString mime = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    job->reply(mime.toUtf8(), buffer);
}

} // namespace vx::gui
