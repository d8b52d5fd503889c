#pragma once
// The optimisation item dialog: an item's analysis data and recommendation
// with four ways on: open the fix tool of its code, set it optimized,
// exclude it from the optimisation, or close.
#include "analysis/ztFixActions.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmNoFixEditor;
}
class QCheckBox;
class QCommandLinkButton;
class TFormLang;
class TsviValueItem;
class TZTProject;

// The fix tools the program has, from the table of calls across features.
TFixTools RegisteredFixTools();

class TfrmNoFixEditor : public QDialog, public TFixActionHost
{
    Q_OBJECT
public:
    // The endings besides Accepted (Set Optimized) and Rejected (Close).
    static constexpr int ResultIgnore = 2; // Exclude

    TfrmNoFixEditor(TZTProject *AProject, QWidget *AParent = nullptr);
    ~TfrmNoFixEditor() override;

    // Shows the item: caption, texts, status picture and which buttons apply.
    void SetItem(TsviValueItem *AItem);
    TsviValueItem *Item() const { return FItem; }

    // The fix dispatcher behind btFix.
    void btFixClick();

    QCommandLinkButton *FixButton() const;
    QCheckBox *ViewModeBox() const;

    // TFixActionHost
    bool DownloadURL(const QString &URL, const QString &LocalFile, bool Quiet, QString &Error) override;
    bool DownloadProjectFile(const QString &RemoteFile, const QString &LocalFile, bool Quiet,
                             QString &Error) override;
    bool OpenURL(const QString &URL) override;
    void EndDialog() override;

private:
    void showStatusImage();
    void showResult(const TFixResult &AResult);

    std::unique_ptr<Ui::TfrmNoFixEditor> ui;
    TFormLang *m_lang;
    TZTProject *FProject;
    TsviValueItem *FItem = nullptr;
};

// Shows the dialog for the item of the current project. "Set the status as
// Optimized" and "Exclude this item from Optimization" set the item's status
// and keep the project's excluded-items list in step; they give true. Close,
// or a fix that handed over to another view, gives false.
bool ShowNoFixEditor(TsviValueItem *AItem, QWidget *AParent = nullptr);
