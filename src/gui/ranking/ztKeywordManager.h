#pragma once
// The keyword manager view (navigation group 3): the keyword lists of the
// keyword store, keywords added by typing, from the clipboard, a file, a
// page or the keyword tools, analysed on a search engine (result count, KEI,
// top URLs), exported, and a top URL handed to the page analyzer or to a new
// project. Every change is made under the store's lock and saved at once.
#include "core/ztBaseForm.h"

#include <QAbstractItemModel>
#include <QSortFilterProxyModel>

#include <functional>

class QAction;
class QComboBox;
class QListWidget;
class QSpinBox;
class QToolBar;
class QTreeView;
class TEngineInfo;
class TFormLang;
class TKeywordItem;
class TKeywordsTemplateItem;
class TBaseTemplateItem;

// The keyword rows of a list with their top-URL rows beneath.
class TKeywordTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum { ColKeyword, ColTops, ColResults, ColKEI, ColUpdated, ColumnCount };
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit TKeywordTreeModel(QObject *AParent = nullptr);
    void SetList(TKeywordsTemplateItem *AList);
    TKeywordsTemplateItem *List() const { return m_list; }
    // The keyword of a keyword row, or of a top-URL row's parent.
    TKeywordItem *KeywordOf(const QModelIndex &AIndex) const;
    bool IsTopURL(const QModelIndex &AIndex) const;
    QString TopURLOf(const QModelIndex &AIndex) const;
    QStringList Captions;
    QString TopsFormat = QStringLiteral("%d URLs [%s]");
    QString NeverText = QStringLiteral("Never");
    // The first column of a keyword row was edited: true when taken.
    std::function<bool(TKeywordItem *AItem, const QString &AText)> Rename;

    QModelIndex index(int ARow, int AColumn, const QModelIndex &AParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &AChild) const override;
    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole) const override;
    bool setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole) override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;

private:
    QVariant display(const TKeywordItem *AItem, int AColumn) const;
    TKeywordsTemplateItem *m_list = nullptr;
};

// Sorts the keyword rows only; top URLs keep their order.
class TKeywordSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &ALeft, const QModelIndex &ARight) const override;
};

class TfrmKeywordManager : public TZTCustomForm
{
    Q_OBJECT
public:
    // The template editor for a new list; unset, a new list is only named.
    // Tests replace both.
    static std::function<bool(TBaseTemplateItem *AItem, QWidget *AParent)> NewTemplateEditor;
    // Asks for a text (caption, prompt, value in and out); true on OK.
    static std::function<bool(QWidget *AParent, const QString &ACaption, const QString &APrompt, QString &AValue)>
        InputQuery;

    explicit TfrmKeywordManager(QWidget *AParent = nullptr);
    ~TfrmKeywordManager() override;

    void LoadSettings() override;
    void SaveSettings() override;
    bool Attach(int AView) override;
    void SetActiveView(int AValue) override;

    // The list shown; null when there is none.
    TKeywordsTemplateItem *CurrentList() const;
    TEngineInfo *Engine() const;
    TKeywordTreeModel *Model() const { return m_model; }
    TKeywordSortProxy *Proxy() const { return m_proxy; }
    QTreeView *Grid() const { return vtKeywords; }
    QListWidget *Lists() const { return cbActiveList; }
    QComboBox *Engines() const { return cbEngines; }

    void UpdateKeywordDir();
    void InitTrees();
    void UpdateView();
    void LoadEnginesFile();
    void UpdateStatusText();
    void UpdateActions();

    // Adds lines as new keywords of the shown list and saves.
    void AddKeywordLines(const QStringList &ALines);
    // The keyword file import (the file chosen by the caller).
    void LoadKeywordsFile(const QString &AFileName);
    // Analyses the keywords on the chosen engine, on copies that are merged
    // into the store afterwards.
    void AnalyzeKeywords(const QList<TKeywordItem *> &AItems);
    // Creates a project for the root of a top URL.
    void CreateProjectFor(const QString &AURL);

    QAction *acNewList, *acDeleteList, *acRenameList, *acAddKeyword, *acLoadKeywordsFile, *acPasteKeywords,
        *acLoadKewordsURL, *acKeywordProperties, *acDeleteKeyword, *acRenameKeyword, *acAnalyzeSelected,
        *acAnalyzeAll, *acSuggestKeywords, *acWebServices, *acCompetitor, *acGenerateCombs, *acOpenInBrowser,
        *acCopyToClipboard, *acSiteScanner, *acCreateProject, *acSelectAll, *acExpandAll, *acCollapseAll,
        *acExportCSV, *acExportTXT, *acExportExcel, *acExportWord, *acExportClipboard;

private:
    QString text(const char *AKey, const char *AEnglish) const;
    void createActions();
    void buildLayout();
    void selectList(int ARow);
    // Runs AChange on the shown list under the lock, saves, shows the list
    // again; a failure is shown. False when it failed.
    bool changeList(const std::function<void(TKeywordsTemplateItem *AList)> &AChange);
    QList<TKeywordItem *> selectedKeywords() const;
    QModelIndex currentSource() const;
    bool renameKeyword(TKeywordItem *AItem, const QString &AText);
    void importKeywords(const std::function<bool(QStringList &ALines)> &ASource);
    void showContextMenu(const QPoint &APos);
    void exportTo(int AKind);

    void newList();
    void deleteList();
    void renameList();
    void loadFile();
    void loadFromURL();
    void keywordProperties();
    void deleteKeywords();

    TFormLang *m_lang;
    TKeywordTreeModel *m_model;
    TKeywordSortProxy *m_proxy;
    QListWidget *cbActiveList;
    QComboBox *cbEngines;
    QSpinBox *seMaxMatches;
    QTreeView *vtKeywords;
    QToolBar *tbKeywordAnalyzer, *tbKeywordTools, *tbKeywordSet;
    QString FListName;
    bool FLoading = false;
    bool FKeywordDirUpdating = false;
};

extern TfrmKeywordManager *frmKeywordManager;
