#pragma once
// Fetching a file of the user's website and putting it back, with a small
// window that shows the transfer and lets the user cancel it: over FTP or SFTP
// with the project's upload access, or (fetching only) over HTTP.
//
// The routines block the caller until the transfer ends; the window keeps the
// event loop running meanwhile and the calling window is disabled so that it
// takes no further input. Hidden (and every transfer of an unattended run)
// shows no window and cannot be cancelled. An SFTP server whose host key is
// not known yet is put to the user; in an unattended run it fails.
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TZTProject;
struct TSSHHostKey;

// Asks the user whether to trust an SFTP server's host key that is not
// recorded yet (always No in an unattended run).
bool AskUnknownHostKey(QWidget *AParent, const TSSHHostKey &AKey);

// Arrows running between the site and this computer, for as long as it is active.
class TTransferAnimation : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FrameCount = 20;

    explicit TTransferAnimation(QWidget *parent = nullptr);

    bool Upload() const { return FUpload; }
    void SetUpload(bool AUpload);
    bool Active() const;
    void Play();
    void Stop(); // shows the last frame
    int Frame() const { return FFrame; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *FTimer;
    int FFrame = FrameCount - 1;
    bool FUpload = false;
};

class TfrmInternetDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInternetDlg(bool AUpload, QWidget *parent = nullptr);

    // Caption texts of a download and an upload.
    static QString IDS_1();
    static QString IDS_2();

    bool Upload() const { return FUpload; }
    // Cancel was pressed.
    bool Aborted() const { return FAbort; }

    // The progress handler of a transfer: lets the event loop run and, while
    // the window is shown, moves the bar and asks to stop after Cancel.
    void TransferProgress(qint64 ACurrent, qint64 ATotal, bool &AClose);
    // Progress 0; unless Hidden the window is shown centred on AOwner's window.
    void StartTransfer(QWidget *AOwner, bool Hidden);
    // The bar runs without a known end (for transfers that tell no size).
    void SetProgressUnknown();

    QLabel *lblMainInstruction;
    TTransferAnimation *Animate1;
    QProgressBar *ProgressBar1;
    QPushButton *btnCancel;

public slots:
    void reject() override; // Cancel and Escape: ask the transfer to stop

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CentreOn(QWidget *AOwner);

    bool FUpload;
    bool FAbort = false;

};

// FTP or SFTP download of RemoteFile from the project's server into LocalFile.
// Form is the calling window (may be null). ErrorText is empty on success.
bool DownloadProjectFile(QWidget *Form, TZTProject *Project, const QString &RemoteFile,
                         const QString &LocalFile, QString &ErrorText, bool Hidden);
// FTP or SFTP upload of LocalFile as RemoteFile on the project's server.
bool UploadProjectFile(QWidget *Form, TZTProject *Project, const QString &RemoteFile,
                       const QString &LocalFile, QString &ErrorText, bool Hidden);
// HTTP download of URL into LocalFile, the bytes kept as the server sent
// them. Project is not used. A shown window gives up after three minutes
// with "Timeout".
inline constexpr int VisibleDownloadTimeoutSec = 180;
bool DownloadURLToFile(QWidget *Form, TZTProject *Project, const QString &URL,
                       const QString &LocalFile, QString &ErrorText, bool Hidden);
