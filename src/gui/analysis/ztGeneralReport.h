#pragma once
// The view "Reports: General Report": the reports the program's tools wrote
// into the project's report folder, listed by kind; the user picks and
// orders some of them and combines them into one document, which is shown,
// printed, exported as HTML or converted to PDF.
#include "analysis/ztGeneralReportBuilder.h"
#include "core/ztBaseForm.h"

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QList>
#include <QVector>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeView;
class TFormLang;
class TReportBrowser;
class TReportCommands;
class TSelectedReportsModel;

// Private message: show the guide in the browser.
constexpr int WM_SHOWREPORTGUIDE = 1922;

// Drag data of a report: kind and number, and whether it comes from the list.
inline const QString kReportEntryMime = QStringLiteral("application/x-vantrix-report-entry");

// The stored reports of the project by kind: twelve kind nodes, under each
// its reports (oldest first) or one placeholder line.
class TAvailableReportsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TAvailableReportsModel(QObject *parent = nullptr);

    // Rebuilds from folder (empty: every kind without reports).
    void Load(const QString &folder);
    // Reports found by the last Load.
    int TotalReports() const { return m_total; }

    bool IsKindNode(const QModelIndex &index) const;
    bool IsPlaceholder(const QModelIndex &index) const;
    // The report of a report node; nothing for kind nodes and placeholders.
    std::optional<TGeneralReportEntry> Entry(const QModelIndex &index) const;
    QString FileName(const QModelIndex &index) const;
    // Takes a report node out (its file was deleted); the total stays.
    void RemoveReport(const QModelIndex &index);

    // Drops of list entries onto the tree remove them from this list.
    TSelectedReportsModel *Selected = nullptr;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    QString m_folder;
    QVector<QList<TStoredReport>> m_reports; // per kind 1..12
    int m_total = 0;
};

// The selected reports in the order of the combined report; columns "Type"
// and "Date". No two entries have the same kind and number.
class TSelectedReportsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    const QList<TGeneralReportEntry> &Entries() const { return m_entries; }
    // Inserts before row (-1 or past the end: appends); false when the
    // report is already listed.
    bool Add(const TGeneralReportEntry &entry, int beforeRow = -1);
    void Remove(int row);
    // Takes the entry out and inserts it before the entry at beforeRow as
    // counted before the move (-1 or past the end: to the end). Returns its
    // new row.
    int Move(int row, int beforeRow);
    void Clear();

    QString TypeTitle = QStringLiteral("Type");
    QString DateTitle = QStringLiteral("Date");

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

signals:
    // An entry was added, removed or moved by a drop (the view writes its status).
    void EntriesDropped();

private:
    QList<TGeneralReportEntry> m_entries;
};

class TfrmGeneralReport : public TZTCustomForm
{
    Q_OBJECT
public:
    explicit TfrmGeneralReport(QWidget *parent = nullptr);
    ~TfrmGeneralReport() override;

    bool Attach(int AView) override;
    bool Deattach() override { return true; }
    void CloseProject() override;
    void LoadSettings() override;
    void SaveSettings() override;

    // Rebuilds the available reports from the project's report folder.
    void LoadHistory();
    // Writes the combined report and shows it; returns its file (empty on
    // failure, which is shown in a warning box).
    QString GenerateReport();
    // Writes the combined report with the PDF style and converts it.
    bool GeneratePDF(const QString &AFileName);

    // Commands.
    void AddNode();
    void RemoveItem();
    void MoveUp();
    void MoveDown();
    void OpenHistory();
    void DeleteHistory();
    void ShowGuide();
    void UpdateActions();

    // Asked before a report file is deleted; tests replace it.
    std::function<bool(const QString &question)> Confirm;
    // Warnings (tests replace it).
    std::function<void(const QString &text)> Warning;

    QToolBar *tbReport;
    QAction *acNewReport, *acTemplate, *acPrintPreview, *acPrint, *acExportHTML, *acExportPDF,
        *acViewReportBuilder, *acAddNode, *acOpenHistory, *acDeleteHistory, *acRemoveItem, *acMoveUp,
        *acMoveDown;
    QMenu *pmReportTemplates;
    QWidget *dockBuilder;
    QWidget *dockAvailable;
    QWidget *dockMiddle;
    QWidget *dockSelected;
    QToolButton *Button1;
    QTreeView *tvHistory;
    QTreeView *lvReport;
    QSplitter *Splitter1;
    TReportBrowser *wbReport;
    TAvailableReportsModel *Available;
    TSelectedReportsModel *Selected;

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeStatus();
    void placeSplitter();
    void setListActive(bool active);
    bool listActive() const;
    void warn(const QString &text);

    TFormLang *m_lang;
    TReportCommands *m_commands;
    int FTotalReports = 0;
    int FBuilderWidth = 481;
    bool FSplitterPlaced = false;
};

extern TfrmGeneralReport *frmGeneralReport;
