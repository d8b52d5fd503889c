/*
 * Switches the application between the look it started with and themes read from a resource, each
 * naming a Qt style and its palette colours. ApplyVisualStyle reads g_Theme and must first run
 * before other code changes style or palette, since that call records the starting look for the
 * way back to "Default". A theme that is unknown, or whose style cannot be created, leaves the
 * current look in place.
 */
#include "core/ztStyles.h"

#include "core/ztGlobals.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

namespace {

const QString kDefault = QStringLiteral("Default");

// Our themes: a Qt style and the colours of its palette (resources/styles).
const QJsonArray &themes()
{
    // Read once and kept. A resource that cannot be opened or parsed gives an empty array, and
    // then "Default" is the only name offered.
    static const QJsonArray list = [] {
        QFile file(QStringLiteral(":/styles/themes.json"));
        if (!file.open(QIODevice::ReadOnly))
            return QJsonArray();
        return QJsonDocument::fromJson(file.readAll()).array();
    }();
    return list;
}

QJsonObject themeNamed(const QString &name)
{
    for (const QJsonValue &v : themes()) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            return o;
    }
    return {};
}

QPalette paletteOf(const QJsonObject &theme)
{
    auto colour = [&theme](const char *key) {
        return QColor(theme.value(QLatin1String(key)).toString());
    };
    const QColor window = colour("window"), text = colour("text"), base = colour("base"),
                 button = colour("button"), highlight = colour("highlight");
    // This constructor derives the roles not set below, such as the light and dark edges of
    // buttons, from the button and window colours. It must come first, as the calls after it
    // override single roles.
    QPalette p(button, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, colour("alternateBase"));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    // The text colour at half opacity, so hints look fainter on whatever base colour the theme
    // has.
    p.setColor(QPalette::PlaceholderText, QColor::fromRgbF(text.redF(), text.greenF(), text.blueF(), 0.5));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, colour("highlightedText"));
    p.setColor(QPalette::Link, colour("link"));
    p.setColor(QPalette::LinkVisited, colour("link").darker(120));
    p.setColor(QPalette::BrightText, Qt::red);
    // Disabled texts halfway between their colour and the background.
    const auto mix = [](const QColor &a, const QColor &b) {
        return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
    };
    // Entry text is mixed with the base colour because it is drawn on it; the other two use the
    // window colour. Black text (0) on a window of 240 gives 120 in each channel.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, mix(text, role == QPalette::Text ? base : window));
    p.setColor(QPalette::Disabled, QPalette::Highlight, mix(highlight, window));
    return p;
}

// The style and palette Qt chose at start, taken before the first change.
struct PlatformLook {
    QString styleName;
    QPalette palette;
};
const PlatformLook &platformLook()
{
    // A function-local static is filled at the first call and never again, so later calls return
    // the starting look even while a theme is active.
    static const PlatformLook look{QApplication::style() ? QApplication::style()->name() : QString(),
                                   QApplication::palette()};
    return look;
}

void setStyleNamed(const QString &name, const QPalette &palette)
{
    // The style is created before anything is changed, so a missing one does not leave the theme's
    // colours on another style. The application takes ownership of the new style. The palette is
    // set second because changing the style can bring in that style's own palette.
    QStyle *style = QStyleFactory::create(name);
    if (!style)
        return; // not available here: the current style stays
    QApplication::setStyle(style);
    QApplication::setPalette(palette);
}

} // namespace

void ApplyVisualStyle()
{
    try {
        // A program running without widgets has no style to change.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        // Fetched before the branch, although only "Default" uses it, so that the starting look is
        // recorded before a theme replaces it.
        const PlatformLook &start = platformLook();
        if (g_Theme.compare(kDefault, Qt::CaseInsensitive) == 0) {
            // When the starting style is still active, restoring the palette is enough and no new
            // style object is made.
            if (QApplication::style()->name() != start.styleName)
                setStyleNamed(start.styleName, start.palette);
            else
                QApplication::setPalette(start.palette);
            return;
        }
        const QJsonObject theme = themeNamed(g_Theme.trimmed());
        if (theme.isEmpty())
            return;
        setStyleNamed(theme.value(QLatin1String("style")).toString(), paletteOf(theme));
    } catch (...) {
    }
}

QStringList VisualStyleNames()
{
    // "Default" comes first and is not part of the resource; the themes follow in their order
    // there.
    QStringList names{kDefault};
    for (const QJsonValue &v : themes())
        names << v.toObject().value(QLatin1String("name")).toString();
    return names;
}
