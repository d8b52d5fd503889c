#pragma once
// The "Meta Tag Generator" view: descriptive meta tags as fields, the
// generated block of meta elements, ".mtg" meta-tag projects, imports from a
// file, the current project, an HTML page or an address, and the insertion of
// the block into the head of chosen pages or of every page of chosen folders,
// with a log of the outcome.
#include "core/ztBaseForm.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QToolBar;
class QTreeView;
class TFormLang;
class TMetaProj;

class TfrmMetaTagGenerator : public TZTCustomForm
{
    Q_OBJECT
public:
    static constexpr int kGroup = 6;
    static constexpr int kView = 9;

    // Answers tests give instead of the user: the address to import (empty:
    // cancelled) and the insert log. Questions and file pickers are the
    // program's shared prompts.
    struct TPrompts
    {
        std::function<QString()> URL;
        std::function<void(const QString &)> InsertLog;
    };
    static TPrompts Prompts;

    explicit TfrmMetaTagGenerator(QWidget *parent = nullptr);
    ~TfrmMetaTagGenerator() override;

    void CloseProject() override;
    bool Attach(int AView) override;

    TMetaProj *MetaProject() const { return FProject.get(); }
    bool FileChanged() const { return FFileChanged; }

    void NewProject();
    void Load();
    // 0 from a file, 1 from the current project, 2 from an HTML page, 3 from an address.
    void Import(int AType);
    bool SaveMetaToFile();
    void CopyMetaToClip();
    void CopyHTMLToClip();
    void Generate();
    void AddFiles(const QStringList &AFiles);
    void AddFolder(const QString &AFolder);
    // Inserts the project into every listed file and folder; returns the log.
    QStringList InsertIntoFiles(TMetaProj *AProject);
    void InsertFromFile();
    void EditHTML();
    void UpdateCommandStates();

    QTabWidget *Pages() const { return pcMain; }
    QStandardItemModel *GenerateModel() const { return FGenerateModel; }
    QStandardItemModel *InsertModel() const { return FInsertModel; }
    QAction *Action(const QString &AName) const;
    QString Results() const;

private:
    bool AskSaveChanges();
    void SetFieldTag(const QString &AControl, const QString &AValue);
    void ProjectToFields();
    void ShowTagCount();
    void rebuildGenerateList();
    void applyExpiry();
    void buildWidgets();
    int FindInsertItem(const QString &APath) const;
    void insertInto(TMetaProj *AProject, const QString &AFile, QStringList &ALog);
    void ShowInsertLog(const QString &AText);
    // The text of an HTML page the user picks; false when cancelled or
    // unreadable (AError then says why).
    bool chooseHTMLPage(QString &AText, QString &AError);
    QMessageBox::StandardButton ask(const QString &AText, QMessageBox::StandardButtons AButtons);
    void warn(const QString &AText);
    QString Tr(const char *AKey, const char *AFallback) const;

    std::unique_ptr<TMetaProj> FProject;
    bool FFileChanged = false;
    bool FLoading = false;

    QTabWidget *pcMain = nullptr;
    QToolBar *tbMain = nullptr;
    QToolBar *tbInsert = nullptr;
    QLineEdit *edAuthor = nullptr;
    QLineEdit *edPublisher = nullptr;
    QLineEdit *edCopyright = nullptr;
    QComboBox *edTopic = nullptr;
    QPlainTextEdit *edKeywords = nullptr;
    QPlainTextEdit *edDescription = nullptr;
    QComboBox *cbPageType = nullptr;
    QComboBox *cbAudience = nullptr;
    QComboBox *cbIndexing = nullptr;
    QComboBox *cbLanguage = nullptr;
    QRadioButton *rbNever = nullptr;
    QRadioButton *rbImmediately = nullptr;
    QRadioButton *rbDate = nullptr;
    QDateEdit *edDate = nullptr;
    QTreeView *lvGenerate = nullptr;
    QStandardItemModel *FGenerateModel = nullptr;
    QPlainTextEdit *memResults = nullptr;
    QTreeView *lvInsert = nullptr;
    QStandardItemModel *FInsertModel = nullptr;
    std::unique_ptr<TFormLang> FLang;
};

extern TfrmMetaTagGenerator *frmMetaTagGenerator;
