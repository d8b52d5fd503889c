#pragma once
// Keywords from the clipboard: the text is cut at the chosen separators and
// the first words are previewed while the user picks them.
#include <QDialog>
#include <QStringList>

namespace Ui {
class frmClipImport;
}
class QLineEdit;
class QTimer;
class TFormLang;

class TfrmClipImport : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PreviewCount = 15;

    // Reads the clipboard and splits it at once; an empty clipboard is
    // reported here, and the dialog is then not to be shown.
    explicit TfrmClipImport(QWidget *AOwner);
    ~TfrmClipImport() override;
    bool HasText() const;

    // The words of the last split, in text order.
    QStringList KeysList;

    void UpdatePreview();
    QLineEdit *PreviewBox(int AIndex) const; // 0..14
    Ui::frmClipImport *Form() const { return ui; }

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void separatorChanged();

    Ui::frmClipImport *ui;
    TFormLang *m_lang;
    QTimer *m_timer;
};

// Shows the dialog over APopupParent; on OK AKeywords becomes its words.
bool RunClipImport(QWidget *APopupParent, QStringList &AKeywords);
// The same dialog; on OK AFifteen holds its fifteen preview fields (empty
// fields stay empty), as the project editors' keyword boxes take them.
bool RunClipImportPreview(QWidget *APopupParent, QStringList &AFifteen);
