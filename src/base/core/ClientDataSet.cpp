/*
 * Holds a table in memory and gives access to its current row through a cursor, with editing,
 * sorting, filtering, searching, lookup fields and master/detail links. m_table owns the rows;
 * m_view, the link buckets and the lookup caches hold only raw pointers to them, so code that
 * frees or replaces rows must also refresh those. Edits go into m_buffer and reach the table in
 * Post, which also notes them in m_changes for the store. Each change of the rows raises
 * m_version, which outdates the lookup caches. Moves and changes are passed to the detail tables
 * first and then signalled, or held back while controls are disabled.
 */
#include "core/ClientDataSet.h"

#include "platform/Errors.h"
#include "platform/Rounding.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <unordered_set>
#include <cmath>
#include <limits>

namespace vx {

namespace {

// Names are trimmed and empty parts dropped, so " A ; ;B" gives A and B, and a blank text gives an
// empty list that callers test for.
QStringList splitFields(const QString &names)
{
    QStringList out;
    for (const QString &part : names.split(u';')) {
        const QString n = part.trimmed();
        if (!n.isEmpty())
            out.append(n);
    }
    return out;
}

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// Gives the limits of the integer types narrower than 64 bits. For the other types it returns
// false and leaves lo and hi unset, so they may be read only after a true result.
bool intRange(CdsFieldType t, qint64 &lo, qint64 &hi)
{
    switch (t) {
    case CdsFieldType::ShortInt: lo = -128; hi = 127; return true;
    case CdsFieldType::Byte: lo = 0; hi = 255; return true;
    case CdsFieldType::SmallInt: lo = -32768; hi = 32767; return true;
    case CdsFieldType::Word: lo = 0; hi = 65535; return true;
    case CdsFieldType::Integer:
    case CdsFieldType::AutoInc:
        lo = std::numeric_limits<qint32>::min();
        hi = std::numeric_limits<qint32>::max();
        return true;
    case CdsFieldType::LongWord: lo = 0; hi = std::numeric_limits<quint32>::max(); return true;
    default: return false;
    }
}

// The text depends on the field type and on the value: Time gives the time alone, Date the date
// alone, and a date-time at midnight drops its time part. Milliseconds appear only when they are
// not zero. A value that cannot be decoded gives an empty text.
QString formatDateTime(CdsFieldType type, double value)
{
    int y, mo, d, h, mi, s, ms;
    if (!cdsDecodeDateTime(value, y, mo, d, h, mi, s, ms))
        return {};
    const QTime time(h, mi, s, ms);
    const QString timeText = time.toString(ms ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    if (type == CdsFieldType::Time)
        return timeText;
    const QString dateText = QDate(y, mo, d).toString(Qt::ISODate);
    if (type == CdsFieldType::Date || time == QTime(0, 0))
        return dateText;
    return dateText + u' ' + timeText;
}

double encode(const QDate &d, const QTime &t)
{
    return cdsEncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

// Tries ISO forms first and the user's short formats after them, so text written by formatDateTime
// reads back the same under any locale. On failure it returns false and leaves out untouched.
bool parseDateTime(CdsFieldType type, const QString &text, double &out)
{
    const QString s = text.trimmed();
    if (type == CdsFieldType::Time) {
        QTime t = QTime::fromString(s, Qt::ISODateWithMs);
        if (!t.isValid())
            t = QLocale().toTime(s, QLocale::ShortFormat);
        if (!t.isValid())
            return false;
        // A time alone is stored on 1899-12-30, day zero of TDateTime, so that only the fraction
        // of the day remains: 12:00 becomes 0.5.
        out = encode(QDate(1899, 12, 30), t);
        return true;
    }
    QString iso = s;
    // formatDateTime puts a blank between date and time where ISO has a T, so "2024-03-05
    // 14:30:00" becomes "2024-03-05T14:30:00" before parsing. The length test keeps the access to
    // position 10 within the text.
    if (iso.size() > 10 && iso[10] == u' ')
        iso[10] = u'T';
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid())
        dt = QLocale().toDateTime(s, QLocale::ShortFormat);
    if (!dt.isValid()) {
        const QDate d = QLocale().toDate(s, QLocale::ShortFormat);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid())
        return false;
    // A Date field drops the time even when the text has one; the other types keep both parts.
    out = type == CdsFieldType::Date ? encode(dt.date(), QTime(0, 0)) : encode(dt.date(), dt.time());
    return true;
}

// The C locale is tried first, so "1.5" means the same for every user. Group separators are
// rejected there, which leaves "1,234" to the user's locale: 1234 in US English, 1.234 in German.
// Infinity and NaN count as failures even though they parse.
bool parseFloat(const QString &text, double &out)
{
    bool ok = false;
    const QString s = text.trimmed();
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    out = c.toDouble(s, &ok);
    if (!ok)
        out = QLocale().toDouble(s, &ok);
    return ok && std::isfinite(out);
}

// Scales, rounds to a whole number and scales back: 1.23456 with 4 decimals becomes 12345.6, then
// 12346, then 1.2346. From 9e15 on, near the limit up to which a double holds every whole number,
// the value is returned as it is.
double roundToDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    return std::fabs(scaled) < 9e15 ? double(roundHalfEven(scaled)) / scale : value;
}

[[noreturn]] void badConversion(const CdsFieldDef &def, const QString &text)
{
    throw Error(QStringLiteral("\"%1\" is not a valid %2 value for the field \"%3\".")
                    .arg(text.left(60), cdsTypeName(def.type), def.name));
}

QString valueText(const CdsValue &v)
{
    if (const auto *i = std::get_if<qint64>(&v))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&v))
        return QString::number(*d, 'g', 15);
    if (const auto *b = std::get_if<bool>(&v))
        return *b ? QStringLiteral("True") : QStringLiteral("False");
    if (const auto *s = std::get_if<QString>(&v))
        return *s;
    if (const auto *bytes = std::get_if<QByteArray>(&v))
        return QString::fromUtf8(*bytes);
    if (std::holds_alternative<std::shared_ptr<const CdsPacket>>(v))
        return QStringLiteral("(DATASET)");
    return {};
}

// Resets a pointer when leaving the scope, also by an exception.
struct ProbeGuard
{
    // A reference to the pointer, not a copy, so that the destructor clears the data set's own
    // m_probe.
    const CdsRow *&probe;
    ~ProbeGuard() { probe = nullptr; }
};

} // namespace

// ======================================================================= CdsField

CdsValue CdsField::Value() const { return m_ds->fieldValue(*this, m_ds->readRow()); }

bool CdsField::IsNull() const { return cdsIsNull(Value()); }

// Date fields come out as their number, not as a QDateTime, because the value alone does not tell
// that it is a date.
QVariant CdsField::AsVariant() const { return ClientDataSet::toVariant(Value()); }

// Date kinds are stored as doubles, so the field type has to decide whether the number is shown as
// a date.
QString CdsField::AsString() const
{
    const CdsValue v = Value();
    if (const auto *d = std::get_if<double>(&v); d && cdsIsDateKind(m_def.type))
        return formatDateTime(m_def.type, *d);
    return valueText(v);
}

// Reading as another type converts the way writing into a field of that type does.
CdsValue CdsField::valueAs(CdsFieldType type) const
{
    // Only name and type are set: the type picks the conversion, and the name appears in the error
    // text if the value does not fit.
    CdsFieldDef target;
    target.name = m_def.name;
    target.type = type;
    return m_ds->convertForField(target, Value());
}

// Null reads as 0 here, as it does in AsFloat and AsDateTime, and as false in AsBoolean; IsNull
// tells the difference. A text that is no number throws instead of reading as 0.
qint64 CdsField::AsLargeInt() const
{
    const CdsValue v = valueAs(CdsFieldType::LargeInt);
    return cdsIsNull(v) ? 0 : std::get<qint64>(v);
}

int CdsField::AsInteger() const { return int(AsLargeInt()); }

double CdsField::AsFloat() const
{
    const CdsValue v = valueAs(CdsFieldType::Float);
    return cdsIsNull(v) ? 0 : std::get<double>(v);
}

bool CdsField::AsBoolean() const
{
    const CdsValue v = valueAs(CdsFieldType::Boolean);
    return cdsIsNull(v) ? false : std::get<bool>(v);
}

TDateTime CdsField::AsDateTime() const
{
    const CdsValue v = valueAs(CdsFieldType::DateTime);
    return cdsIsNull(v) ? 0 : std::get<double>(v);
}

// A value that is not binary is given as the UTF-8 bytes of its plain text.
QByteArray CdsField::AsBytes() const
{
    const CdsValue v = Value();
    if (const auto *b = std::get_if<QByteArray>(&v))
        return *b;
    return valueText(v).toUtf8();
}

// Gives a null pointer when the field is null or holds something other than a nested packet.
std::shared_ptr<const CdsPacket> CdsField::AsNested() const
{
    const CdsValue v = Value();
    if (const auto *n = std::get_if<std::shared_ptr<const CdsPacket>>(&v))
        return *n;
    return {};
}

// Null needs no conversion and goes straight to the buffer. A required field can be cleared too;
// Post is what refuses the row.
void CdsField::Clear() { m_ds->setFieldValue(*this, CdsValue{}); }
void CdsField::SetValue(const CdsValue &v) { m_ds->setFieldValue(*this, m_ds->convertForField(m_def, v)); }
void CdsField::SetAsVariant(const QVariant &v) { SetValue(ClientDataSet::fromVariant(v)); }
void CdsField::SetAsString(const QString &v) { SetValue(v); }
void CdsField::SetAsInteger(qint64 v) { SetValue(v); }
void CdsField::SetAsFloat(double v) { SetValue(v); }
void CdsField::SetAsBoolean(bool v) { SetValue(v); }
void CdsField::SetAsBytes(const QByteArray &v) { SetValue(v); }
void CdsField::SetAsNested(std::shared_ptr<const CdsPacket> v) { SetValue(std::move(v)); }

// A text field gets the readable date. Passed on as a double, the value would be stored as the
// digits of its day number.
void CdsField::SetAsDateTime(TDateTime v)
{
    if (cdsValueKind(m_def.type) == CdsValueKind::Text)
        SetValue(formatDateTime(CdsFieldType::DateTime, v));
    else
        SetValue(v);
}

// ================================================================== ClientDataSet

// Strings sort by the collation the engine database was made with (US English),
// the same on every machine, whatever the user's locale.
ClientDataSet::ClientDataSet(QObject *parent)
    : QObject(parent),
      m_collator(QLocale(QLocale::English, QLocale::UnitedStates)),
      m_collatorNoCase(QLocale(QLocale::English, QLocale::UnitedStates))
{
    m_collatorNoCase.setCaseSensitivity(Qt::CaseInsensitive);
}

ClientDataSet::~ClientDataSet()
{
    // The master must forget this table before it goes, as it would otherwise keep an entry for it
    // in its list of details.
    if (m_master)
        m_master->m_details.removeAll(QPointer<ClientDataSet>(this));
    for (const auto &d : std::as_const(m_details))
        if (d) {
            // A detail left without its master is no longer restricted by the link, so after the
            // rebuild it shows all its rows that pass its filter.
            d->m_master = nullptr;
            d->rebuildView(nullptr);
        }
}

// ------------------------------------------------------------------ definition

void ClientDataSet::AddFieldDef(const QString &name, CdsFieldType type, int size, bool required)
{
    // Blank names and names with control characters are refused before anything is added. Names
    // also count as equal when they differ only in case, because fields are looked up that way.
    if (name.trimmed().isEmpty()
        || std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; }))
        throw Error(QStringLiteral("A field needs a name of visible characters."));
    for (const auto &d : std::as_const(m_fieldDefs))
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            throw Error(QStringLiteral("The field \"%1\" is defined twice.").arg(name));
    CdsFieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    def.required = required;
    def.readOnly = type == CdsFieldType::AutoInc;
    // A nested field starts with an empty packet as its definition, so that nested is not null for
    // this type.
    if (type == CdsFieldType::DataSet)
        def.nested = std::make_shared<CdsPacket>();
    m_fieldDefs.append(def);
}

void ClientDataSet::ClearFieldDefs() { m_fieldDefs.clear(); }

// Works on a copy of the definitions, so later calls of AddFieldDef do not alter the open table.
// The auto-increment counter is carried over, which lets SetAutoIncValue be called before the
// table is created. Rows the table held until now are replaced.
void ClientDataSet::CreateDataSet()
{
    if (m_fieldDefs.isEmpty())
        throw Error(QStringLiteral("The table has no field definitions."));
    CdsPacket p;
    p.fields = m_fieldDefs;
    p.autoIncValue = m_table.autoIncValue;
    installPacket(std::move(p));
}

void ClientDataSet::SetAutoIncValue(qint64 next) { m_table.autoIncValue = next; }

qint64 ClientDataSet::AutoIncValue() const
{
    // The next number is the largest of the stored counter, one above the highest number seen, and
    // 1. With a counter of 0 and rows up to 41 it is 42; with a counter of 100 it is 100.
    return std::max({m_table.autoIncValue, m_autoIncMax + 1, qint64(1)});
}

// --------------------------------------------------------------------- storage

void ClientDataSet::SetFileName(const QString &fileName)
{
    // Assigning another file leaves the loaded rows alone. The new store is used by the next Open
    // or Save, and an empty name removes the store.
    if (fileName.isEmpty())
        m_store.reset();
    else
        m_store = std::make_unique<CdsXmlFileStore>(fileName);
}

QString ClientDataSet::FileName() const { return m_store ? m_store->location() : QString(); }

void ClientDataSet::SetStore(std::unique_ptr<CdsStore> store) { m_store = std::move(store); }

void ClientDataSet::Open()
{
    // Opening an open table does nothing, so loaded rows and unsaved changes are kept and not read
    // again.
    if (Active())
        return;
    if (!m_store)
        throw Error(QStringLiteral("No file is assigned to the table."));
    installPacket(m_store->load());
}

// Drops an open edit and all unsaved changes without asking; a caller that wants them kept must
// call Save first. Field objects stay, and read as null because there is no row any more.
void ClientDataSet::Close()
{
    if (!Active())
        return;
    m_buffer.reset();
    m_editRow = m_insertBefore = nullptr;
    m_state = CdsState::Inactive;
    // The view goes before the rows because it points into them.
    m_view.clear();
    m_table.rows.clear();
    m_changes.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    // The lookup caches still point at the rows just freed. The new version makes lookupRow
    // rebuild them before they are read again.
    ++m_version;
    m_linkRows.clear();
    m_linkValid = false;
    // Details see a closed master now and empty their views.
    contentChanged();
    notifyScroll();
}

// Loads the rows but does not make the file the table's store, so a later Save still writes to the
// store assigned before.
void ClientDataSet::LoadFromFile(const QString &fileName)
{
    CdsXmlFileStore file(fileName);
    installPacket(file.load());
}

void ClientDataSet::Save()
{
    checkActive();
    // Posts an open edit first, here and in the details, so the current input is saved as well. If
    // the post throws, nothing is written.
    checkBrowseMode();
    if (!m_store)
        throw Error(QStringLiteral("No file is assigned to the table."));
    m_store->save(m_table, m_changes);
    // Reached only when the store has saved without an exception. After a failure the log is still
    // complete, and Save can be called again.
    m_changes.clear();
}

void ClientDataSet::SaveToFile(const QString &fileName)
{
    checkActive();
    checkBrowseMode();
    CdsXmlFileStore file(fileName);
    // The change log is kept, because the table's own store has not received these changes yet.
    file.save(m_table, m_changes);
}

void ClientDataSet::LoadFromPacket(CdsPacket packet) { installPacket(std::move(packet)); }

// Copies all rows of the table, whatever the filter or the master hides. An edit not yet posted is
// not included. Nested packets are shared with the copy through their pointers.
CdsPacket ClientDataSet::ToPacket() const
{
    CdsPacket p;
    p.fields = m_table.fields;
    p.params = m_table.params;
    p.autoIncValue = m_table.autoIncValue;
    p.rows.reserve(m_table.rows.size());
    for (const auto &r : m_table.rows)
        p.rows.push_back(std::make_unique<CdsRow>(*r));
    return p;
}

void ClientDataSet::EmptyDataSet()
{
    checkActive();
    // The edit has to end first, as m_editRow would otherwise point to a freed row.
    Cancel();
    // Each row is logged as deleted, hidden ones too, so that the store learns of them.
    // m_autoIncMax is not reset, so numbers already given are not handed out again.
    for (const auto &r : m_table.rows)
        m_changes.push_back({CdsChange::Deleted, r->id});
    m_table.rows.clear();
    ++m_version;
    m_linkRows.clear();
    m_linkValid = false;
    rebuildView(nullptr);
    contentChanged();
    notifyScroll();
}

void ClientDataSet::installPacket(CdsPacket &&packet)
{
    // Everything that can fail comes before the first change.
    QStringList seen;
    for (const auto &f : std::as_const(packet.fields)) {
        if (f.name.isEmpty() || containsName(seen, f.name))
            throw Error(QStringLiteral("The field \"%1\" is defined twice.").arg(f.name));
        seen.append(f.name);
    }
    // Compiled against the new packet, not m_table, so a missing index field throws while the old
    // content is still in place.
    std::vector<SortKey> keys = compileIndex(packet);
    for (const QString &name : std::as_const(m_detailFields))
        if (m_master && packet.fieldIndex(name) < 0)
            throw Error(QStringLiteral("The link field \"%1\" is missing.").arg(name));

    m_buffer.reset();
    m_editRow = m_insertBefore = nullptr;
    m_table = std::move(packet);
    // The highest number belongs to the old rows and is worked out again from the new ones below.
    m_autoIncMax = 0;
    const size_t width = size_t(m_table.fields.size());
    std::vector<int> autoCols;
    for (int i = 0; i < m_table.fields.size(); ++i)
        if (m_table.fields[i].type == CdsFieldType::AutoInc)
            autoCols.push_back(i);
    // Rows of a store that writes row by row keep the ids it knows them by;
    // rows without one (or with one met before) get a new id.
    std::unordered_set<quint64> ids;
    // Two passes are needed: the first moves m_nextRowId above every id that is kept, and only
    // then does the second give out new ones. With store ids 5, 5 and 0 the first row keeps 5, and
    // the others get 6 and 7 if the counter was not already higher.
    for (auto &row : m_table.rows) {
        if (!m_table.storeRowIds || (row->id != 0 && !ids.insert(row->id).second))
            row->id = 0;
        m_nextRowId = std::max(m_nextRowId, row->id + 1);
    }
    m_table.storeRowIds = false;
    for (auto &row : m_table.rows) {
        if (row->id == 0)
            row->id = m_nextRowId++;
        // Short rows are filled up with nulls and long ones are cut, so each row has one value per
        // field. Code elsewhere indexes values by column without a check and depends on this.
        row->values.resize(width);
        for (int c : autoCols)
            if (const auto *v = std::get_if<qint64>(&row->values[size_t(c)]))
                m_autoIncMax = std::max(m_autoIncMax, *v);
    }
    m_sortKeys = std::move(keys);
    // Loaded content counts as unchanged, so the next Save reports only what was done after
    // loading.
    m_changes.clear();
    rebuildFields();
    m_state = CdsState::Browse;
    ++m_version;
    m_linkRows.clear();
    m_linkValid = false;
    rebuildView(nullptr);
    contentChanged();
    notifyScroll();
}

// Field objects are taken over from the old list when name and kind match, so pointers and
// references that callers hold stay valid across a reload. Those whose field is gone are destroyed
// at the end of this method.
void ClientDataSet::rebuildFields()
{
    std::vector<std::unique_ptr<CdsField>> old = std::move(m_fields);
    // Moving a field out leaves a null in the old list, so one object cannot be taken twice.
    auto take = [&old](const QString &name, CdsFieldKind kind) -> std::unique_ptr<CdsField> {
        for (auto &f : old)
            if (f && f->m_kind == kind && f->m_def.name.compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        return {};
    };
    m_fields.clear();
    m_fieldByName.clear();
    for (int i = 0; i < m_table.fields.size(); ++i) {
        auto f = take(m_table.fields[i].name, CdsFieldKind::Data);
        if (!f)
            f.reset(new CdsField(this, m_table.fields[i], CdsFieldKind::Data));
        // A field taken over may have another type, size or position in the new table, so both
        // definition and column are set anew.
        f->m_def = m_table.fields[i];
        f->m_column = i;
        m_fieldByName.insert(f->m_def.name.toLower(), f.get());
        m_fields.push_back(std::move(f));
    }
    // A lookup column named like a stored column shows the looked-up value; the
    // stored one is still written back unchanged.
    for (int i = 0; i < int(m_lookups.size()); ++i) {
        auto f = take(m_lookups[size_t(i)].def.name, CdsFieldKind::Lookup);
        if (!f)
            f.reset(new CdsField(this, m_lookups[size_t(i)].def, CdsFieldKind::Lookup));
        f->m_def = m_lookups[size_t(i)].def;
        f->m_lookup = i;
        // Lookups come after the stored fields, so a lookup replaces a stored field of the same
        // name in the name map. Fields(index) still reaches both.
        m_fieldByName.insert(f->m_def.name.toLower(), f.get());
        m_fields.push_back(std::move(f));
    }
}

// ---------------------------------------------------------------------- fields

CdsField &ClientDataSet::Fields(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        throw Error(QStringLiteral("Field index %1 out of range.").arg(index));
    return *m_fields[size_t(index)];
}

// The map is keyed by lower-case names, which makes the search ignore case. An unknown name gives
// null here, while FieldByName throws.
CdsField *ClientDataSet::FindField(const QString &name) const
{
    return m_fieldByName.value(name.toLower(), nullptr);
}

CdsField &ClientDataSet::FieldByName(const QString &name) const
{
    if (CdsField *f = FindField(name))
        return *f;
    if (objectName().isEmpty())
        throw Error(QStringLiteral("Field \"%1\" not found.").arg(name));
    throw Error(QStringLiteral("%1: field \"%2\" not found.").arg(objectName(), name));
}

void ClientDataSet::AddLookupField(const QString &name, CdsFieldType type, int size,
                                   ClientDataSet *lookupDataSet, const QString &keyFields,
                                   const QString &lookupKeyFields, const QString &resultField)
{
    LookupDef lk;
    lk.def.name = name;
    lk.def.type = type;
    lk.def.size = size;
    lk.def.readOnly = true;
    lk.dataSet = lookupDataSet;
    lk.keyFields = splitFields(keyFields);
    lk.lookupKeyFields = splitFields(lookupKeyFields);
    lk.resultField = resultField.trimmed();
    // Key fields and lookup key fields are paired by position, so both lists need the same length.
    // Whether the named fields exist is found out only when the value is read.
    if (name.trimmed().isEmpty() || !lookupDataSet || lk.keyFields.isEmpty()
        || lk.keyFields.size() != lk.lookupKeyFields.size() || lk.resultField.isEmpty())
        throw Error(QStringLiteral("Incomplete definition of the lookup field \"%1\".").arg(name));
    for (const auto &other : m_lookups)
        if (other.def.name.compare(name, Qt::CaseInsensitive) == 0)
            throw Error(QStringLiteral("The field \"%1\" is defined twice.").arg(name));
    m_lookups.push_back(std::move(lk));
    rebuildFields();
    notifyData();
}

const CdsRow *ClientDataSet::readRow() const
{
    // While a filter is being asked about a row, each field must read from that row, even if an
    // edit is open. So the probe comes before the buffer, and the buffer before the row under the
    // cursor.
    if (m_probe)
        return m_probe;
    if (m_state == CdsState::Edit || m_state == CdsState::Insert)
        return m_buffer.get();
    return cursorRow();
}

CdsRow *ClientDataSet::cursorRow() const
{
    return m_cursor >= 0 && m_cursor < int(m_view.size()) ? m_view[size_t(m_cursor)] : nullptr;
}

// Stored fields are told from lookups by a column of 0 or more. A lookup takes its key values from
// the given row, finds the matching row in the other data set and returns that row's result field.
// No row, a null key or no match all give null.
CdsValue ClientDataSet::fieldValue(const CdsField &f, const CdsRow *row) const
{
    if (!row)
        return {};
    if (f.m_column >= 0)
        return size_t(f.m_column) < row->values.size() ? row->values[size_t(f.m_column)] : CdsValue{};
    const LookupDef &lk = m_lookups[size_t(f.m_lookup)];
    if (!lk.dataSet)
        return {};
    std::vector<CdsValue> keys;
    keys.reserve(size_t(lk.keyFields.size()));
    for (const QString &name : lk.keyFields) {
        // FindField prefers a lookup over a stored field of the same name, so a stored key column
        // hidden by such a lookup is refused here too.
        const CdsField *kf = FindField(name);
        if (!kf || kf->m_column < 0) // a lookup keyed by lookups could chase itself
            throw Error(QStringLiteral("The lookup field \"%1\" has no stored key field \"%2\".").arg(f.FieldName(), name));
        keys.push_back(fieldValue(*kf, row));
        if (cdsIsNull(keys.back()))
            return {};
    }
    const CdsRow *found = lk.dataSet->lookupRow(lk.lookupKeyFields, keys);
    if (!found)
        return {};
    const CdsField &rf = lk.dataSet->FieldByName(lk.resultField);
    if (rf.m_column < 0)
        throw Error(QStringLiteral("The lookup field \"%1\" must show a stored field.").arg(f.FieldName()));
    return found->values[size_t(rf.m_column)];
}

// Builds one text from several values, used as a hash key for lookups and master links. The
// integer 5 and the double 5.0 both give "i5", 2.5 gives "f2.5", true gives "i1", and the text "5"
// gives "s5", which does not equal the number. Null gives a bare "s", the same as an empty text.
QString ClientDataSet::keyText(const std::vector<CdsValue> &values)
{
    QString key;
    for (const CdsValue &v : values) {
        // Numbers of any width compare by value; texts exactly.
        if (const auto *i = std::get_if<qint64>(&v)) {
            key += QLatin1Char('i');
            key += QString::number(*i);
        } else if (const auto *d = std::get_if<double>(&v)) {
            // Below 9e15 a whole double converts to an integer exactly, so it can share the key of
            // that integer. Others use 17 digits, enough to keep two different doubles apart.
            const bool whole = *d == std::trunc(*d) && std::fabs(*d) < 9e15;
            key += QLatin1Char(whole ? 'i' : 'f');
            key += whole ? QString::number(qint64(*d)) : QString::number(*d, 'g', 17);
        } else if (const auto *b = std::get_if<bool>(&v)) {
            key += *b ? QStringLiteral("i1") : QStringLiteral("i0");
        } else {
            key += QLatin1Char('s');
            key += valueText(v);
        }
        // The separator keeps the parts apart: without it the texts "a", "sb" and the single text
        // "asb" would give the same key.
        key += QChar(0x1f);
    }
    return key;
}

// Finds a row by key through a hash built on first use and kept for each list of key fields. It
// covers all rows of the table, regardless of filter and master. The returned pointer holds only
// until the rows change.
const CdsRow *ClientDataSet::lookupRow(const QStringList &keyFields,
                                       const std::vector<CdsValue> &values) const
{
    if (!Active())
        return nullptr;
    LookupCache &cache = m_lookupCaches[keyFields.join(u';').toLower()];
    // A cache of another version may point to freed rows, so it must be rebuilt before any of its
    // entries is used.
    if (cache.version != m_version) {
        const std::vector<int> cols = columnsOf(keyFields);
        cache.rows.clear();
        cache.rows.reserve(qsizetype(m_table.rows.size()));
        std::vector<CdsValue> key(cols.size());
        // Backwards, so that the first row of a key is the one kept.
        for (auto it = m_table.rows.rbegin(); it != m_table.rows.rend(); ++it) {
            for (size_t k = 0; k < cols.size(); ++k)
                key[k] = (*it)->values[size_t(cols[k])];
            cache.rows.insert(keyText(key), it->get());
        }
        // Set last: if columnsOf throws for an unknown field, the cache still counts as outdated.
        cache.version = m_version;
    }
    return cache.rows.value(keyText(values), nullptr);
}

void ClientDataSet::requireEditing(const CdsField &f) const
{
    checkActive();
    if (f.m_kind == CdsFieldKind::Lookup)
        throw Error(QStringLiteral("The field \"%1\" cannot be modified.").arg(f.FieldName()));
    if (m_state != CdsState::Edit && m_state != CdsState::Insert)
        throw Error(QStringLiteral("The table is not in edit or insert mode (field \"%1\").").arg(f.FieldName()));
}

// Writes to the edit buffer only, so the table row stays as it was until Post. The value must
// already be of the field's kind; SetValue converts it before it comes here.
void ClientDataSet::setFieldValue(CdsField &f, const CdsValue &v)
{
    requireEditing(f);
    m_buffer->values[size_t(f.m_column)] = v;
}

// Turns any value into the kind that the field stores, or throws through badConversion. Null stays
// null for every type, and blank text becomes null for numbers, dates and booleans. Writing,
// reading as another type and the search keys all go through here, so they agree on what a value
// means.
CdsValue ClientDataSet::convertForField(const CdsFieldDef &def, const CdsValue &v) const
{
    if (cdsIsNull(v))
        return {};
    switch (cdsValueKind(def.type)) {
    case CdsValueKind::Text: {
        QString s;
        if (const auto *d = std::get_if<double>(&v); d && cdsIsDateKind(def.type))
            s = formatDateTime(def.type, *d);
        else
            s = valueText(v);
        const bool memo = def.type == CdsFieldType::Memo || def.type == CdsFieldType::WideMemo
            || def.type == CdsFieldType::FmtMemo;
        // Text that is too long is cut without an error: "abcd" in a field of size 3 becomes
        // "abc". For memo types the size is no limit.
        if (!memo && def.size > 0 && s.size() > def.size)
            s.truncate(def.size);
        // Empty text is stored as null, so a required text field cannot be satisfied by an empty
        // string.
        if (s.isEmpty())
            return {};
        return s;
    }
    case CdsValueKind::Int: {
        qint64 r = 0;
        if (const auto *i = std::get_if<qint64>(&v)) {
            r = *i;
        } else if (const auto *d = std::get_if<double>(&v)) {
            // The limits lie just inside the 64-bit range of about 9.22e18, since casting a double
            // beyond that range to an integer is undefined.
            if (!std::isfinite(*d) || *d < -9.2e18 || *d > 9.2e18)
                badConversion(def, QString::number(*d));
            r = roundHalfEven(*d);
        } else if (const auto *b = std::get_if<bool>(&v)) {
            r = *b ? 1 : 0;
        } else if (const auto *s = std::get_if<QString>(&v)) {
            if (s->trimmed().isEmpty())
                return {};
            bool ok = false;
            // Only whole numbers are accepted as text: "12.4" throws, while the double 12.4 is
            // rounded.
            r = s->trimmed().toLongLong(&ok);
            if (!ok)
                badConversion(def, *s);
        } else {
            badConversion(def, valueText(v));
        }
        qint64 lo, hi;
        // The range check follows the conversion, so it sees the rounded number: 200 fits Byte but
        // throws for ShortInt, which ends at 127.
        if (intRange(def.type, lo, hi) && (r < lo || r > hi))
            throw Error(QStringLiteral("%1 is out of range for the field \"%2\".").arg(r).arg(def.name));
        return r;
    }
    case CdsValueKind::Bool: {
        if (const auto *b = std::get_if<bool>(&v))
            return *b;
        if (const auto *i = std::get_if<qint64>(&v))
            return *i != 0;
        if (const auto *d = std::get_if<double>(&v))
            return *d != 0;
        // Numbers count as true when they are not 0, but as text only true, false, 1 and 0 are
        // accepted. So the integer 2 gives true and the text "2" throws.
        const QString s = valueText(v).trimmed();
        if (s.isEmpty())
            return {};
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == u"1")
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == u"0")
            return false;
        badConversion(def, s);
    }
    case CdsValueKind::Float: {
        double r = 0;
        if (const auto *d = std::get_if<double>(&v))
            r = *d;
        else if (const auto *i = std::get_if<qint64>(&v))
            r = double(*i);
        else if (const auto *b = std::get_if<bool>(&v))
            r = *b ? 1 : 0;
        else if (const auto *s = std::get_if<QString>(&v)) {
            if (s->trimmed().isEmpty())
                return {};
            const bool ok = cdsIsDateKind(def.type) ? parseDateTime(def.type, *s, r) : parseFloat(*s, r);
            if (!ok)
                badConversion(def, *s);
        } else {
            badConversion(def, valueText(v));
        }
        if (!std::isfinite(r))
            badConversion(def, QString::number(r));
        if (def.type == CdsFieldType::Currency)
            r = roundToDecimals(r, 4); // currency keeps four decimals
        else if (def.type == CdsFieldType::Bcd && def.decimals > 0) {
            // Without a number of decimals in the definition, a Bcd value is kept as it is.
            r = roundToDecimals(r, def.decimals);
        } else if (def.type == CdsFieldType::Date) {
            // The whole part is the day and the fraction the time, so 45000.75 is stored as 45000
            // in a Date field.
            r = std::trunc(r);
        } else if (def.type == CdsFieldType::Time) {
            // Keeps the time of day: 45000.75 gives 0.75. The absolute value is needed for days
            // before 1899-12-30, where the fraction still counts forward, so -1.25 gives 0.25,
            // which is 06:00.
            r = std::fabs(r - std::trunc(r));
        }
        return r;
    }
    case CdsValueKind::Bytes: {
        QByteArray b = std::holds_alternative<QByteArray>(v) ? std::get<QByteArray>(v) : valueText(v).toUtf8();
        if (b.isEmpty())
            return {};
        // Only the type Bytes is cut to its size; other binary types keep their full length. Empty
        // data becomes null, as with text.
        if (def.type == CdsFieldType::Bytes && def.size > 0 && b.size() > def.size)
            b.truncate(def.size);
        return b;
    }
    case CdsValueKind::Nested:
        // The pointer is handed on unchanged, so the field shares the packet with whoever set it.
        if (std::holds_alternative<std::shared_ptr<const CdsPacket>>(v))
            return v;
        badConversion(def, valueText(v));
    case CdsValueKind::Null:
        break;
    }
    return {};
}

CdsValue ClientDataSet::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return qint64(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return qint64(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QByteArray:
        return v.toByteArray();
    case QMetaType::QDate:
        // Dates and times become day numbers here, the form in which date fields store them, so no
        // detour over text and locale is needed.
        return encode(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return encode(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QDateTime:
        return encode(v.toDateTime().date(), v.toDateTime().time());
    default:
        // Types not listed go through their text. Where Qt has no text for a type, the result is
        // an empty string.
        return v.toString();
    }
}

// Nulls and nested packets both give an invalid QVariant, which fromVariant turns back into null.
QVariant ClientDataSet::toVariant(const CdsValue &v)
{
    if (const auto *i = std::get_if<qint64>(&v))
        return QVariant(qlonglong(*i));
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    if (const auto *b = std::get_if<bool>(&v))
        return *b;
    if (const auto *s = std::get_if<QString>(&v))
        return *s;
    if (const auto *bytes = std::get_if<QByteArray>(&v))
        return *bytes;
    return {};
}

// ---------------------------------------------------------------------- cursor

void ClientDataSet::checkActive() const
{
    if (Active())
        return;
    if (objectName().isEmpty())
        throw Error(QStringLiteral("The table is not open."));
    throw Error(QStringLiteral("%1: the table is not open.").arg(objectName()));
}

void ClientDataSet::checkBrowseMode()
{
    // Details post first, while the master is still on the row they belong to. The calls go down
    // through all levels. If a Post throws, the exception also stops the cursor move or other
    // action that asked for this check.
    for (const auto &d : std::as_const(m_details))
        if (d && d->Active())
            d->checkBrowseMode();
    if (m_state == CdsState::Edit || m_state == CdsState::Insert)
        Post();
}

// Brings any index into the view, or to -1 when the view is empty. It clears both end flags unless
// there are no rows, which is why First and Last set theirs only after this call.
void ClientDataSet::setCursor(int index)
{
    m_cursor = m_view.empty() ? -1 : std::clamp(index, 0, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
    notifyScroll();
}

void ClientDataSet::First()
{
    checkActive();
    checkBrowseMode();
    setCursor(0);
    m_bof = true;
}

void ClientDataSet::Last()
{
    checkActive();
    checkBrowseMode();
    setCursor(int(m_view.size()) - 1);
    m_eof = true;
}

void ClientDataSet::Next()
{
    checkActive();
    checkBrowseMode();
    // On the last row the cursor stays where it is and only m_eof is set. A loop that runs until
    // the end is reached thus handles the last row before it stops.
    if (m_cursor + 1 < int(m_view.size())) {
        setCursor(m_cursor + 1);
    } else {
        m_eof = true;
    }
}

void ClientDataSet::Prior()
{
    checkActive();
    checkBrowseMode();
    // The mirror of Next: on the first row only m_bof is set.
    if (m_cursor > 0) {
        setCursor(m_cursor - 1);
    } else {
        m_bof = true;
    }
}

void ClientDataSet::SetRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    // Record numbers count from 1 in the visible order. Numbers outside the view are ignored, and
    // the cursor stays.
    if (recNo >= 1 && recNo <= int(m_view.size()))
        setCursor(recNo - 1);
}

// The row id serves as the bookmark, so it survives sorting and filtering; 0 means that there is
// no current row.
quint64 ClientDataSet::Bookmark() const
{
    const CdsRow *row = cursorRow();
    return row ? row->id : 0;
}

// Only visible rows are searched. For a row that is hidden or deleted the result is false and the
// cursor does not move, though an open edit has been posted by then.
bool ClientDataSet::GotoBookmark(quint64 bookmark)
{
    checkActive();
    checkBrowseMode();
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->id == bookmark) {
            setCursor(int(i));
            return true;
        }
    return false;
}

// --------------------------------------------------------------------- editing

void ClientDataSet::Append()
{
    checkActive();
    checkBrowseMode();
    m_buffer = std::make_unique<CdsRow>();
    m_buffer->values.resize(size_t(m_table.fields.size()));
    m_insertBefore = nullptr;
    std::vector<CdsValue> link;
    // A new detail row starts with the link values of the current master row, so that it belongs
    // there once posted. They are converted because the two tables may store the link fields with
    // different types.
    if (m_master && masterValues(link)) {
        const std::vector<int> cols = columnsOf(m_detailFields);
        for (size_t i = 0; i < cols.size(); ++i)
            m_buffer->values[size_t(cols[i])] = convertForField(m_table.fields[cols[i]], link[i]);
    }
    m_state = CdsState::Insert;
    notifyScroll();
}

void ClientDataSet::Insert()
{
    checkActive();
    checkBrowseMode();
    // With an index the sort order decides the place, so a position is remembered only without
    // one. It is read after checkBrowseMode, as a post can move the cursor.
    CdsRow *before = m_sortKeys.empty() ? cursorRow() : nullptr;
    Append();
    // Must follow Append, which resets it. When it stays null the row goes to the end of the
    // table.
    m_insertBefore = before;
}

void ClientDataSet::Edit()
{
    checkActive();
    if (m_state == CdsState::Edit || m_state == CdsState::Insert)
        return;
    // With no row to edit, an insert is started instead, so callers can set fields in either case.
    if (!cursorRow()) {
        Insert();
        return;
    }
    m_editRow = cursorRow();
    // The edit works on a copy, so Cancel only has to drop it.
    m_buffer = std::make_unique<CdsRow>(*m_editRow);
    m_state = CdsState::Edit;
}

void ClientDataSet::Post()
{
    checkActive();
    if (m_state != CdsState::Edit && m_state != CdsState::Insert)
        return;
    CdsRow &buf = *m_buffer;
    // Checked before anything changes: on an error the table stays in its mode, and the user can
    // fill in the value and post again. Auto-increment fields are left out because they get their
    // number below.
    for (int i = 0; i < m_table.fields.size(); ++i) {
        const CdsFieldDef &def = m_table.fields[i];
        if (def.required && def.type != CdsFieldType::AutoInc && cdsIsNull(buf.values[size_t(i)]))
            throw Error(QStringLiteral("Field \"%1\" must have a value.").arg(def.name));
    }
    for (int i = 0; i < m_table.fields.size(); ++i) {
        if (m_table.fields[i].type != CdsFieldType::AutoInc)
            continue;
        CdsValue &v = buf.values[size_t(i)];
        // Numbers are given out at Post, so a cancelled insert uses none. A next value of 42 is
        // stored in the row and the counter goes to 43.
        if (m_state == CdsState::Insert && cdsIsNull(v)) {
            const qint64 next = AutoIncValue();
            v = next;
            m_table.autoIncValue = next + 1;
        }
        // Numbers set by the caller count as well: after a row with 100 the next one is at least
        // 101.
        if (const auto *n = std::get_if<qint64>(&v))
            m_autoIncMax = std::max(m_autoIncMax, *n);
    }
    CdsRow *posted;
    const bool inserted = m_state == CdsState::Insert;
    CdsRow *before = m_insertBefore;
    if (inserted) {
        std::unique_ptr<CdsRow> row = std::move(m_buffer);
        row->id = m_nextRowId++;
        posted = row.get();
        auto at = m_table.rows.end();
        if (before)
            at = std::find_if(m_table.rows.begin(), m_table.rows.end(),
                              [before](const auto &r) { return r.get() == before; });
        m_table.rows.insert(at, std::move(row));
        m_changes.push_back({CdsChange::Inserted, posted->id});
    } else {
        posted = m_editRow;
        // Compared while the row still has its old values. If the link value changes, the row
        // belongs in another bucket, and all buckets are built again when next needed.
        if (m_master && m_linkValid && linkKey(*posted) != linkKey(buf))
            m_linkValid = false;
        // The values move into the existing row, so its address and id stay the same, and the
        // pointers in the view and the bookmarks remain good.
        posted->values = std::move(buf.values);
        m_buffer.reset();
        m_changes.push_back({CdsChange::Modified, posted->id});
    }
    m_editRow = m_insertBefore = nullptr;
    m_state = CdsState::Browse;
    ++m_version;
    // A row appended at the end of the table also goes to the end of its bucket, so the buckets
    // can be kept instead of rebuilt.
    if (m_master && m_linkValid) {
        if (inserted && !before)
            m_linkRows[linkKey(*posted)].push_back(posted);
        else if (inserted)
            m_linkValid = false; // the bucket would lose table order
    }
    placeInView(posted, inserted, before);
    contentChanged();
    notifyScroll();
}

// Puts a posted row where a full rebuild would, without rebuilding: appending
// thousands of rows one by one stays linear.
void ClientDataSet::placeInView(CdsRow *row, bool isNew, const CdsRow *insertBefore)
{
    int oldPos = -1;
    if (!isNew) {
        // Usually the edited row is the one under the cursor, which saves searching the view.
        if (m_cursor >= 0 && m_cursor < int(m_view.size()) && m_view[size_t(m_cursor)] == row)
            oldPos = m_cursor;
        else if (auto it = std::find(m_view.begin(), m_view.end(), row); it != m_view.end())
            oldPos = int(it - m_view.begin());
        if (oldPos < 0 && m_sortKeys.empty()) {
            rebuildView(row, m_cursor); // it was hidden: only table order knows its place
            return;
        }
        // Taken out before the new place is searched: with its new values it may stand in the
        // wrong order, and the binary search needs a sorted view.
        if (oldPos >= 0)
            m_view.erase(m_view.begin() + oldPos);
    }
    std::vector<CdsValue> link;
    const bool visible = (!m_master || (masterValues(link) && linkKey(*row) == keyText(link)))
        && rowVisible(row);
    if (!visible) {
        // A row that no longer passes the filter or the link leaves the view, and the cursor takes
        // the row that follows it. If row 4 of rows 0 to 4 goes, the cursor is clamped to 3.
        m_cursor = m_view.empty() ? -1 : std::clamp(oldPos >= 0 ? oldPos : m_cursor, 0, int(m_view.size()) - 1);
        m_bof = m_eof = m_view.empty();
        return;
    }
    size_t pos = m_view.size();
    if (!m_sortKeys.empty()) {
        // Ids break ties in rowLess, so a new row, having the highest id, comes after its equals.
        // With keys 10, 20, 20, 30 a new 20 goes to position 3.
        pos = size_t(std::upper_bound(m_view.begin(), m_view.end(), row,
                                      [this](const CdsRow *a, const CdsRow *b) { return rowLess(a, b); })
                     - m_view.begin());
    } else if (!isNew) {
        pos = size_t(oldPos);
    } else if (insertBefore) {
        // If the row to insert before is not visible, the search ends at the end of the view, and
        // the new row goes there.
        pos = size_t(std::find(m_view.begin(), m_view.end(), insertBefore) - m_view.begin());
    }
    m_view.insert(m_view.begin() + qsizetype(pos), row);
    m_cursor = int(pos);
    m_bof = m_eof = false;
}

// Must build its text exactly as rebuildView does for the buckets, or posted and deleted rows
// would be looked for under the wrong key.
QString ClientDataSet::linkKey(const CdsRow &row) const
{
    std::vector<CdsValue> key;
    for (const QString &name : m_detailFields) {
        const int col = m_table.fieldIndex(name);
        key.push_back(col >= 0 ? row.values[size_t(col)] : CdsValue{});
    }
    return keyText(key);
}

// The table row was never touched, so dropping the buffer is enough. The scroll notice makes
// readers and details take the values of the current row again.
void ClientDataSet::Cancel()
{
    if (m_state != CdsState::Edit && m_state != CdsState::Insert)
        return;
    m_buffer.reset();
    m_editRow = m_insertBefore = nullptr;
    m_state = CdsState::Browse;
    notifyScroll();
}

void ClientDataSet::Delete()
{
    checkActive();
    // A row being inserted is not in the table yet, so deleting it means no more than cancelling,
    // and nothing is logged.
    if (m_state == CdsState::Insert) {
        Cancel();
        return;
    }
    Cancel();
    CdsRow *row = cursorRow();
    if (!row)
        throw Error(QStringLiteral("Cannot delete from an empty table."));
    const int pos = m_cursor;
    m_changes.push_back({CdsChange::Deleted, row->id});
    if (m_master && m_linkValid) {
        // The bucket must lose the row before it is freed, and the key is read from the row
        // itself.
        auto &bucket = m_linkRows[linkKey(*row)];
        bucket.erase(std::remove(bucket.begin(), bucket.end(), row), bucket.end());
    }
    // The others keep their order: no rebuild, so deleting row after row stays linear.
    m_view.erase(m_view.begin() + pos);
    // This frees the row, so it comes after everything that still reads it or points to it.
    m_table.rows.erase(std::find_if(m_table.rows.begin(), m_table.rows.end(),
                                    [row](const auto &r) { return r.get() == row; }));
    ++m_version;
    // The next row moves up to the old position and becomes current. When the last row is deleted,
    // the cursor goes to the new last one, or to -1 if none is left.
    m_cursor = m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
    contentChanged();
    notifyScroll();
}

// ---------------------------------------------------------------------- search

std::vector<int> ClientDataSet::columnsOf(const QStringList &names) const
{
    // Knows stored columns only and throws for other names, whereas fieldsOf also accepts lookup
    // fields.
    std::vector<int> cols;
    for (const QString &n : names) {
        const int c = m_table.fieldIndex(n);
        if (c < 0)
            throw Error(QStringLiteral("Field \"%1\" not found.").arg(n));
        cols.push_back(c);
    }
    return cols;
}

std::vector<const CdsField *> ClientDataSet::fieldsOf(const QString &names) const
{
    std::vector<const CdsField *> out;
    for (const QString &n : splitFields(names))
        out.push_back(&FieldByName(n));
    if (out.empty())
        throw Error(QStringLiteral("No fields given."));
    return out;
}

// Scans the view from the top and returns the position of the first match, or -1. It reads through
// fieldValue, so lookup fields can be searched too. Hidden rows are not found.
int ClientDataSet::findMatch(const QString &keyFields, const QVariant &keyValues,
                             CdsLocateOptions options)
{
    const std::vector<const CdsField *> fields = fieldsOf(keyFields);
    QVariantList given;
    // For a single field the value may be given plain or as a list of one. For several fields a
    // list with one value per field is required.
    if (fields.size() == 1)
        given = keyValues.typeId() == QMetaType::QVariantList && keyValues.toList().size() == 1
            ? keyValues.toList()
            : QVariantList{keyValues};
    else
        given = keyValues.toList();
    if (size_t(given.size()) != fields.size())
        throw Error(QStringLiteral("%1 key values given for %2 key fields.").arg(given.size()).arg(fields.size()));

    std::vector<CdsValue> keys;
    for (size_t i = 0; i < fields.size(); ++i) {
        try {
            keys.push_back(convertForField(fields[i]->Def(), fromVariant(given[qsizetype(i)])));
        } catch (const Error &) {
            return -1; // no value of this field can equal it
        }
        // convertForField turns an empty text into null, which would search for null rows. For a
        // partial key it is put back as an empty text.
        if (options.testFlag(CdsLocateOption::PartialKey) && cdsIsText(fields[i]->DataType())
            && !std::holds_alternative<QString>(keys.back()))
            keys.back() = QString(); // an empty prefix matches everything but null
    }
    const Qt::CaseSensitivity cs = options.testFlag(CdsLocateOption::CaseInsensitive)
        ? Qt::CaseInsensitive
        : Qt::CaseSensitive;
    for (size_t r = 0; r < m_view.size(); ++r) {
        bool match = true;
        for (size_t i = 0; match && i < fields.size(); ++i) {
            const CdsValue v = fieldValue(*fields[i], m_view[r]);
            const auto *ks = std::get_if<QString>(&keys[i]);
            const auto *vs = std::get_if<QString>(&v);
            // Texts are compared exactly here, not by the collation used for sorting. An empty key
            // against a value that is no text is a mismatch, which keeps null rows out of partial
            // searches. Otherwise a null key matches null values.
            if (ks && vs)
                match = options.testFlag(CdsLocateOption::PartialKey) ? vs->startsWith(*ks, cs)
                                                                      : vs->compare(*ks, cs) == 0;
            else if (ks && ks->isEmpty())
                match = false;
            else
                match = compareValues(v, keys[i], false) == 0 && cdsIsNull(v) == cdsIsNull(keys[i]);
        }
        if (match)
            return int(r);
    }
    return -1;
}

bool ClientDataSet::Locate(const QString &keyFields, const QVariant &keyValues,
                           CdsLocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const int at = findMatch(keyFields, keyValues, options);
    // When nothing is found the cursor stays where it was.
    if (at < 0)
        return false;
    setCursor(at);
    return true;
}

// Reads values without moving the cursor or posting, so an open edit goes on and its unposted
// values are not searched. One result field gives a plain value, several give a list in the order
// named, and no match gives an invalid QVariant.
QVariant ClientDataSet::Lookup(const QString &keyFields, const QVariant &keyValues,
                               const QString &resultFields)
{
    checkActive();
    const std::vector<const CdsField *> results = fieldsOf(resultFields);
    const int at = findMatch(keyFields, keyValues, {});
    if (at < 0)
        return {};
    if (results.size() == 1)
        return toVariant(fieldValue(*results[0], m_view[size_t(at)]));
    QVariantList out;
    for (const CdsField *f : results)
        out.append(toVariant(fieldValue(*f, m_view[size_t(at)])));
    return out;
}

bool ClientDataSet::FindKey(const QVariantList &values)
{
    checkActive();
    if (m_sortKeys.empty())
        throw Error(QStringLiteral("Searching by key needs an index."));
    // Fewer values than index fields are allowed: they are matched against the first fields of the
    // index.
    if (values.isEmpty() || size_t(values.size()) > m_sortKeys.size())
        throw Error(QStringLiteral("%1 key values given for an index of %2 fields.")
                        .arg(values.size()).arg(m_sortKeys.size()));
    checkBrowseMode();
    std::vector<CdsValue> key;
    for (qsizetype i = 0; i < values.size(); ++i) {
        try {
            key.push_back(convertForField(m_table.fields[m_sortKeys[size_t(i)].column], fromVariant(values[i])));
        } catch (const Error &) {
            // A value that the field cannot hold cannot be in the table, so this counts as not
            // found, not as an error.
            return false;
        }
    }
    auto cmp = [this, &key](const CdsRow *row) {
        for (size_t k = 0; k < key.size(); ++k) {
            const SortKey &sk = m_sortKeys[k];
            int c = compareValues(row->values[size_t(sk.column)], key[k], sk.caseInsensitive);
            // The sign is turned for descending fields so that the results along the view still
            // run from negative over 0 to positive, as the binary search requires.
            if (sk.descending)
                c = -c;
            if (c != 0)
                return c;
        }
        return 0;
    };
    // Finds the first row that is not before the key. With 10, 20, 20, 30 a search for 20 stops at
    // position 1, the first of the equals. A search for 25 stops at 30, which the next test
    // rejects.
    auto it = std::partition_point(m_view.begin(), m_view.end(),
                                   [&cmp](const CdsRow *row) { return cmp(row) < 0; });
    if (it == m_view.end() || cmp(*it) != 0)
        return false;
    setCursor(int(it - m_view.begin()));
    return true;
}

// ----------------------------------------------------------------------- order

void ClientDataSet::AddIndex(const QString &name, const QString &fields, CdsIndexOptions options,
                             const QString &descFields, const QString &caseInsFields)
{
    if (name.trimmed().isEmpty() || splitFields(fields).isEmpty())
        throw Error(QStringLiteral("An index needs a name and fields."));
    CdsIndexDef def{name, fields, options, descFields, caseInsFields};
    // An index of the same name is replaced, not refused. If it is the one in use, the order is
    // compiled again from the new definition.
    auto it = std::find_if(m_indexes.begin(), m_indexes.end(),
                           [&name](const CdsIndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (it != m_indexes.end())
        *it = def;
    else
        m_indexes.append(def);
    if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
        SetIndexName(m_indexName);
}

void ClientDataSet::DeleteIndex(const QString &name)
{
    m_indexes.removeIf([&name](const CdsIndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
    // Without its index the table goes back to the order of its rows.
    if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
        SetIndexName({});
}

// Turns the chosen index into columns and directions. A named index goes before a plain field
// list, and with neither the keys stay empty, which means table order. The packet is a parameter
// so that installPacket can test new content before taking it over.
std::vector<ClientDataSet::SortKey> ClientDataSet::compileIndex(const CdsPacket &table) const
{
    QStringList fields, desc, noCase;
    CdsIndexOptions options;
    if (!m_indexName.isEmpty()) {
        auto it = std::find_if(m_indexes.begin(), m_indexes.end(), [this](const CdsIndexDef &d) {
            return d.name.compare(m_indexName, Qt::CaseInsensitive) == 0;
        });
        if (it == m_indexes.end())
            throw Error(QStringLiteral("Index \"%1\" not found.").arg(m_indexName));
        fields = splitFields(it->fields);
        desc = splitFields(it->descFields);
        noCase = splitFields(it->caseInsFields);
        options = it->options;
    } else {
        fields = splitFields(m_indexFieldNames);
    }
    std::vector<SortKey> keys;
    for (const QString &f : std::as_const(fields)) {
        const int col = table.fieldIndex(f);
        if (col < 0)
            throw Error(QStringLiteral("The index field \"%1\" is not in the table.").arg(f));
        // A direction or case option can apply to the whole index or to single fields. Fields
        // "A;B" with descending fields "B" sort A upwards and B downwards.
        keys.push_back({col, options.testFlag(CdsIndexOption::Descending) || containsName(desc, f),
                        options.testFlag(CdsIndexOption::CaseInsensitive) || containsName(noCase, f)});
    }
    return keys;
}

// Index name and field list exclude each other: setting one clears the other.
void ClientDataSet::SetIndexName(const QString &name) { setOrder(name, {}); }

void ClientDataSet::SetIndexFieldNames(const QString &fields) { setOrder({}, fields); }

void ClientDataSet::setOrder(const QString &indexName, const QString &fieldNames)
{
    const QString oldName = m_indexName, oldFields = m_indexFieldNames;
    if (Active())
        checkBrowseMode();
    m_indexName = indexName;
    m_indexFieldNames = fieldNames;
    if (!Active())
        return; // checked when the table is opened
    try {
        m_sortKeys = compileIndex(m_table);
    } catch (...) {
        // If the new order cannot be compiled, the old settings are put back, and m_sortKeys still
        // matches them because it was not assigned.
        m_indexName = oldName;
        m_indexFieldNames = oldFields;
        throw;
    }
    // The current row stays current at its new position.
    rebuildView(readRow(), m_cursor);
    notifyData();
    notifyScroll();
}

int ClientDataSet::compareValues(const CdsValue &a, const CdsValue &b, bool caseInsensitive) const
{
    const bool an = cdsIsNull(a), bn = cdsIsNull(b);
    // Null comes before every value, and two nulls are equal; a descending key turns this round.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    auto number = [](const CdsValue &v, double &out) {
        if (const auto *i = std::get_if<qint64>(&v))
            out = double(*i);
        else if (const auto *d = std::get_if<double>(&v))
            out = *d;
        else if (const auto *b = std::get_if<bool>(&v))
            out = *b ? 1 : 0;
        else
            return false;
        return true;
    };
    const auto *ai = std::get_if<qint64>(&a);
    const auto *bi = std::get_if<qint64>(&b);
    // Integers are compared as such, because a double cannot tell neighbouring values apart above
    // 2^53. Other mixes of numbers and booleans are compared as doubles, with true as 1.
    if (ai && bi)
        return *ai < *bi ? -1 : (*ai > *bi ? 1 : 0);
    double ad, bd;
    if (number(a, ad) && number(b, bd))
        return ad < bd ? -1 : (ad > bd ? 1 : 0);
    const auto *as = std::get_if<QString>(&a);
    const auto *bs = std::get_if<QString>(&b);
    if (as && bs) {
        const int c = (caseInsensitive ? m_collatorNoCase : m_collator).compare(*as, *bs);
        if (c != 0 || caseInsensitive)
            return c;
        return as->compare(*bs); // the collator may call different texts equal
    }
    const auto *ab = std::get_if<QByteArray>(&a);
    const auto *bb = std::get_if<QByteArray>(&b);
    if (ab && bb)
        return ab->compare(*bb);
    // Values of kinds that do not compare are ordered by kind, so that the sort still gets a
    // consistent order.
    return a.index() < b.index() ? -1 : (a.index() > b.index() ? 1 : 0);
}

bool ClientDataSet::rowLess(const CdsRow *a, const CdsRow *b) const
{
    for (const SortKey &k : m_sortKeys) {
        int c = compareValues(a->values[size_t(k.column)], b->values[size_t(k.column)], k.caseInsensitive);
        if (k.descending)
            c = -c;
        if (c != 0)
            return c < 0;
    }
    return a->id < b->id; // equal keys keep the order rows came in
}

// ---------------------------------------------------------------------- filter

void ClientDataSet::SetOnFilterRecord(std::function<bool(ClientDataSet &)> handler)
{
    m_filter = std::move(handler);
    // With filtering switched on, the rows are tested again with the new handler at once.
    if (m_filtered)
        SetFiltered(true);
}

void ClientDataSet::SetFiltered(bool on)
{
    // Posted before the switch, so that a row still being edited is stored before it may vanish
    // from the view.
    if (Active())
        checkBrowseMode();
    m_filtered = on;
    if (!Active())
        return;
    // If the current row is filtered out, the cursor goes to the first visible row.
    rebuildView(readRow(), 0);
    notifyData();
    notifyScroll();
}

// --------------------------------------------------------------- master/detail

void ClientDataSet::SetMasterSource(ClientDataSet *master, const QString &masterFields,
                                    const QString &detailFields)
{
    const QStringList mf = splitFields(masterFields), df = splitFields(detailFields);
    // Walks up the chain of masters. A circle would make the notifications from master to detail
    // run without end.
    for (ClientDataSet *m = master; m; m = m->m_master)
        if (m == this)
            throw Error(QStringLiteral("A table cannot be its own master."));
    if (master && (mf.isEmpty() || mf.size() != df.size()))
        throw Error(QStringLiteral("The master and detail link fields do not match."));
    if (master && Active())
        columnsOf(df); // fails before anything changes
    if (Active())
        checkBrowseMode();
    // The old master must let go of this table first, or it would go on driving the view.
    if (m_master)
        m_master->m_details.removeAll(QPointer<ClientDataSet>(this));
    m_master = master;
    // The buckets are grouped by the old link fields and are useless for the new ones.
    m_linkRows.clear();
    m_linkValid = false;
    m_masterFields = master ? mf : QStringList();
    m_detailFields = master ? df : QStringList();
    if (master)
        master->m_details.append(QPointer<ClientDataSet>(this));
    if (Active())
        masterChanged();
}

// Returns false when the detail has nothing to follow: the master is closed, has no row, or one of
// its link values is null. The detail then shows no rows. While the master is edited, the values
// come from its buffer, and out is complete only when the result is true.
bool ClientDataSet::masterValues(std::vector<CdsValue> &out) const
{
    out.clear();
    if (!m_master || !m_master->Active() || !m_master->readRow())
        return false;
    for (const QString &name : m_masterFields) {
        out.push_back(m_master->FieldByName(name).Value());
        if (cdsIsNull(out.back()))
            return false;
    }
    return true;
}

void ClientDataSet::masterChanged()
{
    if (!Active())
        return;
    // A row still being edited stays in its buffer; it was posted before the master moved.
    rebuildView(m_state == CdsState::Edit ? m_editRow : nullptr, 0);
    notifyData();
    notifyScroll();
}

bool ClientDataSet::rowVisible(const CdsRow *row)
{
    if (m_filtered && m_filter) {
        // Makes the data set's fields read from the row under test while the handler runs, without
        // moving the cursor.
        m_probe = row;
        ProbeGuard guard{m_probe};
        return m_filter(*this);
    }
    return true;
}

// Builds the list of visible rows anew: link first, then filter, then sort. The cursor goes to
// keep if that row is still visible, otherwise to the fallback position within the view, or to -1
// when it is empty. It sends no notices; callers do that.
void ClientDataSet::rebuildView(const CdsRow *keep, int fallback)
{
    // Built aside: a filter that raises leaves no half-built order behind.
    std::vector<CdsRow *> view;
    std::vector<CdsValue> link;
    const bool linked = !m_master || masterValues(link);
    if (Active() && linked) {
        if (m_master) {
            // Rows by link value, so that following the master costs only its own rows.
            if (!m_linkValid) {
                const std::vector<int> cols = columnsOf(m_detailFields);
                std::vector<CdsValue> key(cols.size());
                m_linkRows.clear();
                for (const auto &row : m_table.rows) {
                    for (size_t k = 0; k < cols.size(); ++k)
                        key[k] = row->values[size_t(cols[k])];
                    m_linkRows[keyText(key)].push_back(row.get());
                }
                // Set only after all rows are grouped, so an error on the way does not leave
                // half-filled buckets in use.
                m_linkValid = true;
            }
            for (CdsRow *row : m_linkRows.value(keyText(link)))
                if (rowVisible(row))
                    view.push_back(row);
        } else {
            view.reserve(m_table.rows.size());
            for (const auto &row : m_table.rows)
                if (rowVisible(row.get()))
                    view.push_back(row.get());
        }
        if (!m_sortKeys.empty())
            std::sort(view.begin(), view.end(),
                      [this](const CdsRow *a, const CdsRow *b) { return rowLess(a, b); });
    }
    // The filter and the sort are done by now, so the old view is replaced only by a finished one.
    m_view = std::move(view);
    int at = -1;
    if (keep) {
        auto it = std::find(m_view.begin(), m_view.end(), keep);
        if (it != m_view.end())
            at = int(it - m_view.begin());
    }
    if (at < 0 && !m_view.empty())
        at = std::clamp(fallback, 0, int(m_view.size()) - 1);
    m_cursor = at;
    m_bof = m_eof = m_view.empty();
}

// --------------------------------------------------------------- notifications

void ClientDataSet::contentChanged()
{
    // Details are brought up to date before the signal, so listeners find them already matching
    // the master.
    for (const auto &d : std::as_const(m_details))
        if (d)
            d->masterChanged();
    notifyData();
}

void ClientDataSet::notifyData()
{
    if (m_disableCount > 0)
        m_pendingData = true;
    else
        emit dataChanged();
}

void ClientDataSet::notifyScroll()
{
    // Details follow their master even while controls are disabled.
    for (const auto &d : std::as_const(m_details))
        if (d)
            d->masterChanged();
    // Only the signal waits. Several moves are remembered as one pending notice.
    if (m_disableCount > 0)
        m_pendingScroll = true;
    else
        emit scrolled();
}

// Counts its calls, so blocks may be nested; signals resume when each call has been matched by
// EnableControls.
void ClientDataSet::DisableControls() { ++m_disableCount; }

void ClientDataSet::EnableControls()
{
    // A call without a matching DisableControls is ignored, so the count cannot go below zero.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    // The flags are copied and cleared before the signals go out, because a listener may disable
    // controls again and collect new notices, which must not be lost.
    const bool data = m_pendingData, scroll = m_pendingScroll;
    m_pendingData = m_pendingScroll = false;
    if (data)
        emit dataChanged();
    if (scroll)
        emit scrolled();
}

} // namespace vx
