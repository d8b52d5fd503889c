#pragma once
// Search-engine templates: how to query one engine (query URL, next-page URL)
// and where its result links stand in a result page (markers and counters).
// The data module keeps one TRankEngines filled from the engine table; the
// ranking, keyword and analysis features look engines up in it by name.
#include "core/ClientDataSet.h" // QPointer<ClientDataSet> needs the complete type
#include "generalutils/muClasses.h"

#include <QPointer>
#include <QString>

class TEnginesCollection;

class TEngineInfo : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(QString URL MEMBER URL)
    Q_PROPERTY(QString URLNext MEMBER URLNext)
    Q_PROPERTY(QString TitleBegin MEMBER TitleBegin)
    Q_PROPERTY(QString HostSearch MEMBER HostSearch)
    Q_PROPERTY(QString MatchesStart MEMBER MatchesStart)
    Q_PROPERTY(QString MatchesEnd MEMBER MatchesEnd)
    Q_PROPERTY(TStrings *Params READ Params)
    Q_PROPERTY(QString ParamMark MEMBER ParamMark)
    Q_PROPERTY(int ResultsPerPage MEMBER ResultsPerPage)
    Q_PROPERTY(double StartNextMatches MEMBER StartNextMatches)
    Q_PROPERTY(bool ResetCounter MEMBER ResetCounter)
    Q_PROPERTY(bool Selected MEMBER Selected)
    Q_PROPERTY(int DBID MEMBER DBID)
    Q_PROPERTY(int MaxAllowedMatches MEMBER MaxAllowedMatches)
    Q_PROPERTY(int CountryID MEMBER CountryID)
    Q_PROPERTY(QString NumberStart MEMBER NumberStart)
    Q_PROPERTY(QString NumberEnd MEMBER NumberEnd)
    Q_PROPERTY(int LogoID MEMBER LogoID)
    Q_PROPERTY(int LanguageID MEMBER LanguageID)
    Q_PROPERTY(QString TitleEnd MEMBER TitleEnd)
    // Set when new: an empty value would read back as that.
    Q_CLASSINFO("Always", "Text ParamMark")
    Q_CLASSINFO("Defaults", "ResetCounter=False Selected=False MaxAllowedMatches=0 CountryID=0 "
                            "LanguageID=0")
public:
    explicit TEngineInfo(QObject *parent = nullptr);

    QString Text = QStringLiteral("Unknown"); // display name, the lookup key
    QString URL;          // first result page; ParamMark + "SEARCHTERM" marks the term
    QString URLNext;      // following pages; also ParamMark + "PERPAGE"
    QString TitleBegin;   // stands before each result; "*" is the running number
    QString HostSearch;   // kept, read by nothing
    QString MatchesStart; // the result list begins after it
    QString MatchesEnd;   // the result list ends at it
    QString ParamMark = QStringLiteral("$");
    int ResultsPerPage = 10;
    double StartNextMatches = 0; // page counter start; first decimal an offset
    bool ResetCounter = false;   // numbering restarts on every page
    bool Selected = false;
    int DBID = -1;               // ID of the engine's table record
    int MaxAllowedMatches = 0;   // 0: no limit of its own
    int CountryID = 0;
    QString NumberStart;         // around the total result count
    QString NumberEnd;
    int LogoID = 0;              // -1 when the table has none
    int LanguageID = 0;
    QString TitleEnd;            // a result URL is cut before it

    // Not stored.
    int PageRank = 0;
    int Importance = 0;
    QString HomeURL;             // loaded before every ranking query

    // Additional parameters; their trimmed text selects the page-value rule.
    TStrings *Params() const { return m_params; }
    // Takes over list (and frees the old one).
    void SetParams(TStrings *list);

    // Writes this template into its record of the collection's dataset
    // (found by "ID" = DBID); nothing without a dataset or such a record.
    // "RanMaxAllowedMatches" is left as it is.
    void UpdateDataSet();

    // Number given by the collection when the item joined it; not the DBID.
    int ID() const { return m_id; }
    TEnginesCollection *Engines() const;

private:
    friend class TEnginesCollection;
    TStrings *m_params;
    int m_id = -1;
};

class TEnginesCollection : public TCollection
{
    Q_OBJECT
public:
    explicit TEnginesCollection(QObject *parent = nullptr);
    TEngineInfo *Add() { return static_cast<TEngineInfo *>(TCollection::Add()); }
    TEngineInfo *Items(int i) const { return static_cast<TEngineInfo *>(TCollection::Items(i)); }

    // Removes the item, and its record (by "ID" = DBID) from the dataset
    // when the collection has one.
    void Delete(int Index);

    // The engine table this collection was last loaded from or saved to;
    // not owned, may be absent.
    vx::ClientDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(vx::ClientDataSet *dataSet) { FDataSet = dataSet; }

    // Index of the first match, or -1.
    int Find(int ID) const;               // by the item's ID
    int Find(const QString &AName) const; // Text, ignoring letter case
    int Find(const TEngineInfo *AItem) const;

protected:
    void childEvent(QChildEvent *event) override;

private:
    int m_nextID = 0;
    QPointer<vx::ClientDataSet> FDataSet;
};

class TRankEngines : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(TEnginesCollection *Engines READ Engines)
public:
    explicit TRankEngines(QObject *parent = nullptr);

    TEnginesCollection *Engines() const { return m_engines; }
    // Loading from the table skips engines without a query URL.
    bool UseValidOnly = true;

    // Refills Engines from the engine table (opened when closed). Errors of
    // the table (a missing field) reach the caller.
    virtual void LoadFromDataSet(vx::ClientDataSet *dataSet);
    // Writes every engine into its record (by "ID" = DBID); engines without
    // one are skipped.
    virtual void SaveToDataSet(vx::ClientDataSet *dataSet);

    // Nothing when the file does not exist; every read error is swallowed
    // and what was read stays.
    void LoadFromFile(const QString &fileName) override;
    using TBaseComponentStorage::LoadFromFile;

private:
    TEnginesCollection *m_engines;
};
