/*
 * Shows a captcha page in a modal dialog for the user to solve and polls its HTML until one of the
 * given marker texts appears. Activating the window schedules the load, the load starts a timer,
 * and each check either accepts the dialog or starts the timer again. Errors and the time limit of
 * an unattended run are stored in fields while the dialog runs, and Execute raises them once its
 * event loop has ended.
 */
#include "web/ztGoogleCaptchaChromium.h"

#include "core/ztGlobals.h"
#include "core/ztUtils.h"
#include "platform/Errors.h"
#include "web/ztBrowserChromium.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

const char *const TfrmGoogleCaptchaChromium::UnsolvedMessage = "Captcha not solved in time!";

TfrmGoogleCaptchaChromium::TfrmGoogleCaptchaChromium(QWidget *AOwner, const QStringList &AContainsAnyOf,
                                                     const QString &AUrl)
    : QDialog(AOwner), FUrl(AUrl), FContainsAnyOf(AContainsAnyOf)
{
    setObjectName(QStringLiteral("frmGoogleCaptchaChromium"));
    setWindowTitle(QStringLiteral("Google Captcha"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    frmBrowserChromium = new TfrmBrowserChromium(this);
    frmBrowserChromium->setObjectName(QStringLiteral("frmBrowserChromium"));

    auto *pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Keeps Enter from pressing Cancel, which QDialog would otherwise allow.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->addStretch();
    bottom->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frmBrowserChromium, 1);
    layout->addWidget(pnlBottom);

    tmrCheckCaptcha = new QTimer(this);
    tmrCheckCaptcha->setObjectName(QStringLiteral("tmrCheckCaptcha"));
    tmrCheckCaptcha->setInterval(CheckIntervalMs);
    // Reading the HTML runs the event loop; a repeating timer could start a second check inside
    // the first.
    tmrCheckCaptcha->setSingleShot(true);
    connect(tmrCheckCaptcha, &QTimer::timeout, this, &TfrmGoogleCaptchaChromium::CheckCaptcha);

    resize(554, 672);
}

bool TfrmGoogleCaptchaChromium::Execute(const QString &AUrl, const QStringList &AContainsAnyOf)
{
    TfrmGoogleCaptchaChromium window(nullptr, AContainsAnyOf, AUrl);
    window.PlaceOnScreen();
    if (ScheduledMode) {
        // With the window as context, the call is dropped when the window is gone before the time
        // is up.
        QTimer::singleShot(TfrmBrowserChromium::BrowserTimeoutMs(), &window, [&window] {
            window.FTimedOut = true;
            window.reject();
        });
    }
    const int result = window.exec();
    // A stored error comes before the time limit; false is left for a dialog the user closed.
    if (window.FError)
        std::rethrow_exception(window.FError);
    if (window.FTimedOut)
        throw vx::Error(QString::fromLatin1(UnsolvedMessage));
    return result == QDialog::Accepted;
}

void TfrmGoogleCaptchaChromium::PlaceOnScreen()
{
    // Centred on the main window, unless that lies off-screen (as in an
    // unattended run): the user must see the captcha.
    QWidget *main = QApplication::activeWindow();
    QRect area;
    if (main && main != this && main->screen() &&
        main->screen()->availableGeometry().intersects(main->frameGeometry()))
        area = main->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // On an area of 1920 x 1080 at the origin, the centres (959, 539) and (276, 335) of area and
    // dialog put the window at (683, 204).
    if (area.isValid())
        move(area.center() - rect().center());
}

bool TfrmGoogleCaptchaChromium::event(QEvent *e)
{
    // An activation loads the captcha when the frame does not show it (the
    // first one, or after the page moved on); a captcha the user is solving
    // stays as it is when they come back from another window.
    if (e->type() == QEvent::WindowActivate && !FLoadPending
        && !frmBrowserChromium->ShowsPageOf(FUrl)) {
        // Further activations queue no second load until the first check clears this.
        FLoadPending = true;
        // The window lives on Execute's stack and may be closed before the delay ends, hence the
        // guarded pointer.
        RunDelayed([self = QPointer<TfrmGoogleCaptchaChromium>(this)] {
            if (self)
                self->LoadCaptcha();
        }, LoadDelayMs);
    }
    return QDialog::event(e);
}

void TfrmGoogleCaptchaChromium::LoadCaptcha()
{
    // Returns at once, so the timer interval also covers the time the page needs to load.
    frmBrowserChromium->Navigate(FUrl);
    tmrCheckCaptcha->start();
}

void TfrmGoogleCaptchaChromium::CheckCaptcha()
{
    tmrCheckCaptcha->stop();
    FLoadPending = false; // the load has had its time to show
    // No exception may cross the dialog's event loop; Execute raises it.
    try {
        const QString html = frmBrowserChromium->GetDocumentSource();
        // The user may have closed the dialog while the HTML was being fetched; leaving here
        // without starting the timer ends the polling.
        if (!isVisible())
            return;
        for (const QString &marker : FContainsAnyOf) {
            if (html.contains(marker, Qt::CaseSensitive)) {
                accept();
                return;
            }
        }
        // No marker yet, or the browser gave no HTML in time: look again after the interval.
        tmrCheckCaptcha->start();
    } catch (...) {
        FError = std::current_exception();
        reject();
    }
}
