#pragma once
// The editor of one template of any kind: one page per kind, only the page
// of the template's kind shown. The template changes only on OK, after the
// name (unique in its store, ignoring letter case) and, for contact data,
// the e-mail address were checked. Locking and saving the store is the
// caller's work.
#include <QDialog>

#include <memory>

namespace Ui {
class TfrmTemplateEditor;
}
class QStandardItemModel;
class TBaseTemplateItem;
class TFormLang;

class TfrmTemplateEditor : public QDialog
{
    Q_OBJECT
public:
    TfrmTemplateEditor(TBaseTemplateItem *AItem, bool ANew, QWidget *parent = nullptr);
    ~TfrmTemplateEditor() override;

    Ui::TfrmTemplateEditor *Form() const { return ui.get(); }
    QStandardItemModel *KeywordModel() const { return FKeywords; }

    // Keyword page commands.
    void KeywordAdd();
    void KeywordReplace();
    void KeywordDelete();
    void KeywordClear();
    void KeywordsFromFile();
    void KeywordsFromClipboard();
    void KeywordsFromURL();
    void KeywordsFromProject();
    // Report page commands.
    void RestoreDefaultLogo();
    void SelectLogo();
    void SelectCSS();

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadFromItem();
    void SaveToItem();
    QWidget *VisiblePage() const;
    class QLineEdit *NameEdit() const;
    void UpdateButtons();
    void UpdateAccessGroups();
    void UpdateCSSControls();
    void KeywordSelected();
    // Appends each trimmed, non-empty text not yet listed (ignoring case).
    void AppendKeywords(const QStringList &AKeywords);
    QStringList KeywordTexts() const;
    int SelectedKeyword() const;
    void SelectKeyword(int ARow);
    bool LoadLogo(const QString &AFileName, QString &AError);

    std::unique_ptr<Ui::TfrmTemplateEditor> ui;
    TFormLang *FLang;
    TBaseTemplateItem *FItem;
    QStandardItemModel *FKeywords;
};

// Edits AItem; true on OK (the template then holds the dialog's values).
bool EditTemplate(TBaseTemplateItem *AItem, QWidget *AParent = nullptr);
// The same for a template the caller has just added (caption "New
// Template"); on False the caller removes it again.
bool NewTemplate(TBaseTemplateItem *AItem, QWidget *AParent = nullptr);
