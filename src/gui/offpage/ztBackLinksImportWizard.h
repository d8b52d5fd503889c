#pragma once
// The two import wizards of the backlinks list: a text or CSV file whose
// fields the user assigns to the list's columns, and the links file of the
// search provider's webmaster console.
#include "core/ztWizardTemplate.h"
#include "offpage/ztBackLinksImport.h"

#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QTreeView;
class TLinkCheckManager;
namespace Ui {
class TfrmImportWizardPages;
class TfrmGoogleWebToolsImportPages;
} // namespace Ui

class TfrmImportWizard : public TfrmWizardTemplate
{
    Q_OBJECT
public:
    explicit TfrmImportWizard(TLinkCheckManager *AManager, QWidget *parent = nullptr);
    ~TfrmImportWizard() override;

    TBacklinkImport &Import() { return *m_import; }
    // Reads the source file's lines and refills both field lists.
    void SetFile(const QString &AFileName, bool ACSV);
    void AssignField(int ARow, int AField);
    void ClearAssignments();
    QList<int> Mapping() const;
    void UpdateState();

    // The file chosen in "Browse..." and the big-file question (tests answer them).
    static std::function<QString(QWidget *, bool &ACSV, const QString &ACurrent)> AskFile;
    static std::function<bool(QWidget *, const QString &AText)> AskLoad;

    QComboBox *cbFormat = nullptr;
    QLineEdit *edFile = nullptr, *edDelimiter = nullptr, *edQualifier = nullptr;
    QCheckBox *cbFieldNames = nullptr;
    QTreeView *lvSource = nullptr, *lvCorrespond = nullptr;
    QStandardItemModel *m_source = nullptr, *m_correspond = nullptr;
    QLabel *lbHint0 = nullptr, *lbHint1 = nullptr, *lbResult = nullptr, *lbCount = nullptr;

protected:
    int GoForward() override;
    int GoBack() override;

private:
    void rebuildSource(bool AKeepAssignments);
    QChar delimiter() const;
    QChar qualifier() const;
    bool csv() const;
    void finishImport(int ATaken, const QString &AFailure);

    std::unique_ptr<Ui::TfrmImportWizardPages> m_ui;
    TLinkCheckManager *m_manager;
    std::unique_ptr<TBacklinkImport> m_import;
    QStringList m_lines;
};

// Runs the file import wizard; true when it ended with Finish and took at
// least one backlink, which then joins the manager's list.
bool ImportBacklinks(TLinkCheckManager *AManager, QWidget *AParent = nullptr);

class TfrmGoogleWebToolsImport : public TfrmWizardTemplate
{
    Q_OBJECT
public:
    explicit TfrmGoogleWebToolsImport(QWidget *parent = nullptr);
    ~TfrmGoogleWebToolsImport() override;
    // The console's addresses (settings "WebmasterSignInURL" and
    // "WebmasterConsoleURL" of the view's section).
    static QString SignInURL();
    static QString ConsoleURL();
    // Reads the chosen file into the editor; false with a message on failure.
    bool ReadFile();

    static std::function<QString(QWidget *)> AskFile;

    QLabel *lblFile = nullptr;
    QPlainTextEdit *meFile = nullptr;
    QCheckBox *cbAnalyze = nullptr;

protected:
    int GoForward() override;

private:
    std::unique_ptr<Ui::TfrmGoogleWebToolsImportPages> m_ui;
};

// Runs the console wizard; on Finish the editor's lines and the check box.
bool ImportWebmasterToolsLinks(QStringList &ALines, bool &AAnalyse, QWidget *AParent = nullptr);
