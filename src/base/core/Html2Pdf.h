#pragma once
// Lays out a report's HTML and cuts it into PDF pages: A4 with margins in cm,
// wide content shrunk to the printable width (or a forced scale), and a small
// "page/pages" number under every page.
#include <QByteArray>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QTextDocument>
#include <QUrl>

namespace vx {

// The viewer a report is laid out in. Relative sources (logo, chart, style
// sheet) are read from the HTML file's folder; remote addresses are never
// fetched and scripts never run, so a conversion touches nothing but local files.
class ReportTextDocument : public QTextDocument
{
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

    // Reads an HTML file (charset from its BOM or meta element, UTF-8 otherwise)
    // and takes its folder as the base of relative sources. Raises vx::Error.
    void loadHtmlFile(const QString &fileName);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace vx

enum TPrinterOrientation { poPortrait, poLandscape };

class THtml2Pdf
{
public:
    THtml2Pdf();

    // The laid-out HTML to render; not owned. Execute changes its layout settings.
    QTextDocument *Viewer = nullptr;
    double MarginLeft = 1.5;   // cm
    double MarginTop = 0.5;    // cm
    double MarginRight = 0.5;  // cm
    double MarginBottom = 0.75; // cm; the page number sits in it
    bool ScaleToFit = true;
    bool DrawPageNumber = true;
    QString DrawPageNumberText; // two "%d" (page, pages); empty means "%d/%d"
    float ForceLScale = -1;     // a fixed scale; -1 lets Execute choose

    TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation value);
    // Keeps the current orientation.
    void SetPaperSize(QPageSize::PageSizeId id);
    // Page width and height in points, as oriented.
    QSizeF PageSize() const { return m_pageSize; }

    // Renders every page of Viewer into the document, replacing an earlier
    // result. Raises vx::Error when there is nothing to render.
    void Execute();
    // Writes the document; raises vx::Error when the file cannot be written
    // (an existing file of that name then stays as it was).
    void SaveToFile(const QString &fileName) const;

    int PageCount() const { return m_pageCount; }
    double Scale() const { return m_scale; }
    const QByteArray &Data() const { return m_pdf; }

    static QString FormatPageNumber(const QString &format, int page, int pages);

private:
    QSizeF m_pageSize; // points
    QByteArray m_pdf;
    int m_pageCount = 0;
    double m_scale = 1;
};
