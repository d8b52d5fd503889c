#pragma once
// Turning IDs, codes and names of the engine database's lookup tables
// (countries, languages, site types, categories) into each other. A "Name"
// may hold language variants separated by ";" in the order English, German,
// French, Spanish. Every lookup opens its table when it is closed and never
// raises: not found, or an error, gives -1 or an empty text.
#include <QList>
#include <QPair>
#include <QString>

namespace vx {

class ClientDataSet;

// Part ALanguage (1 to 4) of a multilingual name; the first part when the
// name has fewer. Parts are not trimmed.
QString nameVariant(const QString &AName, int ALanguage);

// "ID" of the first row whose AField equals AValue ignoring case; -1.
int idByField(ClientDataSet *ATable, const QString &AField, const QString &AValue);
// Language variant of "Name" of that row; empty.
QString nameByField(ClientDataSet *ATable, const QString &AField, const QString &AValue,
                    int ALanguage);
// AField of the row with that "ID"; empty.
QString fieldByID(ClientDataSet *ATable, int AID, const QString &AField);
// Language variant of "Name" of the row with that "ID"; empty.
QString nameByID(ClientDataSet *ATable, int AID, int ALanguage);
// AResultField of the first row whose "Name" begins with APrefix ignoring case.
QString fieldByNamePrefix(ClientDataSet *ATable, const QString &APrefix,
                          const QString &AResultField);
// "ID" of the first row, in table order, whose whole "Name" or one of its
// variants equals AName ignoring case; -1.
int idByNameVariant(ClientDataSet *ATable, const QString &AName);
// The entries of a selection box filled from ATable: the language variant of
// each row's "Name" with its "ID", sorted by text.
QList<QPair<QString, int>> comboItemsFromTable(ClientDataSet *ATable, int ALanguage);

} // namespace vx

class TDM;

// The lookups as the data module offers them, over its tables and in the
// interface language g_Language. TDM derives from this.
class TDMLookups
{
public:
    int CountryAbbrToID(const QString &AAbbr) const;
    QString CountryAbbrToName(const QString &AAbbr) const;
    int LangAbbrToID(const QString &AAbbr) const;
    QString LangAbbrToName(const QString &AAbbr) const;
    QString LangNameToAbbr(const QString &AName) const;
    QString IDToCountryName(int AID) const;
    QString IDToLanguageName(int AID) const;
    QString IDToCategoryName(int AID) const;
    QString IDToWebType(int AID) const;
    QString IDToCountryAbbr(int AID) const;
    QString IDToLanguageAbbr(int AID) const;
    int SiteTypeToID(const QString &ASiteType) const;
    int CategoryToID(const QString &ASiteType) const;
    // What FillComboFromTable puts into a selection box, sorted.
    QList<QPair<QString, int>> ComboItemsFromTable(vx::ClientDataSet *DataSet) const;

private:
    const TDM &dm() const;
};
