#pragma once
// The converter the data module calls to turn a report file into a PDF file.
#include "core/Html2Pdf.h"
#include "core/ztPdfOptions.h"

#include <QObject>

class TfrmPDFWriter : public QObject
{
    Q_OBJECT
public:
    explicit TfrmPDFWriter(QObject *owner = nullptr);

    // Renders the HTML file input into the PDF file output on A4 as the
    // options say. Returns true when the PDF was saved; raises vx::Error when
    // the input cannot be read or the PDF not written.
    bool Convert2PDF(const QString &input, const QString &output, const TPdfOptions &options = {});

    vx::ReportTextDocument *HtmlViewer1;
};
