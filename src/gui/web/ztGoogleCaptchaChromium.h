#pragma once
// The window in which the user solves a search engine's captcha: it shows the
// captcha page in a frame of its own (sharing the frames' cookies) and closes by
// itself once the page has turned into a result page.
#include <QDialog>
#include <QStringList>
#include <exception>

class QPushButton;
class QTimer;
class TfrmBrowserChromium;

class TfrmGoogleCaptchaChromium : public QDialog
{
    Q_OBJECT
public:
    static constexpr int CheckIntervalMs = 2000;
    static constexpr int LoadDelayMs = 500;
    static const char *const UnsolvedMessage;

    // True when solved, false when the user cancelled. In an unattended run
    // nobody may be there: after the browser time limit it raises UnsolvedMessage.
    static bool Execute(const QString &AUrl, const QStringList &AContainsAnyOf);

    TfrmGoogleCaptchaChromium(QWidget *AOwner, const QStringList &AContainsAnyOf, const QString &AUrl);

protected:
    bool event(QEvent *e) override;

private:
    void LoadCaptcha();
    void CheckCaptcha();
    void PlaceOnScreen();

    TfrmBrowserChromium *frmBrowserChromium;
    QPushButton *btnCancel;
    QTimer *tmrCheckCaptcha;
    QString FUrl;
    QStringList FContainsAnyOf;
    bool FTimedOut = false;
    bool FLoadPending = false; // a load of the captcha is due or under way
    std::exception_ptr FError;
};
