#pragma once
// The modal "Advanced HTML Editor": one site file in a source editor with the
// tool lists a repair needs (headings, links, images, checker findings, broken
// links, a preview) and a page of its meta fields. Saving writes the file in
// its own encoding and puts it back on the site (copy or upload).
#include "core/ztToolRequests.h"
#include "pagetools/ztHTMLEditorTools.h"

#include <QByteArray>
#include <QDialog>
#include <QMessageBox>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QSplitter;
class QStandardItemModel;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QTreeView;
class QsciPrinter;
class QsciScintilla;
class TFormLang;
class TWebBrowser2;
class TsviValueItem;

class TfrmHTMLEditor : public QDialog
{
    Q_OBJECT
public:
    // Opens the editor modally on the request (the provider behind the
    // program's ShowHTMLEditor); true when a save with its write-back
    // succeeded while it was open.
    static bool Execute(const THTMLEditorRequest &ARequest);

    explicit TfrmHTMLEditor(QWidget *parent = nullptr);
    ~TfrmHTMLEditor() override;

    void SetRequest(const THTMLEditorRequest &ARequest);
    void InitializeFile(const QString &AFileName);
    void SetMode(int AFixAction);
    bool SaveFile();
    bool SaveFileAs();
    bool IntSaveFile(const QString &AFileName);
    bool CanCloseFile();
    void RefreshTool();
    void UpdateTool();
    void UpdateActions();
    void LocateProblem();
    // Find and replace on the source; false (and the message) when not found.
    bool FindText(const QString &AText, bool ACase, bool AWord, bool AForward);
    int ReplaceAll(const QString &AText, const QString &AWith, bool ACase, bool AWord);

    bool Modified() const { return FModified; }
    bool Updated() const { return FUpdated; }
    bool IsUTF8() const { return FIsUTF8; }
    TEditorTool ToolMode() const { return FToolMode; }
    QString LocalFile() const { return FLocalFile; }
    QsciScintilla *Editor() const { return SynEdit1; }
    QTabWidget *Pages() const { return pcMain; }
    QTabWidget *ToolPages() const { return pcTools; }
    // The model of the list the current tool fills (null for none).
    QStandardItemModel *ToolModel() const;
    QTreeView *ToolList() const;
    QAction *Action(const QString &AName) const;
    // Switches between the "HTML" (0) and "Metatags" (1) pages.
    void SwitchToPage(int AIndex);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void buildActions();
    void buildWidgets();
    QTreeView *makeList(QStandardItemModel *&AModel, const QStringList &AHeaders);
    void fillList(QStandardItemModel *AModel, const QList<TToolRow> &ARows);
    void SelectHighlighter(const QString &AFileName);
    void BufferToDisk(const QString &AFileName);
    bool WriteBack(const QString &AFileName);
    void LoadMetaFields();
    void ApplyMetaFields();
    void SwitchPage(int AFrom, int ATo);
    void ListBrokenLinks();
    void ValidateSource();
    void ExtractTags();
    void PlaceCaret(QTreeView *AList, QStandardItemModel *AModel, int ASelectLine, int ASelectCol);
    void GotoLineCol(int ALine, int ACol);
    void MarkToolLines();
    void PreviewInBrowser();
    void setModified(bool AValue);
    void updateStatus();
    void toolSwitched(QAction *AAction, TEditorTool ATool);
    void setReadOnly();
    void warn(const QString &AText);
    QString Tr(const char *AKey, const char *AFallback) const;
    void print(bool APreview);
    QsciPrinter *printer();
    void openFile();
    void externalEditor();
    void previewExternally();
    void findDialog(bool AReplace);

    // The file and where it belongs.
    QString FLocalFile;
    QString FRemoteFile;
    TsviValueItem *FItem = nullptr;
    bool FIsRemote = false;
    int FFixAction = 0;
    int FCol = 0, FLine = 0;
    QString FExtraData;
    QString FBaseURL;
    bool FIsUTF8 = false;
    QString FSource;
    int FSourceIndex = 0;
    bool FModified = false;
    bool FUpdated = false;
    bool FLoading = false;
    bool FSaving = false;
    bool FShown = false;
    TEditorTool FToolMode = etNone;
    QString FFindText, FReplaceText;
    bool FFindCase = false, FFindWord = false, FFindForward = true;

    QTabWidget *pcMain = nullptr;
    QsciScintilla *SynEdit1 = nullptr;
    QLineEdit *edTitle = nullptr;
    QLineEdit *edKeywords = nullptr;
    QPlainTextEdit *edDescription = nullptr;
    QComboBox *cbRobots = nullptr;
    QSpinBox *seDelay = nullptr;
    QLineEdit *edURL = nullptr;
    QTabWidget *pcTools = nullptr;
    QSplitter *spMain = nullptr;
    QSplitter *spSide = nullptr;
    QWidget *pnlDetails = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblDetails = nullptr;
    QLabel *lblCopyErrors = nullptr;
    QStandardItemModel *FHeadings = nullptr;
    QStandardItemModel *FLinks = nullptr;
    QStandardItemModel *FImages = nullptr;
    QStandardItemModel *FValidator = nullptr;
    QTreeView *lvHeadings = nullptr;
    QTreeView *lvLinks = nullptr;
    QTreeView *lvImages = nullptr;
    QTreeView *lvValidator = nullptr;
    TWebBrowser2 *wbPreview = nullptr;
    QToolBar *tbFull = nullptr;
    QToolBar *tbShort = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *FCaretPanel = nullptr;
    std::unique_ptr<TFormLang> FLang;
    std::unique_ptr<QsciPrinter> FPrinter;
    QString FCaption;
};
