// Draws the site rating report's pictures (group pictures, heading
// background, the index badge the percentage is written on) into the folder
// given as the only argument. Run by hand when a picture should change; the
// results are kept in the repository.
//   g++ -std=c++17 -fPIC make_svi_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_svi_images
//   QT_QPA_PLATFORM=offscreen ./make_svi_images ..
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

const QColor kDark(0x18, 0x3a, 0x8c);
const QColor kLight(0x8f, 0xba, 0xff);

void save(const QImage &img, const QString &dir, const QString &name, const char *format)
{
    if (!img.save(dir + QLatin1Char('/') + name, format))
        qFatal("cannot write %s", qPrintable(name));
}

// A round tile with a soft gradient on which a group's symbol is drawn.
template <class Symbol>
QImage tile(Symbol symbol)
{
    QImage img(125, 125, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(62, 50, 70);
    g.setColorAt(0, QColor(0xf4, 0xf8, 0xff));
    g.setColorAt(1, QColor(0xc9, 0xdb, 0xfa));
    p.setPen(QPen(kLight.darker(115), 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(3, 3, 119, 119), 18, 18);
    p.setPen(QPen(kDark, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    symbol(p);
    return img;
}

QImage siteRank()
{
    return tile([](QPainter &p) {
        // A star above a podium.
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2) ? 14 : 32;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(62 + r * std::cos(a), 50 + r * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.setBrush(QColor(0xff, 0xc8, 0x3d));
        p.drawPath(star);
        p.setBrush(kLight);
        p.drawRect(QRectF(30, 88, 64, 18));
    });
}

QImage sitePopularity()
{
    return tile([](QPainter &p) {
        // Rising bars.
        p.setBrush(kLight);
        const int heights[] = {26, 44, 62, 80};
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(22 + i * 21, 104 - heights[i], 14, heights[i]));
    });
}

QImage technicalAnalysis()
{
    return tile([](QPainter &p) {
        // A gear.
        p.save();
        p.translate(62, 62);
        for (int i = 0; i < 8; ++i) {
            p.drawLine(QPointF(0, -30), QPointF(0, -42));
            p.rotate(45);
        }
        p.restore();
        p.setBrush(kLight);
        p.drawEllipse(QPointF(62, 62), 30, 30);
        p.setBrush(QColor(0xf4, 0xf8, 0xff));
        p.drawEllipse(QPointF(62, 62), 11, 11);
    });
}

QImage bookmarks()
{
    return tile([](QPainter &p) {
        // A bookmark ribbon.
        QPainterPath ribbon;
        ribbon.moveTo(40, 22);
        ribbon.lineTo(85, 22);
        ribbon.lineTo(85, 104);
        ribbon.lineTo(62.5, 84);
        ribbon.lineTo(40, 104);
        ribbon.closeSubpath();
        p.setBrush(kLight);
        p.drawPath(ribbon);
    });
}

QImage headingBackground()
{
    QImage img(8, 40, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 40);
    g.setColorAt(0, QColor(0xf2, 0xf6, 0xfe));
    g.setColorAt(1, QColor(0xd6, 0xe4, 0xfc));
    p.fillRect(img.rect(), g);
    return img;
}

// The badge: a white card with a blue frame and a caption band; the
// percentage is written on its middle at run time.
QImage indexBadge()
{
    QImage img(100, 91, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 91);
    g.setColorAt(0, QColor(0xf7, 0xfa, 0xff));
    g.setColorAt(1, QColor(0xdc, 0xe8, 0xfd));
    p.setPen(QPen(kDark, 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 98, 89), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    p.drawRoundedRect(QRectF(6, 6, 88, 22), 6, 6);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(6, 6, 88, 22), Qt::AlignCenter, QStringLiteral("SITE INDEX"));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    save(siteRank(), dir, QStringLiteral("SITERANK.PNG"), "PNG");
    save(sitePopularity(), dir, QStringLiteral("SITEPOP.PNG"), "PNG");
    save(technicalAnalysis(), dir, QStringLiteral("TECANALYSIS.PNG"), "PNG");
    save(bookmarks(), dir, QStringLiteral("BOOKMARKS.PNG"), "PNG");
    save(headingBackground(), dir, QStringLiteral("BG4.PNG"), "PNG");
    save(indexBadge(), dir, QStringLiteral("SVI_INDEX.BMP"), "BMP");
    return 0;
}
