#include "core/Html2Pdf.h"

#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QPdfWriter>
#include <QStringDecoder>
#include <QTextOption>

#include <cmath>

namespace {

// Layout works in CSS pixels, 96 to the inch, whatever the screen says: the
// same report gives the same pages on every machine, and image sizes in pixels
// mean what they mean in a browser.
constexpr double kLayoutDpi = 96.0;
constexpr double kPointsPerInch = 72.0;
constexpr double kCmPerInch = 2.54;
constexpr double kPageNumberPt = 7.0;

double cmToPt(double cm) { return cm / kCmPerInch * kPointsPerInch; }
double ptToPx(double pt) { return pt / kPointsPerInch * kLayoutDpi; }

// Width the laid-out content really takes: fixed-width tables and images can
// stand out beyond the text width they were laid out at.
double contentWidth(QTextDocument *doc)
{
    return std::max(doc->size().width(), doc->idealWidth());
}

// What stands for a picture that is not there or not local: an invisible
// pixel, so the report shows a gap as a browser would, not a broken-file icon.
QVariant unavailable(int type)
{
    if (type != QTextDocument::ImageResource)
        return {};
    QImage none(1, 1, QImage::Format_ARGB32);
    none.fill(Qt::transparent);
    return none;
}

} // namespace

namespace vx {

void ReportTextDocument::loadHtmlFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open the file \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString html = decoder.decode(data);
    setBaseUrl(QUrl::fromLocalFile(QFileInfo(fileName).absolutePath() + QLatin1Char('/')));
    setHtml(html);
}

QVariant ReportTextDocument::loadResource(int type, const QUrl &name)
{
    const QUrl url = name.isRelative() ? baseUrl().resolved(name) : name;
    if (!url.isLocalFile())
        return unavailable(type);
    const QString path = url.toLocalFile();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return unavailable(type);
    const QByteArray data = file.readAll();
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(data);
    return data;
}

} // namespace vx

THtml2Pdf::THtml2Pdf()
    : m_pageSize(QPageSize(QPageSize::A4).size(QPageSize::Point))
{
}

TPrinterOrientation THtml2Pdf::Orientation() const
{
    return m_pageSize.width() > m_pageSize.height() ? poLandscape : poPortrait;
}

void THtml2Pdf::SetOrientation(TPrinterOrientation value)
{
    if (value != Orientation())
        m_pageSize.transpose();
}

void THtml2Pdf::SetPaperSize(QPageSize::PageSizeId id)
{
    const TPrinterOrientation keep = Orientation();
    m_pageSize = QPageSize(id).size(QPageSize::Point);
    if (Orientation() != keep)
        m_pageSize.transpose();
}

QString THtml2Pdf::FormatPageNumber(const QString &format, int page, int pages)
{
    // Only "%d" and "%%" are understood: the text is never handed to printf.
    const QString fmt = format.isEmpty() ? QStringLiteral("%d/%d") : format;
    const int values[2] = {page, pages};
    int next = 0;
    QString out;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == QLatin1Char('%') && i + 1 < fmt.size()) {
            if (fmt[i + 1] == QLatin1Char('d') && next < 2) {
                out += QString::number(values[next++]);
                ++i;
                continue;
            }
            if (fmt[i + 1] == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += fmt[i];
    }
    return out;
}

void THtml2Pdf::Execute()
{
    if (!Viewer)
        throw vx::Error(QStringLiteral("There is no report to convert."));

    m_pdf.clear();
    QBuffer buffer(&m_pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Vantrix 11"));
    writer.setTitle(Viewer->metaInformation(QTextDocument::DocumentTitle));
    writer.setResolution(int(kLayoutDpi));
    const QSizeF portrait(std::min(m_pageSize.width(), m_pageSize.height()),
                          std::max(m_pageSize.width(), m_pageSize.height()));
    writer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                                     Orientation() == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));

    // Printable area in points and in layout pixels.
    const double left = cmToPt(MarginLeft), top = cmToPt(MarginTop);
    const double bottom = cmToPt(MarginBottom);
    const double areaWidthPt = m_pageSize.width() - left - cmToPt(MarginRight);
    const double areaHeightPt = m_pageSize.height() - top - bottom;
    const double formatWidth = std::round(ptToPx(areaWidthPt));
    const double areaHeight = ptToPx(areaHeightPt);
    if (formatWidth <= 0 || areaHeight <= 0)
        throw vx::Error(QStringLiteral("The page margins leave no room for the report."));

    QTextDocument *doc = Viewer;
    doc->documentLayout()->setPaintDevice(&writer);
    // The writer ends with this call; the document must not keep pointing at it.
    const auto detach = qScopeGuard([doc] { doc->documentLayout()->setPaintDevice(nullptr); });
    // The page margins are the only margins: content exactly as wide as the
    // printable width stays at scale 1.
    doc->setDocumentMargin(0);
    // Long URLs in narrow cells break anywhere rather than widen the table
    // until the whole report must be shrunk.
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);

    // A forced scale gives the page that much more (or less) layout width, as
    // a browser's print scale does, so the content fills the page either way.
    double layoutWidth = formatWidth;
    m_scale = 1;
    if (ForceLScale != -1 && ForceLScale > 0) {
        m_scale = ForceLScale;
        layoutWidth = std::floor(formatWidth / m_scale);
    }
    doc->setPageSize(QSizeF(layoutWidth, -1));
    doc->setTextWidth(layoutWidth);
    // Content that stands out beyond that width (fixed-width tables, large
    // pictures) would be cut off at the right edge: shrink it to fit instead,
    // also below a forced scale. Narrower content is never enlarged.
    const double width = contentWidth(doc);
    if (ScaleToFit && width > layoutWidth) {
        m_scale = formatWidth / width;
        layoutWidth = width;
    }

    // Pages of layout height; the layout itself moves lines and table rows that
    // would straddle a page edge onto the next page.
    const double sliceHeight = std::floor(areaHeight / m_scale);
    doc->setPageSize(QSizeF(layoutWidth, sliceHeight));
    m_pageCount = std::max(1, doc->pageCount());

    QPainter painter;
    if (!painter.begin(&writer))
        throw vx::Error(QStringLiteral("The PDF document cannot be created."));

    QFont numberFont(QStringLiteral("Arial"));
    numberFont.setStyleHint(QFont::SansSerif);
    numberFont.setPointSizeF(kPageNumberPt);
    const QFontMetricsF numberMetrics(numberFont, &writer);

    const double leftPx = ptToPx(left), topPx = ptToPx(top);
    const double areaWidth = ptToPx(areaWidthPt);
    const double bottomPx = ptToPx(bottom);
    for (int page = 0; page < m_pageCount; ++page) {
        if (page > 0)
            writer.newPage();
        painter.save();
        painter.translate(leftPx, topPx);
        // Borders drawn on the content's edge may reach a little into the margins.
        painter.setClipRect(QRectF(-2, 0, areaWidth + 4, areaHeight));
        painter.scale(m_scale, m_scale);
        painter.translate(0, -page * sliceHeight);
        doc->drawContents(&painter, QRectF(0, page * sliceHeight, layoutWidth, sliceHeight));
        painter.restore();

        if (DrawPageNumber) {
            const QString text = FormatPageNumber(DrawPageNumberText, page + 1, m_pageCount);
            // Centred under the printable area and in the bottom margin.
            const double x = leftPx + (areaWidth - numberMetrics.horizontalAdvance(text)) / 2;
            const double baseline = topPx + areaHeight
                                    + (bottomPx + numberMetrics.ascent() - numberMetrics.descent()) / 2;
            painter.setFont(numberFont);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(x, baseline), text);
        }
    }
    if (!painter.end())
        throw vx::Error(QStringLiteral("The PDF document cannot be completed."));
}

void THtml2Pdf::SaveToFile(const QString &fileName) const
{
    if (m_pdf.isEmpty())
        throw vx::Error(QStringLiteral("There is no PDF document to save."));
    // Through the safe save: a full disk fails the save (a buffered
    // QSaveFile lets it pass as a truncated PDF) and an earlier file stays.
    vx::saveFileSafely(fileName, [this](QIODevice &out) { out.write(m_pdf); });
}
