/*
 * Turns an HTML report into a PDF: the one viewer document is cleared and refilled for each
 * conversion, then a fresh THtml2Pdf lays it out with fixed margins and saves it.
 */
#include "core/ztPDFWriter.h"

TfrmPDFWriter::TfrmPDFWriter(QObject *owner)
    : QObject(owner), HtmlViewer1(new vx::ReportTextDocument(this))
{
}

// The result is never false; a failure can only leave as an exception.
bool TfrmPDFWriter::Convert2PDF(const QString &input, const QString &output, const TPdfOptions &options)
{
    HtmlViewer1->clear();
    HtmlViewer1->loadHtmlFile(input);

    THtml2Pdf pdf;
    pdf.Viewer = HtmlViewer1;
    pdf.SetOrientation(options.Landscape ? poLandscape : poPortrait);
    pdf.MarginLeft = 1.5;
    pdf.MarginTop = 0.5;
    pdf.MarginRight = 0.5;
    pdf.MarginBottom = 0.75;
    pdf.ScaleToFit = true;
    pdf.DrawPageNumber = true;
    pdf.ForceLScale = options.Scale;
    pdf.Execute();
    pdf.SaveToFile(output);
    return true;
}
