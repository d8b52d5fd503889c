#pragma once
// The site value document of one website: a header (address, last update,
// overall rating, rank among the rated sites) and a two-level tree of rated
// items. Its one text form, the "SVIDocument" XML, is what the per-site file
// keeps, what the site-value service exchanges, and how one document is
// copied into another.
#include "generalutils/muClasses.h"
#include "platform/DateTime.h"

#include <QList>
#include <QString>

#include <functional>

class TsviValueItemXs;

class TsviValueItemX : public TCollectionItem
{
    Q_OBJECT
public:
    explicit TsviValueItemX(QObject *parent = nullptr);

    QString Name;
    QString Title;
    QString Description;
    QString Data;
    bool Failed = false;

    // A group reports the sum over its sub-items that did not fail; its own
    // stored value and maximum never count.
    int Value() const;
    // Above 100 is stored as 100; there is no lower bound.
    void SetValue(int AValue);
    // A leaf whose stored maximum is 0 reports 100. A negative maximum is
    // stored as 0, so no sum of maxima can cancel out to a zero divisor.
    int MaxValue() const;
    void SetMaxValue(int AValue);
    // The item's own percentage; 0 when its maximum is 0.
    double ValueIndex() const;

    TsviValueItemXs *SubItems() const { return FSubItems; }

private:
    // The sum of AOf over the sub-items that did not fail.
    qint64 subItemSum(int (TsviValueItemX::*AOf)() const) const;

    int FValue = 0;
    int FMaxValue = 0;
    TsviValueItemXs *FSubItems;
};

class TsviValueItemXs : public TCollection
{
    Q_OBJECT
public:
    explicit TsviValueItemXs(QObject *parent = nullptr)
        : TCollection(itemClass<TsviValueItemX>(), parent) {}
    TsviValueItemX *Add() { return static_cast<TsviValueItemX *>(TCollection::Add()); }
    TsviValueItemX *Items(int i) const { return static_cast<TsviValueItemX *>(TCollection::Items(i)); }
};

class TsviProject : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(QString LastXML MEMBER LastXML)
public:
    static constexpr int kVersion = 100;

    explicit TsviProject(QObject *parent = nullptr);

    int Version = kVersion;
    QString URL;
    // When the values were measured or received; 0 for a site never rated.
    TDateTime LastUpdated = 0;
    // In millionths; set by whoever computes or receives it.
    int Rating = 0;
    int Rank = 0;
    int Total = 0;
    // The last rating run ended with some measurements failed.
    bool Failed = false;
    // The XML at the last save or load: the only stored property.
    QString LastXML;

    TsviValueItemXs *Values() const { return FValues; }

    // Sums over the groups that did not fail.
    qint64 GetValue() const;
    qint64 GetMaxValue() const;
    // GetValue * 1 000 000 / GetMaxValue rounded half to even; 0 without a maximum.
    int GetRating() const;
    // Rating / 10 000: the overall percentage.
    double ValueIndex() const;
    // AItemValue's share of the whole maximum, in percent; 0 without a maximum.
    double ValueIndex(qint64 AItemValue) const;
    // Groups plus their direct sub-items.
    int ItemsCount() const;
    // First group or sub-item (groups in order, each before its sub-items)
    // whose name matches ignoring case; nullptr when none does.
    TsviValueItemX *FindItem(const QString &AName) const;

    QString GetXML() const;
    // Never reports an error: reading stops at the first thing it cannot
    // use and keeps what it read until then. Items are never created.
    void LoadXML(const QString &AXML);

    // Version 100, LastXML from GetXML, written as a component stream.
    // Raises vx::Error when the file cannot be written.
    void SaveToFile(const QString &AFileName) override;
    using TBaseComponentStorage::SaveToFile;
    // A missing file changes nothing. One that cannot be read or is no
    // component stream raises vx::Error; otherwise LastXML is applied.
    void LoadFromFile(const QString &AFileName) override;
    using TBaseComponentStorage::LoadFromFile;

    // Loads the source's XML: header and the values of the items this
    // document has. Not Failed, not the groups' failure marks, not LastXML.
    void AssignFrom(const TsviProject *ASource);
    void Assign(const TPersistent *ASource) override;

private:
    TsviValueItemXs *FValues;
};

// Documents handled together (a comparison); not owned.
using TsviProjectsArray = QList<TsviProject *>;

// The "yyyy-mm-dd hh:nn:ss" form of the header.
QString FormatSVIDateTime(TDateTime AValue);
// Reads the parts by position (year 1-4, month 6-7, day 9-10, hour 12-13,
// minutes 15-16, seconds 18-19), whatever the separators; a part that is no
// number counts as 0. 0 (never rated, so stale) when the parts make no
// valid date and time.
TDateTime ParseSVIDateTime(const QString &AText);

// The per-site file in AFolder: the host of AURL (without "www.") with
// ".dat". Characters that could leave the folder or are not allowed in a file
// name become "_"; an empty host gives "_.dat".
QString SVIFileName(const QString &AFolder, const QString &AURL);

// The element name (and display name) of the first bookmarking service's
// sub-item; the site-value service knows the same name.
inline constexpr const char *kFirstBookmarkService = "delicious.com";

// The localised text of a key; AEnglish when the table has none.
using TSVITextProc = std::function<QString(const char *AKey, const char *AEnglish)>;
// Clears ADoc's items, sets its URL to the "your Website" placeholder and
// builds the standard tree of four groups and fifteen rated sub-items.
void BuildSVITree(TsviProject *ADoc, const TSVITextProc &ATexts);
