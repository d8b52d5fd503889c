#pragma once
// The keyword tools window: Suggest (search suggestions of a base keyword),
// Services (a keyword web service in a browser, with stored accounts and a
// sign-in), Competitors (the words of competitors' pages, counted) and
// Combinations (of three keyword lists). All four fill one result grid with
// check boxes; OK hands back the ticked keywords. One page per opening.
#include "ranking/ztKeywordAccounts.h"

#include <QDialog>
#include <QPair>
#include <QSortFilterProxyModel>

#include <functional>

namespace Ui {
class frmKeywordTools;
}
class QStandardItemModel;
class QWebEnginePage;
class TFormLang;
class TWebBrowser2;

// Keywords by locale text order, counts with the larger first.
class TKeywordResultSort : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &ALeft, const QModelIndex &ARight) const override;
};

class TfrmKeywordTools : public QDialog
{
    Q_OBJECT
public:
    enum TPage { pgSuggest, pgServices, pgCompetitors, pgCombinations };

    // The account file; the data folder's "google.bin" unless a test sets it.
    static QString AccountsFileName();

    explicit TfrmKeywordTools(QWidget *AParent);
    ~TfrmKeywordTools() override;
    Ui::frmKeywordTools *Form() const { return ui; }

    void SetPage(int APage);
    int Page() const { return FPage; }

    // The results (each with its count, 0 for none) replace the grid's rows.
    void SetResults(const QList<QPair<QString, int>> &AResults);
    // Adds results not yet there (letter case ignored).
    void AddResults(const QStringList &AWords);
    QStringList TickedKeywords() const;
    QStandardItemModel *ResultModel() const { return m_results; }
    QStringList Competitors() const { return FCompetitors; }
    void AddCompetitors(const QStringList &AURLs);
    TKeywordAccounts &Accounts() { return FAccounts; }
    TWebBrowser2 *Browser() const { return m_browser; }

    // The commands, public for the window's tests.
    void acGetKeywordsExecute();
    void acScanExecute();
    void acGenerateCombinationsExecute();
    void acAddURLExecute();
    // Signs in; false with the reason shown.
    bool acSignInExecute();
    // How filling the sign-in form ended.
    enum class TSignInFill { Filled, NoForm, Foreign };
    // Fills and submits the sign-in form of the page shown, in a script world
    // of its own (the page's own scripts see neither the values nor the
    // fill), and only when the page is of AOrigin at that moment. NoForm also
    // when the page does not answer within ATimeoutMs.
    static TSignInFill FillSignIn(QWebEnginePage *APage, const QString &AEmail, const QString &APassword,
                                  const QString &AOrigin, int ATimeoutMs);
    void acExtractKeywordsExecute();
    void acNewAccountExecute();
    void acEditAccountExecute();
    void acDeleteAccountExecute();
    void setChecks(int AHow); // 0 all, 1 none, 2 invert
    // A test fills the account dialog's answers here.
    static std::function<bool(QWidget *AParent, QString &AEmail, QString &APassword)> EditAccount;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QString text(const char *AKey, const char *AEnglish) const;
    void retick();
    void UpdateActions();
    void fillServices();
    void fillAccounts();
    bool saveAccounts();
    void baseKeywordEntered();
    void loadCompetitorFile();
    void addCompetitorLines(const QString &AText);
    void deleteCompetitors();
    void getTopURLs();
    void LoadSettings();
    void SaveSettings();
    void ensureBrowser();

    Ui::frmKeywordTools *ui;
    TFormLang *m_lang;
    QStandardItemModel *m_results;
    TKeywordResultSort *m_sort;
    QStandardItemModel *m_competitors;
    TWebBrowser2 *m_browser = nullptr;
    QStringList FCompetitors;
    TKeywordAccounts FAccounts;
    bool FAccountsChanged = false;
    int FPage = 0;
    bool FPageComplete = false;
};

// Opens the window on APage over AParent; on OK AKeywords holds the ticked
// results in grid order.
bool ShowKeywordTools(QWidget *AParent, QStringList &AKeywords, int APage);
