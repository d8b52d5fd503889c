// Draws the report pictures (status icons, header and table backgrounds, the
// default logo) into the folder given as the only argument. Run by hand when a
// picture should change; the results are kept in the repository.
//   g++ -std=c++17 -fPIC make_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_images
//   QT_QPA_PLATFORM=offscreen ./make_images ..
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// QImage's constructor leaves the pixels uninitialised, so the fill must come before any painting;
// the default gives a fully transparent picture.
QImage canvas(int w, int h, QColor fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

void save(const QImage &img, const QString &dir, const QString &name)
{
    // The suffix test is case-sensitive, so only names ending in capital ".JPG" become JPEG at
    // quality 92; other names become PNG, where -1 keeps Qt's default setting.
    const bool jpg = name.endsWith(QLatin1String(".JPG"));
    // qFatal ends the program, so pictures saved earlier stay in the folder and later ones are not
    // drawn.
    if (!img.save(dir + QLatin1Char('/') + name, jpg ? "JPG" : "PNG", jpg ? 92 : -1))
        qFatal("cannot write %s", qPrintable(name));
}

// A round badge with a white mark drawn by mark().
template <class Mark>
QImage badge(QColor top, QColor bottom, Mark mark)
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 16);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(125), 1));
    p.setBrush(g);
    // The 1-pixel pen is centred on the outline, so insetting by 0.5 makes the ring reach exactly
    // from 0 to 16 without being cut off.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    // Pen and brush are set before mark() runs, so a callback only has to draw. The brush must be
    // cleared, or the open path of the tick would be filled with the gradient.
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    mark(p);
    return img;
}

QImage warningIcon()
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tri;
    tri.moveTo(8, 1);
    // The corners lie 7.2 to either side of x = 8, which keeps the sign symmetric and leaves room
    // for the outline.
    tri.lineTo(15.2, 14.6);
    tri.lineTo(0.8, 14.6);
    tri.closeSubpath();
    QLinearGradient g(0, 0, 0, 16);
    g.setColorAt(0, QColor(0xff, 0xd2, 0x4d));
    g.setColorAt(1, QColor(0xf0, 0xa0, 0x00));
    p.setPen(QPen(QColor(0xb3, 0x74, 0x00), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(tri);
    p.setPen(QPen(QColor(0x3d, 0x2b, 0x00), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 5.5), QPointF(8, 9.5));
    // With a round cap a single point becomes a dot 2 pixels wide, from 11.3 to 13.3. The stroke
    // above ends at 10.5 including its cap, so a gap remains.
    p.drawPoint(QPointF(8, 12.3));
    return img;
}

// The colour changes only from top to bottom, so all columns are alike and the picture can be
// repeated sideways without a seam.
QImage band(int w, int h, QColor top, QColor bottom)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    return img;
}

QImage logo()
{
    // Filled with white because main() saves this picture as JPEG, which has no transparency.
    QImage img = canvas(220, 56, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Mark: a rounded square with a rising bar chart and a "V".
    QLinearGradient g(0, 4, 0, 52);
    g.setColorAt(0, QColor(0x2f, 0x6f, 0xd6));
    g.setColorAt(1, QColor(0x18, 0x3a, 0x8c));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(4, 4, 48, 48), 10, 10);
    // Alpha 90 of 255 makes the bars about 35% white, so they stay fainter than the solid "V"
    // drawn over them.
    p.setBrush(QColor(255, 255, 255, 90));
    // All four bars end at y = 44 (34 + 10, 28 + 16, 22 + 22, 14 + 30); a step of 9 with a width
    // of 6 leaves gaps of 3.
    p.drawRect(QRectF(12, 34, 6, 10));
    p.drawRect(QRectF(21, 28, 6, 16));
    p.drawRect(QRectF(30, 22, 6, 22));
    p.drawRect(QRectF(39, 14, 6, 30));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the open "V" would be filled as a triangle.
    p.setBrush(Qt::NoBrush);
    QPainterPath v;
    v.moveTo(15, 14);
    v.lineTo(27, 42);
    v.lineTo(40, 12);
    p.drawPath(v);
    // Word mark.
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text in proportion to the fixed canvas whatever the screen's DPI.
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x18, 0x3a, 0x8c));
    p.drawText(QRectF(62, 6, 160, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vantrix"));
    // Measured with the trailing space, so the number follows the word at a natural gap even if
    // another font is substituted.
    const int wordWidth = QFontMetrics(f).horizontalAdvance(QStringLiteral("Vantrix "));
    p.setPen(QColor(0x2f, 0x6f, 0xd6));
    p.drawText(QRectF(62 + wordWidth, 6, 60, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("11"));
    QFont s(QStringLiteral("DejaVu Sans"));
    s.setPixelSize(10);
    p.setFont(s);
    p.setPen(QColor(0x5a, 0x6b, 0x85));
    p.drawText(QRectF(63, 34, 160, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("SEO TOOLKIT"));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come first: the fonts used by logo() need the application object, and Qt removes the
    // options it recognises from argc before the count is checked.
    QGuiApplication app(argc, argv);
    if (argc != 2)
        qFatal("usage: make_images <folder>");
    // The argument arrives in the system's local encoding, so folder names outside ASCII need this
    // conversion.
    const QString dir = QString::fromLocal8Bit(argv[1]);

    save(badge(QColor(0x5c, 0xd6, 0x6a), QColor(0x1f, 0x9d, 0x3a),
               [](QPainter &p) {
                   QPainterPath m;
                   m.moveTo(4.3, 8.3);
                   m.lineTo(7, 11);
                   m.lineTo(11.8, 5.2);
                   p.drawPath(m);
               }),
         dir, QStringLiteral("OK.PNG"));
    save(warningIcon(), dir, QStringLiteral("WARNING.PNG"));
    save(badge(QColor(0xf2, 0x6b, 0x5b), QColor(0xc6, 0x28, 0x28),
               [](QPainter &p) {
                   p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
                   p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
               }),
         dir, QStringLiteral("ERROR.PNG"));
    // Header band of the blue theme, its table heads, and the bands of red and silver.
    save(band(8, 72, QColor(0xf4, 0xf7, 0xfc), QColor(0xd6, 0xe0, 0xf2)), dir, QStringLiteral("BG.PNG"));
    save(band(8, 24, QColor(0xe3, 0xea, 0xf6), QColor(0xc4, 0xd1, 0xea)), dir, QStringLiteral("BG2.PNG"));
    save(band(8, 72, QColor(0xfb, 0xf3, 0xf3), QColor(0xec, 0xd2, 0xd2)), dir, QStringLiteral("BGR.PNG"));
    save(band(8, 72, QColor(0xfa, 0xfa, 0xfa), QColor(0xe0, 0xe0, 0xe0)), dir, QStringLiteral("BGS.PNG"));
    save(logo(), dir, QStringLiteral("DEF_LOGO_VANTRIX.JPG"));
    return 0;
}
