#pragma once
// What the robots.txt editor view and its modal twin share: a robots.txt
// document shown as a tree of elements and as source text, kept in step, with
// the file, element and edit actions. The twin (remote) also writes each save
// back to the site: a copy into the local site folder or an upload.
#include "web/ztRobotsFile.h"

#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QSplitter;
class QToolBar;
class QTreeView;
class QsciScintilla;
class TFormLang;
class TRobotsTreeModel;

class TRobotsEditorFrame : public QWidget
{
    Q_OBJECT
public:
    // ARemoteWindow: the twin's rules (site access needed for edits, read-only
    // source when the project has no file access, column widths).
    explicit TRobotsEditorFrame(bool ARemoteWindow, QWidget *AParent = nullptr);
    ~TRobotsEditorFrame() override;

    // Loads the file into the source and the tree; a load error is shown and
    // the old text stays.
    void InitializeFile(const QString &AFileName);
    // The remote flag and the file's name on the site.
    void SetRemote(bool AIsRemote, const QString &ARemoteName);
    // Asks to save unsaved changes: false when the user cancels or the save
    // fails (the changes are kept).
    bool CanCloseFile();
    // Empties the tree, the document and the source.
    void Clear();
    void UpdateActions();

    void NewFile();
    void OpenFile();
    // True when the text was written (and sent to the site when remote).
    bool SaveFile();
    bool SaveAs();
    void NewElement();
    void EditElement();
    void DeleteElement();
    void Refresh();
    void ImportFromFile();
    void ExportToFile();

    // Tree to text and text to tree, each only when its side changed since
    // the two were last in step, or AForce. A new reading of the text keeps
    // the selection on the element it was on, where the text still has it.
    void TreeToText(bool AForce = false);
    void TextToTree(bool AForce = false);

    const TZTRobotsFile &Document() const { return FDocument; }
    TRobotsTreeModel *TreeModel() const { return m_model; }
    QString LocalFile() const { return FLocalFile; }
    bool Modified() const { return FModified; }
    void SetModified(bool AValue);
    bool Updated() const { return FUpdated; }
    bool IsRemote() const { return FIsRemote; }
    TFormLang *Lang() const { return m_lang.get(); }
    // The source text's lines.
    QStringList SourceLines() const;

    QToolBar *tbRobots;
    QSplitter *splRobots;
    QTreeView *vstRobots;
    QsciScintilla *memSource;
    QAction *acNewFile, *acOpenFile, *acSaveUpload, *acSaveAs, *acNewElement, *acEditElement, *acDeleteElement,
        *acRefresh, *acImportFromFile, *acExportToFile, *acCut, *acCopy, *acPaste, *acDelete, *acSelectAll, *acUndo,
        *acRedo;

signals:
    // After every synchronisation and tree rebuild: the owners show the counts.
    void Synchronised();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void createActions();
    void buildWidgets();
    void applyTexts();
    void focusChanged(QWidget *AOld, QWidget *ANow);
    void setSourceText(const QString &AText, bool AUndoable);
    void rebuildTree(const TZTRobotsElement *ASelect = nullptr);
    void syncFromFocus();
    bool intSaveFile(const QString &AFileName);
    bool writeToSite();
    bool siteEditable() const;
    void fitColumns();
    QString tr_(const char *AKey, const char *AEnglish) const;

    std::unique_ptr<TFormLang> m_lang;
    TZTRobotsFile FDocument;
    TRobotsTreeModel *m_model;
    const bool m_remoteWindow;
    QString FLocalFile;
    QString FRemoteName;
    QString FLineBreak = QStringLiteral("\n");
    QString FLastSaveName = QStringLiteral("robots.txt");
    bool FIsRemote = false;
    bool FModified = false;
    bool FLoading = false;
    bool FUpdated = false;
    // The tree was edited since the text was last made from it or parsed.
    bool FTreeChanged = false;
    // The source was edited since the tree was last read from it or made it.
    bool FTextChanged = false;
};
