#pragma once
// Records of rank queries answered by a search web API, and the store of the
// user's API keys ("user.engines" in the application-data folder). Keys are
// kept in clear in memory and stored only in protected form.
#include "generalutils/muClasses.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ztRankAnalyzer {
Q_NAMESPACE
enum TEngineFamily { efBing, efGoogle, efYahoo };
Q_ENUM_NS(TEngineFamily)
} // namespace ztRankAnalyzer

using namespace ztRankAnalyzer;

// The store's file in the application-data folder.
inline constexpr const char *kUserEnginesFileName = "user.engines";

// "Bing", "Google", "Yahoo".
QString EngineFamilyName(TEngineFamily family);

// One API configuration with the results of its last query.
class TPowerRankAnalyzer : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(ztRankAnalyzer::TEngineFamily EngineFamily MEMBER EngineFamily)
    Q_PROPERTY(QString LanguageFilter MEMBER LanguageFilter)
    Q_PROPERTY(QString RegionFilter MEMBER RegionFilter)
    Q_PROPERTY(int MaxResults MEMBER MaxResults)
    Q_PROPERTY(QString UserKey READ StoredUserKey WRITE SetStoredUserKey)
    Q_CLASSINFO("Defaults", "EngineFamily=efBing MaxResults=10")
public:
    explicit TPowerRankAnalyzer(QObject *parent = nullptr) : TCollectionItem(parent) {}

    TEngineFamily EngineFamily = efBing;
    QString LanguageFilter;
    QString RegionFilter;
    int MaxResults = 10;
    QString UserKey; // in clear; stored protected

    QStringList Results; // result URLs of the last query
    int ResultsCount() const { return m_resultsCount; }
    QString LastResponse() const { return m_lastResponse; }
    QByteArray RawResults() const { return m_rawResults; }

    // "Google (de-AT)", "Google (en-)", "Google (US)", "Google".
    QString GetDisplayName() const;
    // No query is sent through these APIs: false with an explanation.
    bool ExecuteQuery(const QString &AKeyword);

private:
    QString StoredUserKey() const;
    void SetStoredUserKey(const QString &value);

    int m_resultsCount = 0;
    QString m_lastResponse;
    QByteArray m_rawResults;
};

class TPowerRankAnalyzers : public TCollection
{
    Q_OBJECT
public:
    explicit TPowerRankAnalyzers(QObject *parent = nullptr)
        : TCollection(itemClass<TPowerRankAnalyzer>(), parent) {}
    TPowerRankAnalyzer *Add() { return static_cast<TPowerRankAnalyzer *>(TCollection::Add()); }
    TPowerRankAnalyzer *Items(int i) const
    {
        return static_cast<TPowerRankAnalyzer *>(TCollection::Items(i));
    }
};

// A sorted list without duplicate lines (order ignores letter case).
class TKeyList : public TStrings
{
    Q_OBJECT
public:
    explicit TKeyList(QObject *parent = nullptr) : TStrings(parent) {}
    // Inserts at its sorted place; an equal line is not added again. Returns its index.
    int Add(const QString &s);
    // Sorts and drops duplicates after the list was set as a whole.
    void Normalize();
};

class TPowerRankContainer : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(TPowerRankAnalyzers *PowerRankAnalyzers READ PowerRankAnalyzers)
    Q_PROPERTY(TStrings *BingKeys READ StoredBingKeys)
    Q_PROPERTY(TStrings *GoogleKeys READ StoredGoogleKeys)
    Q_PROPERTY(TStrings *YahooKeys READ StoredYahooKeys)
public:
    explicit TPowerRankContainer(QObject *parent = nullptr);

    TPowerRankAnalyzers *PowerRankAnalyzers() const { return m_analyzers; }
    // The keys in clear.
    TKeyList *BingKeys() const { return m_keys[0]; }
    TKeyList *GoogleKeys() const { return m_keys[1]; }
    TKeyList *YahooKeys() const { return m_keys[2]; }

    void Loaded() override;
    void ImportFromXML(const QString &fileName) override;
    void Assign(const TPersistent *source) override;

private:
    // The stored forms: the keys protected, refreshed whenever they are read.
    TStrings *StoredBingKeys() const { return stored(0); }
    TStrings *StoredGoogleKeys() const { return stored(1); }
    TStrings *StoredYahooKeys() const { return stored(2); }
    TStrings *stored(int i) const;
    void openStoredKeys();

    TPowerRankAnalyzers *m_analyzers = new TPowerRankAnalyzers(this);
    TKeyList *m_keys[3] = {new TKeyList(this), new TKeyList(this), new TKeyList(this)};
    TStrings *m_stored[3] = {new TStrings(this), new TStrings(this), new TStrings(this)};
};
