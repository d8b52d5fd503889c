#pragma once
// The models of the robots.txt editors: the document as a tree (one row per
// element, its records below it) and an element's records as a list. Both
// show the columns Type, Value and Comments.
#include <QAbstractItemModel>
#include <QStringList>

class TZTRobotsElement;
class TZTRobotsFile;
class TZTRobotsRecord;
class TZTRobotsRecords;

class TRobotsTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    TRobotsTreeModel(TZTRobotsFile *AFile, QObject *AParent = nullptr);

    void SetHeaders(const QStringList &AHeaders);
    // The document changed as a whole.
    void Rebuild();
    // A new element at the end, a copy of AElement.
    TZTRobotsElement *AppendCopy(const TZTRobotsElement &AElement);
    // Frees AElement with its row.
    void RemoveElement(TZTRobotsElement *AElement);

    // The element of a node: its own, or its parent's for a record node.
    TZTRobotsElement *ElementOf(const QModelIndex &AIndex) const;
    static bool IsElementNode(const QModelIndex &AIndex);
    QModelIndex IndexOf(const TZTRobotsElement *AElement) const;

    QModelIndex index(int ARow, int AColumn, const QModelIndex &AParent = {}) const override;
    QModelIndex parent(const QModelIndex &AChild) const override;
    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

private:
    TZTRobotsFile *m_file;
    QStringList m_headers;
};

class TRobotsRecordsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TRobotsRecordsModel(TZTRobotsRecords *ARecords, QObject *AParent = nullptr);

    void SetHeaders(const QStringList &AHeaders);
    void Rebuild();
    // The records' AddAgent and AddDisallow, with their rows.
    TZTRobotsRecord *AddAgent();
    TZTRobotsRecord *AddDisallow();
    void RecordChanged(int ARow);
    void RemoveRecord(int ARow);
    TZTRobotsRecord *RecordAt(int ARow) const;

    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

private:
    TZTRobotsRecords *m_records;
    QStringList m_headers;
};

// The column texts of a record and of an element.
QString RobotsRecordText(const TZTRobotsRecord &ARecord, int AColumn);
QString RobotsElementText(const TZTRobotsElement &AElement, int AColumn);
