#pragma once
// An in-memory table with a cursor: the client dataset behind the engine
// database, the ranking data and the other ".cds" files.
//
//   ClientDataSet ds;
//   ds.SetFileName(dir + "Countries.cds"); // or SetStore(...) for another store
//   ds.Open();
//   ds.AddIndex("byName", "Name", vx::CdsIndexOption::CaseInsensitive);
//   ds.SetIndexName("byName");
//   for (ds.First(); !ds.Eof(); ds.Next())
//       names << ds.FieldByName("Name").AsString();
//   if (ds.Locate("Abbr", "de", vx::CdsLocateOption::CaseInsensitive)) {
//       ds.Edit(); ds.FieldByName("Name").SetAsString("Germany"); ds.Post();
//   }
//   ds.Save();
//
// Rows live in memory; a store (CdsStore.h) reads and writes the whole table.
// LoadFromFile/SaveToFile read and write an XML packet without touching the store.
// Field values read null as "", 0, 0.0, False. Moving the cursor, saving or
// locating posts a pending edit first; a failing post leaves the cursor where it was.
#include "core/CdsStore.h"
#include "core/CdsTypes.h"
#include "platform/DateTime.h"

#include <QCollator>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace vx {

class ClientDataSet;

enum class CdsState { Inactive, Browse, Edit, Insert };
enum class CdsFieldKind { Data, Lookup };

enum class CdsLocateOption { CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(CdsLocateOptions, CdsLocateOption)

enum class CdsIndexOption { CaseInsensitive = 1, Descending = 2 };
Q_DECLARE_FLAGS(CdsIndexOptions, CdsIndexOption)

struct CdsIndexDef
{
    QString name;
    QString fields;         // "A;B"
    CdsIndexOptions options;
    QString descFields;     // fields sorted descending (all of them with Descending)
    QString caseInsFields;  // fields compared without case (all with CaseInsensitive)
};

// One column of the current row. Owned by its dataset; valid until the dataset
// loads a table without a field of that name or is destroyed.
class CdsField
{
public:
    const QString &FieldName() const { return m_def.name; }
    CdsFieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    bool Required() const { return m_def.required; }
    bool ReadOnly() const { return m_def.readOnly || m_kind == CdsFieldKind::Lookup; }
    CdsFieldKind FieldKind() const { return m_kind; }
    const CdsFieldDef &Def() const { return m_def; }

    bool IsNull() const;
    CdsValue Value() const;
    QVariant AsVariant() const;
    QString AsString() const;   // dates as ISO text ("yyyy-MM-dd hh:mm:ss"), booleans "True"/"False"
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    double AsCurrency() const { return AsFloat(); }
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    std::shared_ptr<const CdsPacket> AsNested() const;

    // Setters need the dataset in Edit or Insert state. Values are converted to the
    // field's type (vx::Error when impossible or out of range); strings are cut to
    // the field's size; an empty string is null.
    void Clear();
    void SetValue(const CdsValue &v);
    void SetAsVariant(const QVariant &v);
    void SetAsString(const QString &v);
    void SetAsInteger(qint64 v);
    void SetAsFloat(double v);
    void SetAsCurrency(double v) { SetAsFloat(v); }
    void SetAsBoolean(bool v);
    void SetAsDateTime(TDateTime v);
    void SetAsBytes(const QByteArray &v);
    void SetAsNested(std::shared_ptr<const CdsPacket> v);

private:
    friend class ClientDataSet;
    CdsField(ClientDataSet *ds, CdsFieldDef def, CdsFieldKind kind)
        : m_ds(ds), m_def(std::move(def)), m_kind(kind) {}

    CdsValue valueAs(CdsFieldType type) const;

    ClientDataSet *m_ds;
    CdsFieldDef m_def;
    CdsFieldKind m_kind;
    int m_column = -1; // data column in the table; -1 for lookups
    int m_lookup = -1; // index into the dataset's lookup definitions
};

class ClientDataSet : public QObject
{
    Q_OBJECT
public:
    explicit ClientDataSet(QObject *parent = nullptr);
    ~ClientDataSet() override;

    // --- A new, empty table
    void AddFieldDef(const QString &name, CdsFieldType type, int size = 0, bool required = false);
    void ClearFieldDefs();
    void CreateDataSet();                // the table of the field definitions, opened, empty
    void SetAutoIncValue(qint64 next);   // the next automatic number
    qint64 AutoIncValue() const;

    // --- Storage
    void SetFileName(const QString &fileName); // an XML ".cds" file becomes the store
    QString FileName() const;
    void SetStore(std::unique_ptr<CdsStore> store);
    CdsStore *Store() const { return m_store.get(); }
    void Open();                         // loads from the store; vx::Error keeps the old content
    void Close();
    bool Active() const { return m_state != CdsState::Inactive; }
    void LoadFromFile(const QString &fileName);
    void Save();                         // writes the table to its store
    void SaveToFile(const QString &fileName); // XML packet, whatever the store
    void LoadFromPacket(CdsPacket packet);
    CdsPacket ToPacket() const;          // a copy of the table
    void EmptyDataSet();

    // --- Fields (data fields in table order, then lookup fields)
    int FieldCount() const { return int(m_fields.size()); }
    CdsField &Fields(int index) const;
    CdsField &FieldByName(const QString &name) const; // vx::Error when absent
    CdsField *FindField(const QString &name) const;   // case-insensitive

    // A column fetched from another dataset: the row of LookupDataSet whose
    // LookupKeyFields equal this row's KeyFields gives ResultField.
    void AddLookupField(const QString &name, CdsFieldType type, int size,
                        ClientDataSet *lookupDataSet, const QString &keyFields,
                        const QString &lookupKeyFields, const QString &resultField);

    // --- Cursor
    CdsState State() const { return m_state; }
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_view.empty(); }
    int RecordCount() const { return int(m_view.size()); }
    int RecNo() const { return m_cursor + 1; } // 1-based; 0 without rows
    void SetRecNo(int recNo);
    quint64 Bookmark() const;             // 0 without a current row
    bool GotoBookmark(quint64 bookmark);  // false when the row is gone or hidden

    // --- Editing
    void Append();
    void Insert();  // before the current row when no index orders the table
    void Edit();    // on an empty table: Insert
    void Post();    // vx::Error for a required field without value
    void Cancel();
    void Delete();

    // --- Search
    // KeyValues is one value or, for "A;B", a QVariantList. Moves to the first match.
    bool Locate(const QString &keyFields, const QVariant &keyValues, CdsLocateOptions options = {});
    // The ResultFields value(s) of the first match, without moving; invalid when none.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);
    // Exact match on the leading fields of the active index, with its case rules.
    bool FindKey(const QVariantList &values);

    // --- Order
    void AddIndex(const QString &name, const QString &fields, CdsIndexOptions options = {},
                  const QString &descFields = {}, const QString &caseInsFields = {});
    void DeleteIndex(const QString &name);
    const QList<CdsIndexDef> &IndexDefs() const { return m_indexes; }
    void SetIndexName(const QString &name); // empty: table order
    QString IndexName() const { return m_indexName; }
    void SetIndexFieldNames(const QString &fields); // ascending, case-sensitive
    QString IndexFieldNames() const { return m_indexFieldNames; }

    // --- Filter: rows for which the handler returns false are hidden. The
    // handler reads the candidate row through FieldByName.
    void SetOnFilterRecord(std::function<bool(ClientDataSet &)> handler);
    void SetFiltered(bool on);
    bool Filtered() const { return m_filtered; }

    // --- Master/detail: only rows whose DetailFields equal Master's current
    // MasterFields are visible; new rows take those values.
    void SetMasterSource(ClientDataSet *master, const QString &masterFields,
                         const QString &detailFields);
    ClientDataSet *MasterSource() const { return m_master; }

    // --- Attached views: signals are held back while disabled.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Changes since the last load or save, for stores that write row by row.
    const std::vector<CdsChange> &PendingChanges() const { return m_changes; }

signals:
    void dataChanged(); // rows, their order or the fields changed
    void scrolled();    // another row became current

private:
    friend class CdsField;

    struct SortKey
    {
        int column;
        bool descending;
        bool caseInsensitive;
    };
    struct LookupDef
    {
        CdsFieldDef def;
        QPointer<ClientDataSet> dataSet;
        QStringList keyFields, lookupKeyFields;
        QString resultField;
    };
    struct LookupCache
    {
        quint64 version = 0;
        QHash<QString, const CdsRow *> rows;
    };

    void installPacket(CdsPacket &&packet);
    void rebuildFields();
    void checkActive() const;
    void checkBrowseMode();               // posts a pending edit (also of details)
    void requireEditing(const CdsField &f) const;
    const CdsRow *readRow() const;        // the row fields read now
    CdsRow *cursorRow() const;            // the current row of the order, if any
    CdsValue fieldValue(const CdsField &f, const CdsRow *row) const;
    void setFieldValue(CdsField &f, const CdsValue &v);
    CdsValue convertForField(const CdsFieldDef &def, const CdsValue &v) const;
    static CdsValue fromVariant(const QVariant &v);
    static QVariant toVariant(const CdsValue &v);

    void setOrder(const QString &indexName, const QString &fieldNames);
    std::vector<SortKey> compileIndex(const CdsPacket &table) const;
    int compareValues(const CdsValue &a, const CdsValue &b, bool caseInsensitive) const;
    bool rowLess(const CdsRow *a, const CdsRow *b) const;
    bool rowVisible(const CdsRow *row); // the filter's verdict
    bool masterValues(std::vector<CdsValue> &out) const;
    void rebuildView(const CdsRow *keep, int fallback = 0);
    void placeInView(CdsRow *row, bool isNew, const CdsRow *insertBefore);
    QString linkKey(const CdsRow &row) const;
    void setCursor(int index);
    void masterChanged();
    void contentChanged();
    void notifyData();
    void notifyScroll();
    std::vector<int> columnsOf(const QStringList &names) const; // vx::Error when absent
    std::vector<const CdsField *> fieldsOf(const QString &names) const;
    const CdsRow *lookupRow(const QStringList &keyFields, const std::vector<CdsValue> &values) const;
    int findMatch(const QString &keyFields, const QVariant &keyValues, CdsLocateOptions options);
    static QString keyText(const std::vector<CdsValue> &values);

    CdsPacket m_table;
    QList<CdsFieldDef> m_fieldDefs;
    std::vector<std::unique_ptr<CdsField>> m_fields;
    QHash<QString, CdsField *> m_fieldByName; // lower-case names
    std::vector<LookupDef> m_lookups;
    mutable QHash<QString, LookupCache> m_lookupCaches; // by lower-case key fields

    std::unique_ptr<CdsStore> m_store;
    CdsState m_state = CdsState::Inactive;
    std::vector<CdsRow *> m_view;
    int m_cursor = -1;
    bool m_eof = true, m_bof = true;
    std::unique_ptr<CdsRow> m_buffer; // the row being edited or inserted
    CdsRow *m_editRow = nullptr;
    CdsRow *m_insertBefore = nullptr;
    const CdsRow *m_probe = nullptr;  // the candidate while filtering
    quint64 m_nextRowId = 1;
    quint64 m_version = 1;
    qint64 m_autoIncMax = 0;          // largest automatic number in the table
    std::vector<CdsChange> m_changes;

    QList<CdsIndexDef> m_indexes;
    QString m_indexName, m_indexFieldNames;
    std::vector<SortKey> m_sortKeys;
    QCollator m_collator, m_collatorNoCase;

    std::function<bool(ClientDataSet &)> m_filter;
    bool m_filtered = false;

    QPointer<ClientDataSet> m_master;
    QStringList m_masterFields, m_detailFields;
    QList<QPointer<ClientDataSet>> m_details;
    QHash<QString, std::vector<CdsRow *>> m_linkRows; // detail rows by link value
    bool m_linkValid = false;

    int m_disableCount = 0;
    bool m_pendingData = false, m_pendingScroll = false;
};

} // namespace vx

Q_DECLARE_OPERATORS_FOR_FLAGS(vx::CdsLocateOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(vx::CdsIndexOptions)
