#pragma once
// The pages of a project's settings that the properties dialog and the
// new-project wizard share: website data, keywords, submission data, upload
// access with its connection test, advanced settings with the project's
// templates, and competitors. TProjectPages makes the six page widgets,
// fills them from a project, writes them back and runs their buttons; the
// window places the pages and adds what is its own.
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TfraWebsitePage;
class TfraKeywordsPage;
class TfraSubmissionPage;
class TfraAccessPage;
class TfraAdvancedPage;
class TfraCompetitorsPage;
}
class QPlainTextEdit;
class TBaseTemplatesStorage;
class TFormLang;
class TZTProject;

// "New Template..." of a template box: a new template of the store made in
// the template editor under the store's lock, then listed in ABox (with an
// empty first entry) and selected. False when cancelled or the store is in
// use (the user is told).
bool NewTemplateIntoBox(TBaseTemplatesStorage *AStore, class QComboBox *ABox, QWidget *AParent);

#define VX_PROJECT_PAGE(Name)                                                                      \
    class Name : public QWidget                                                                    \
    {                                                                                              \
        Q_OBJECT                                                                                   \
    public:                                                                                        \
        explicit Name(QWidget *parent = nullptr);                                                  \
        ~Name() override;                                                                          \
        const std::unique_ptr<Ui::Name> ui;                                                        \
    };
VX_PROJECT_PAGE(TfraWebsitePage)
VX_PROJECT_PAGE(TfraKeywordsPage)
VX_PROJECT_PAGE(TfraSubmissionPage)
VX_PROJECT_PAGE(TfraAccessPage)
VX_PROJECT_PAGE(TfraAdvancedPage)
VX_PROJECT_PAGE(TfraCompetitorsPage)
#undef VX_PROJECT_PAGE

class TProjectPages : public QObject
{
    Q_OBJECT
public:
    enum TPage { pgWebsite, pgKeywords, pgSubmission, pgAccess, pgAdvanced, pgCompetitors, PageCount };
    // The kinds of template a page can be loaded from and saved as.
    enum TTemplateKind { tkWebsite, tkKeywords, tkSubmission, tkAccess };
    // Most keyword lines and competitor lines a project keeps.
    static constexpr int MaxKeywordLines = 500;
    static constexpr int MaxCompetitorLines = 10;

    // AWizard: the new-project wizard's variant (no address on the website
    // page, no job groups, the location handler runs while filling).
    TProjectPages(bool AWizard, QWidget *AOwner);
    ~TProjectPages() override;

    TfraWebsitePage *const Website;
    TfraKeywordsPage *const Keywords;
    TfraSubmissionPage *const Submission;
    TfraAccessPage *const Access;
    TfraAdvancedPage *const Advanced;
    TfraCompetitorsPage *const Competitors;
    QWidget *Page(int APage) const;
    int PageOf(const QWidget *AControl) const;

    // A text of the pages' key table.
    QString Tr(const QString &AKey, const QString &AFallback) const;

    // The site's address as the window has it (the website page's box unless
    // the window says otherwise).
    std::function<QString()> CurrentURL;

    void LoadFromProject(const TZTProject &AProject);
    // Every page's values into the project (the connection state included).
    void SaveToProject(TZTProject &AProject) const;

    int LocationVerified() const { return FLocationVerified; }
    void SetLocationVerified(int AState);
    // Runs with every change of the connection state.
    std::function<void(int AState)> OnLocationVerified;
    // Starts the test of the page's access data on a worker thread; the
    // page shows it as busy with Cancel meanwhile. The outcome is told to
    // the user and kept as the connection state (1 verified, 2 wrong); a
    // cancelled test leaves the state as it was.
    void TestConnection();
    bool ConnectionTestRunning() const { return bool(FTest); }
    void CancelConnectionTest();

    QStringList KeywordLines() const;
    QStringList CompetitorLines() const;

    // Buttons.
    void AddKeywords();
    // Replaces (AAppend false) or extends the lines with the collection's pick.
    void LoadFromCollection(bool AAppend);
    void LoadKeywordFile();
    void OpenURL();
    void ValidateURLField();
    void PickLocalFile();
    void BrowseLocalFolder();
    void EditSkipURL();
    void EditSessionIDs();
    // "New Template..." of the advanced page's box of that store.
    void NewProjectTemplate(TBaseTemplatesStorage *AStore);
    // The page's values from a template picked by the user (AWithURL: the
    // website template's address too); AOverwriteText is asked first when
    // the page holds values.
    void LoadTemplate(TTemplateKind AKind, bool AWithURL, const QString &AOverwriteText);
    // The page's values saved as a template (a new one or one replaced);
    // ANotFilledText is asked first when a box is empty (the comments box
    // does not count when ASkipComments).
    void SaveTemplate(TTemplateKind AKind, const QString &ANotFilledText, bool ASkipComments);

    // The text boxes, selection boxes and editors placed directly on a page
    // (not those in its group boxes).
    QList<QWidget *> PageControls(int APage) const;
    // The first required box (title, address, language, description,
    // country) that is empty; nullptr when all are filled.
    QWidget *FirstEmptyRequired() const;
    // Competitor lines: empty ones removed, each checked (AOnline: asking
    // the site) and replaced by its completed address. A line the user does
    // not keep is removed (ARemoveDeclined) or ends the check with false.
    bool CheckCompetitors(bool AOnline, bool ARemoveDeclined);

    // The location type's change as the user makes it (port 21 or 22, state 0).
    void LocationTypeChanged();

private:
    void Connect();
    void FillLookups();
    void UpdateLocationGroups();
    void AccessChanged();
    void NoAccessChanged();
    void KeywordsChanged();
    void CompetitorsChanged();
    void CompetitorModeChanged();
    void ShowLocationState();
    void SetKeywordLines(const QStringList &ALines);
    static void KeepLines(QPlainTextEdit *AEdit, int AMax);

    struct TConnectionTest;
    void ConnectionTestEnded();
    void ShowConnectionTestBusy(bool ABusy);

    std::shared_ptr<TConnectionTest> FTest;
    int FAccessEdits = 0; // changes of the access data, to spot one during a test
    bool FWizard;
    bool FLoading = false;
    int FLocationVerified = 0;
    QList<TFormLang *> FLangs;
};
