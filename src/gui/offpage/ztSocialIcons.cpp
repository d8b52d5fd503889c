/*
 * Loads favicons off the GUI thread and prepares them for painting. The fetch runs in Qt's thread
 * pool and returns through a future watcher living in the caller's context, while the two other
 * functions are plain conversions: one masks an image that has no alpha, the other finds a
 * substitute icon.
 */
#include "offpage/ztSocialIcons.h"

#include "offpage/ztSocialStorage.h"

#include <QApplication>
#include <QBitmap>
#include <QFutureWatcher>
#include <QMimeDatabase>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QtConcurrent/QtConcurrentRun>

void FetchFavIconAsync(QObject *AContext, const QString &AURL,
                       std::function<void(const std::optional<QImage> &)> ADone)
{
    auto *watcher = new QFutureWatcher<std::optional<QImage>>(AContext);
    QObject::connect(watcher, &QFutureWatcherBase::finished, AContext, [watcher, done = std::move(ADone)] {
        const std::optional<QImage> icon = watcher->result();
        watcher->deleteLater();
        done(icon);
    });
    // The future is set after the connection, so a fetch that ends at once is still reported.
    watcher->setFuture(QtConcurrent::run([url = AURL]() -> std::optional<QImage> {
        try {
            return FetchFavIcon(url);
        } catch (...) {
            // A failed fetch becomes an empty result, so result() in the handler has nothing to
            // rethrow.
            return std::nullopt;
        }
    }));
}

QPixmap FavIconPixmap(const QImage &AImage)
{
    if (AImage.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(AImage);
    if (!AImage.hasAlphaChannel()) {
        // Rows count from the top: in a 16 by 16 image the key pixel is (0, 15).
        const QColor corner = AImage.pixelColor(0, AImage.height() - 1);
        pixmap.setMask(pixmap.createMaskFromColor(corner, Qt::MaskInColor));
    }
    return pixmap;
}

QIcon GenericPageIcon()
{
    const QMimeType html = QMimeDatabase().mimeTypeForName(QStringLiteral("text/html"));
    QIcon icon = QIcon::fromTheme(html.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(html.genericIconName());
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}
