#pragma once
// The modal robots.txt editor of the optimisation view's robots fix: a local
// copy of the site's robots.txt, written back to the site on every save.
#include <QDialog>

class QLabel;
class QStatusBar;
class TRobotsEditorFrame;
class TsviValueItem;

class TfrmRobotsEditorModal : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRobotsEditorModal(QWidget *AParent = nullptr);
    ~TfrmRobotsEditorModal() override;

    // Edits AFileName (the local copy of the site's robots.txt, ARemoteName
    // on the site) in the modal editor; true when a save succeeded while it
    // was open. The tool table's ShowRobotsEditor.
    static bool ShowRobotsEditor(const QString &AFileName, const QString &ARemoteName, TsviValueItem *AItem,
                                 bool AIsRemote);

    TRobotsEditorFrame *Editor() const { return m_editor; }
    QLabel *StatusPanel() const { return m_status; }

    // Close and Escape ask about unsaved changes first.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void showStatus();

    TRobotsEditorFrame *m_editor;
    QStatusBar *m_statusBar;
    QLabel *m_status;
};

