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

QString nameVariant(const QString &AName, int ALanguage)
{
    const QStringList parts = AName.split(QLatin1Char(';'));
    if (ALanguage >= 1 && ALanguage <= parts.size())
        return parts.at(ALanguage - 1);
    return parts.first();
}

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
        if (t.FieldByName(QStringLiteral("ID")).IsNull()
            || t.FieldByName(QStringLiteral("ID")).AsInteger() != AID)
            return false;
        value = text(t, AField);
        return true;
    });
    return value;
}

QString nameByID(ClientDataSet *ATable, int AID, int ALanguage)
{
    QString name;
    scanRows(ATable, [&](ClientDataSet &t) {
        if (t.FieldByName(QStringLiteral("ID")).IsNull()
            || t.FieldByName(QStringLiteral("ID")).AsInteger() != AID)
            return false;
        name = nameVariant(text(t, QStringLiteral("Name")), ALanguage);
        return true;
    });
    return name;
}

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
        return false;
    });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto &a, const auto &b) { return collator.compare(a.first, b.first) < 0; });
    return items;
}

} // namespace vx
