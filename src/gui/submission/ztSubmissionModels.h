#pragma once
// The models of the submission view: the engine lists (country rows with
// their engines, check boxes, the columns of the automatic or the manual
// page) and the field list of the manual page, whose rows drag onto a form.
#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QList>
#include <QSet>

#include "submission/ztSubmissionFields.h"

class TZTProject;
class TEngineSubmissionItem;

class TSubmissionEngineModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { colName, colCountry, colLanguage, colRating, colPageRank, colComments, colLastSubmitted,
                  colRestrictions, colStatus, colRecommendation };
    static constexpr int SortRole = Qt::UserRole + 1;
    static constexpr int PageRankRole = Qt::UserRole + 2;

    // AAutomatic: the automatic page's list, else the manual page's.
    TSubmissionEngineModel(bool AAutomatic, QObject *parent = nullptr);

    // Rebuilds the rows from AProject's records of this list's kind (only the
    // selected ones with AOnlySelected); null empties the list.
    void Fill(TZTProject *AProject, bool AOnlySelected);
    void Clear() { Fill(nullptr, false); }

    QList<Column> Columns() const { return m_columns; }
    TEngineSubmissionItem *Engine(const QModelIndex &AIndex) const;
    bool IsCountry(const QModelIndex &AIndex) const;
    // Whether the engine's row can be checked by hand.
    bool IsRestricted(const TEngineSubmissionItem *AEngine) const { return m_restricted.contains(AEngine); }
    bool IsChecked(const TEngineSubmissionItem *AEngine) const { return m_checked.contains(AEngine); }
    // Checks or unchecks every engine row (deactivated engines are never checked
    // by this); sets the records' Selected.
    void SetAllChecked(bool AChecked);
    // Checks exactly the engines whose record is selected (restrictions apply).
    void CheckSelected();
    int CheckedCount() const { return int(m_checked.size()); }
    // The index of the engine's row; invalid when it is not in the list.
    QModelIndex IndexOf(const TEngineSubmissionItem *AEngine, int AColumn = 0) const;
    // Repaints the engine's row.
    void EngineChanged(const TEngineSubmissionItem *AEngine);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A check box changed by the user or a selection action.
    void checksChanged();

private:
    struct Country
    {
        int ID = 0;
        QString Name;
        QList<TEngineSubmissionItem *> Engines;
    };
    Qt::CheckState countryState(const Country &ACountry) const;
    void setChecked(TEngineSubmissionItem *AEngine, bool AChecked);
    QVariant engineData(const TEngineSubmissionItem &E, Column AColumn, int ARole) const;

    bool m_automatic;
    QList<Column> m_columns;
    QList<Country> m_countries;
    TZTProject *m_project = nullptr;
    QSet<const TEngineSubmissionItem *> m_checked;
    QSet<const TEngineSubmissionItem *> m_restricted;
};

// The 15 rows of the manual page's field list.
class TSubmissionFieldModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // What a drag from the list carries: {"row": n, "value": text}.
    static constexpr const char *MimeType = "application/x-vantrix-submission-field";

    explicit TSubmissionFieldModel(QObject *parent = nullptr);
    void SetRows(const QList<TSubmissionFieldRow> &ARows);
    const QList<TSubmissionFieldRow> &Rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    QList<TSubmissionFieldRow> m_rows;
};
