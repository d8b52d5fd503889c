#pragma once
// The report bar every report view shares: Generate, Template (with the
// stored report templates), Print Preview, Print and Export (to HTML, to
// PDF). Printing, the preview and the HTML export work on the view's report
// browser; generating and the PDF export are the view's own.
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;
class TReportBrowser;

class TReportCommands : public QObject
{
    Q_OBJECT
public:
    // Creates the actions (named as the views' key tables name them) on view.
    TReportCommands(QWidget *view, TReportBrowser *browser);

    // The bar with the commands; more may be added behind them.
    QToolBar *ToolBar() const { return m_toolBar; }
    // Enables Print, Print Preview and the exports when the browser shows a report.
    void UpdateActions();
    // A failure of the view's commands: Warning when set (tests), else a
    // warning box (none in an unattended run).
    void Warn(const QString &text) const;
    std::function<void(const QString &text)> Warning;

    QAction *acNewReport;
    QAction *acTemplate;
    QAction *acPrintPreview;
    QAction *acPrint;
    QAction *acExportHTML;
    QAction *acExportPDF;
    QMenu *pmReportTemplates;
    QToolButton *btnExport;

    // The name the HTML export proposes (without extension).
    QString ExportName;

signals:
    // The user picked another report template in the drop-down.
    void TemplateChanged();

private:
    QWidget *m_view;
    TReportBrowser *m_browser;
    QToolBar *m_toolBar;
};

// A command of a report view, named as the views' key tables name it.
QAction *NewReportAction(QWidget *view, const char *name, const QString &text, const QString &iconName);

// Converts the report file into the PDF file, portrait, wide pages fitted
// to the paper, and opens the PDF. Laying out a large report takes seconds:
// the conversion runs on a worker thread while the window goes on, with view
// disabled and the hourglass shown. Failures go to warn; returns whether the
// PDF was written.
bool ConvertReportToPDF(QWidget *view, const QString &report, const QString &pdf,
                        const std::function<void(const QString &text)> &warn);

// The hourglass for the life of the object.
class TWaitCursor
{
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};
