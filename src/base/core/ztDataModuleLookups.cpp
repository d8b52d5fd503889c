/*
 * Finds IDs, names and abbreviations in the lookup tables by walking their rows. The functions in
 * namespace vx take the table and language as parameters and share scanRows, which stops at the
 * first match and restores the cursor; the TDMLookups methods supply the data module's tables and
 * the current g_Language. Names may hold several translations separated by semicolons, and
 * nameVariant picks one. A search without a match gives -1 for an ID or an empty string for a
 * text.
 */
#include "core/ztDataModuleLookups.h"

#include "core/ClientDataSet.h"

#include <QCollator>

#include <algorithm>
#include <exception>

namespace vx {

namespace {

// Runs visit on every row of the opened table, in its current order, until it
// returns true; the cursor is put back where it was. Failures count as "not
// found".
template <class Visit>
bool scanRows(ClientDataSet *table, Visit visit)
{
    if (!table)
        return false;
    try {
        // A closed table is opened on demand and stays open afterwards.
        if (!table->Active())
            table->Open();
        const quint64 mark = table->Bookmark();
        bool found = false;
        for (table->First(); !table->Eof(); table->Next()) {
            if (visit(*table)) {
                found = true;
                break;
            }
        }
        // A zero bookmark is taken to mean that there was no position to return to.
        if (mark)
            table->GotoBookmark(mark);
        return found;
    } catch (const std::exception &) {
        return false;
    }
}

QString text(const ClientDataSet &table, const QString &field)
{
    return table.FieldByName(field).AsString();
}

} // namespace

// Languages count from 1. For "Germany;Deutschland", language 2 gives "Deutschland", while 0 or 3
// falls back to "Germany". Splitting an empty name still yields one empty part, so first() has an
// element to return.
QString nameVariant(const QString &AName, int ALanguage)
{
    const QStringList parts = AName.split(QLatin1Char(';'));
    if (ALanguage >= 1 && ALanguage <= parts.size())
        return parts.at(ALanguage - 1);
    return parts.first();
}

// The comparison ignores case and covers the whole field. If several rows match, the first in the
// table's current order wins.
int idByField(ClientDataSet *ATable, const QString &AField, const QString &AValue)
{
    int id = -1;
    scanRows(ATable, [&](ClientDataSet &t) {
        if (text(t, AField).compare(AValue, Qt::CaseInsensitive) != 0)
            return false;
        id = t.FieldByName(QStringLiteral("ID")).AsInteger();
        return true;
    });
    return id;
}

QString nameByField(ClientDataSet *ATable, const QString &AField, const QString &AValue,
                    int ALanguage)
{
    QString name;
    scanRows(ATable, [&](ClientDataSet &t) {
        if (text(t, AField).compare(AValue, Qt::CaseInsensitive) != 0)
            return false;
        name = nameVariant(text(t, QStringLiteral("Name")), ALanguage);
        return true;
    });
    return name;
}

QString fieldByID(ClientDataSet *ATable, int AID, const QString &AField)
{
    QString value;
    scanRows(ATable, [&](ClientDataSet &t) {
        // Null is tested before the number is read, so a row without an ID matches no AID, not
        // even 0.
        if (t.FieldByName(QStringLiteral("ID")).IsNull()
            || t.FieldByName(QStringLiteral("ID")).AsInteger() != AID)
            return false;
        value = text(t, AField);
        return true;
    });
    return value;
}

// An unknown ID gives an empty text, which nameVariant passes through as an empty name.
QString nameByID(ClientDataSet *ATable, int AID, int ALanguage)
{
    return nameVariant(fieldByID(ATable, AID, QStringLiteral("Name")), ALanguage);
}

// Compares with the start of the stored text, so for a name with translations only the first one
// can be matched by its beginning: "Germ" finds "Germany;Deutschland", "Deutsch" does not.
QString fieldByNamePrefix(ClientDataSet *ATable, const QString &APrefix,
                          const QString &AResultField)
{
    QString value;
    scanRows(ATable, [&](ClientDataSet &t) {
        if (!text(t, QStringLiteral("Name")).startsWith(APrefix, Qt::CaseInsensitive))
            return false;
        value = text(t, AResultField);
        return true;
    });
    return value;
}

int idByNameVariant(ClientDataSet *ATable, const QString &AName)
{
    int id = -1;
    scanRows(ATable, [&](ClientDataSet &t) {
        const QString name = text(t, QStringLiteral("Name"));
        // The complete stored text is tried first, so a caller may pass either the full "A;B" or
        // one of its parts; both give the same ID.
        bool match = AName.compare(name, Qt::CaseInsensitive) == 0;
        if (!match) {
            const QStringList parts = name.trimmed().split(QLatin1Char(';'));
            match = std::any_of(parts.begin(), parts.end(), [&](const QString &part) {
                return AName.compare(part, Qt::CaseInsensitive) == 0;
            });
        }
        if (match)
            id = t.FieldByName(QStringLiteral("ID")).AsInteger();
        return match;
    });
    return id;
}

QList<QPair<QString, int>> comboItemsFromTable(ClientDataSet *ATable, int ALanguage)
{
    QList<QPair<QString, int>> items;
    scanRows(ATable, [&](ClientDataSet &t) {
        items.append({nameVariant(text(t, QStringLiteral("Name")), ALanguage),
                      t.FieldByName(QStringLiteral("ID")).AsInteger()});
        // Returning false keeps the scan going to the last row. If reading fails midway, the items
        // gathered so far are still sorted and returned.
        return false;
    });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The collator orders names by language rules rather than character codes, and the stable sort
    // leaves names that compare equal in table order.
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto &a, const auto &b) { return collator.compare(a.first, b.first) < 0; });
    return items;
}

} // namespace vx

// ---- As the data module offers them ----------------------------------------------

#include "core/ztDataModule.h"
#include "core/ztGlobals.h"

namespace {
const QString kAbbr = QStringLiteral("Abbr");
}

// The downcast is unchecked and holds because TDM derives from TDMLookups; an object of another
// class built on this base would break it. It needs the full definition of TDM, hence the include
// above.
const TDM &TDMLookups::dm() const
{
    return *static_cast<const TDM *>(this);
}

int TDMLookups::CountryAbbrToID(const QString &AAbbr) const
{
    return vx::idByField(dm().cdCountries, kAbbr, AAbbr);
}

QString TDMLookups::CountryAbbrToName(const QString &AAbbr) const
{
    // g_Language is read at the time of the call, so a language switch affects the next lookup
    // without any reset.
    return vx::nameByField(dm().cdCountries, kAbbr, AAbbr, g_Language);
}

int TDMLookups::LangAbbrToID(const QString &AAbbr) const
{
    return vx::idByField(dm().cdLanguages, kAbbr, AAbbr);
}

QString TDMLookups::LangAbbrToName(const QString &AAbbr) const
{
    return vx::nameByField(dm().cdLanguages, kAbbr, AAbbr, g_Language);
}

// Matches by prefix, so the first language in table order that begins with AName decides the
// result.
QString TDMLookups::LangNameToAbbr(const QString &AName) const
{
    return vx::fieldByNamePrefix(dm().cdLanguages, AName, kAbbr);
}

QString TDMLookups::IDToCountryName(int AID) const
{
    return vx::nameByID(dm().cdCountries, AID, g_Language);
}

QString TDMLookups::IDToLanguageName(int AID) const
{
    return vx::nameByID(dm().cdLanguages, AID, g_Language);
}

QString TDMLookups::IDToCategoryName(int AID) const
{
    return vx::nameByID(dm().cdCategories, AID, g_Language);
}

QString TDMLookups::IDToWebType(int AID) const
{
    return vx::nameByID(dm().cdWebTypes, AID, g_Language);
}

QString TDMLookups::IDToCountryAbbr(int AID) const
{
    return vx::fieldByID(dm().cdCountries, AID, kAbbr);
}

QString TDMLookups::IDToLanguageAbbr(int AID) const
{
    return vx::fieldByID(dm().cdLanguages, AID, kAbbr);
}

// Accepts the name in any of its stored translations, so text chosen under one interface language
// is still found after a switch to another.
int TDMLookups::SiteTypeToID(const QString &ASiteType) const
{
    return vx::idByNameVariant(dm().cdWebTypes, ASiteType);
}

int TDMLookups::CategoryToID(const QString &ASiteType) const
{
    return vx::idByNameVariant(dm().cdCategories, ASiteType);
}

// Names come in the current language, each paired with its row's ID, so a list must be built again
// after a language change.
QList<QPair<QString, int>> TDMLookups::ComboItemsFromTable(vx::ClientDataSet *DataSet) const
{
    return vx::comboItemsFromTable(DataSet, g_Language);
}
