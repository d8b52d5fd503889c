#pragma once
// The favicons of the social bookmarks on screen: fetched on a worker thread,
// drawn with their transparency.
#include <QIcon>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// Runs FetchFavIcon(AURL) on a worker thread; ADone gets the result on
// AContext's thread, unless AContext is gone by then.
void FetchFavIconAsync(QObject *AContext, const QString &AURL,
                       std::function<void(const std::optional<QImage> &)> ADone);

// The picture as a bitmap with an automatic transparent colour shows it: an
// image without alpha loses the colour of its bottom-left pixel.
QPixmap FavIconPixmap(const QImage &AImage);
// The generic page icon for a row without a favicon.
QIcon GenericPageIcon();
