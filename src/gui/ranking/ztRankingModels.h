#pragma once
// The models behind the ranking view's trees, tables and lists.
#include "core/ztClasses.h"

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QImage>
#include <QPointer>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TEngineInfo;

// The engines by country: a country row (tri-state box, derived from its
// engines) with an engine row (box) per engine template.
class TEngineTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { colName, colCountry, colLanguage, colRating, colURL, ColumnCount };

    explicit TEngineTreeModel(QObject *parent = nullptr);
    ~TEngineTreeModel() override;

    struct Engine
    {
        TEngineInfo *Info = nullptr;
        QString Language;
        QImage Logo;
        QImage Rating;
        QImage Flag;
        bool Checked = false;
    };
    struct Country
    {
        int ID = 0;
        QString Name;
        QImage Flag;
        std::vector<Engine> Engines;
    };
    // What a country and an engine row show; the view fills them from the
    // data module, tests directly.
    struct Source
    {
        std::function<QString(int ACountryID)> CountryName;
        std::function<QString(int ALanguageID)> LanguageName;
        std::function<QImage(int ACountryID)> Flag;
        std::function<QImage(const TEngineInfo *)> Logo;
        std::function<QImage(int AImportance)> Rating;
    };

    // Engines in their order, grouped by country in the order countries are
    // first met; those named in ASelected (letter case ignored) checked.
    // Returns the rows of the countries that hold a checked engine.
    QList<int> Load(const QList<TEngineInfo *> &AEngines, const QStringList &ASelected, const Source &ASource);
    void Clear();

    // The checked engines in tree order.
    QList<TEngineInfo *> CheckedEngines() const;
    void SetAllChecked(bool AChecked);
    // Checked (or mixed) becomes unchecked, unchecked checked.
    void InvertChecks();
    void SetCaptions(const QStringList &ACaptions);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Names, languages and home URLs by the locale's rules, the rating by
    // importance; country rows by name.
    void sort(int column, Qt::SortOrder order) override;

signals:
    // A box changed by the user or by one of the commands above.
    void checksChanged();

private:
    Qt::CheckState countryState(const Country &ACountry) const;
    void emitAllChanged();

    std::vector<std::unique_ptr<Country>> m_countries;
    QStringList m_captions;
};

// A list of texts with boxes (the keywords to query).
class TKeywordCheckModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void SetItems(const QStringList &ATexts, const QStringList &AChecked);
    void Append(const QString &AText, bool AChecked);
    void RemoveRows(QList<int> ARows);
    void Clear();
    QStringList Texts() const;
    QStringList CheckedTexts() const;
    int Count() const { return int(m_items.size()); }
    void SetAllChecked(bool AChecked);
    void InvertChecks();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void checksChanged();

private:
    struct Item
    {
        QString Text;
        bool Checked = false;
    };
    QList<Item> m_items;
};

// The URL ranking summary: URL, Position, Previous, Change, Highest, Lowest.
class TRankStatusModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { colURL, colPosition, colPrevious, colChange, colHighest, colLowest, ColumnCount };

    explicit TRankStatusModel(QObject *parent = nullptr);

    // The items shown (not owned), in their order until sorted.
    void SetItems(const TURLRankingItems *AItems);
    const TURLRankingItem *Item(int ARow) const;
    void SetCaptions(const QStringList &ACaptions);
    // "+3" for a move up, "-2" for a move down, "0".
    static QString ChangeText(int AChange);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The URL as text, the numbers numerically.
    void sort(int column, Qt::SortOrder order) override;

private:
    const TURLRankingItems *m_items = nullptr;
    QList<int> m_order;
    QStringList m_captions;
};

// The queries of a run, each with a child row per hit.
class TQueryDetailsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { colNumber, colKeyword, colEngine, colState, colTopRank, colURLs, ColumnCount };

    explicit TQueryDetailsModel(QObject *parent = nullptr);

    // The queries shown (not owned); null shows none.
    void SetQueries(const TEngineQueryItems *AQueries);
    const TEngineQueryItems *Queries() const { return m_queries; }
    // A query's state or hits changed.
    void QueryChanged(const TEngineQueryItem *AQuery);
    const TEngineQueryItem *QueryAt(const QModelIndex &AIndex) const;
    // The hit URL of a child row; empty for a query row.
    QString HitURL(const QModelIndex &AIndex) const;
    void SetCaptions(const QStringList &ACaptions);
    // "%d URLs found in the first %d results." and the state names.
    QString FoundFormat;
    std::function<QString(TThreadStatus)> StatusText;

    // A hit entry "<position>=<URL> " split.
    static int HitPosition(const QString &AEntry);
    static QString HitURLOf(const QString &AEntry);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QPointer<const TEngineQueryItems> m_queries;
    QList<int> m_children; // child rows shown per query
    QStringList m_captions;
};
