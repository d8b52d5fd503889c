/*
 * Turns the web engine's asynchronous calls into blocking ones: each helper starts a load or a
 * source request and then pumps events in vx::waitUntil until a callback sets a flag or the time
 * limit passes. The flags live in shared pointers because a callback can outlast the function that
 * started it. The saving helper hands the work to the overload that takes an address, and adds the
 * warning box.
 */
#include "core/ztUtilsBrowser.h"

#include "core/AppInfo.h"
#include "core/ztGlobals.h"
#include "core/ztUtilsExt.h"
#include "platform/TempFiles.h"
#include "platform/Wait.h"

#include <QFile>
#include <QMessageBox>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {
// setHtml hands the text over as a data URL, which the engine limits to 2 MB.
constexpr qsizetype kMaxInlineHtml = 1800 * 1024;
constexpr int kLoadTimeoutMs = 30000;
constexpr int kSourceTimeoutMs = 10000;
} // namespace

void LoadHTMLIntoBrowser(QWebEngineView *Browser, const QString &HTML)
{
    if (!Browser)
        return;
    auto loaded = std::make_shared<bool>(false);
    // Connected before the load starts, so a load that finishes at once is still noticed.
    const QMetaObject::Connection c = QObject::connect(
        Browser->page(), &QWebEnginePage::loadFinished, Browser, [loaded](bool) { *loaded = true; });
    // The limit of 1,843,200 counts UTF-8 bytes, not characters: 1,000,000 Cyrillic letters take
    // 2,000,000 bytes and go through the file.
    const QByteArray bytes = HTML.toUtf8();
    QString file;
    if (bytes.size() <= kMaxInlineHtml) {
        Browser->setHtml(HTML, QUrl(QStringLiteral("about:blank")));
    } else {
        try {
            file = vx::createTempFile(QStringLiteral("page"), QStringLiteral(".html"));
        } catch (...) {
            QObject::disconnect(c);
            return;
        }
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
            QFile::remove(file);
            QObject::disconnect(c);
            return;
        }
        out.close();
        Browser->load(QUrl::fromLocalFile(file));
    }
    // The result is not checked: after a timeout the connection and the temporary file are removed
    // just as after a finished load.
    vx::waitUntil([loaded] { return *loaded; }, kLoadTimeoutMs);
    QObject::disconnect(c);
    if (!file.isEmpty())
        QFile::remove(file);
}

void GetBrowserHTML(QWebEngineView *Browser, QString &HTML)
{
    HTML.clear();
    if (!Browser)
        return;
    // The answer may come after the wait gave up: it then writes into the
    // shared state, never into this frame.
    struct Answer { bool done = false; QString html; };
    auto answer = std::make_shared<Answer>();
    Browser->page()->toHtml([answer](const QString &html) {
        answer->html = html;
        answer->done = true;
    });
    if (vx::waitUntil([answer] { return answer->done; }, kSourceTimeoutMs))
        HTML = answer->html;
}

void SaveBrowserPage(QWebEngineView *Browser, const QString &FileName)
{
    if (!Browser)
        return;
    QString error;
    if (SaveBrowserPage(Browser->url().toString(QUrl::FullyEncoded), FileName, &error)
        || ScheduledMode)
        return;
    QMessageBox::warning(Browser->window(), QString::fromLatin1(vx::kProductTitle), error);
}
