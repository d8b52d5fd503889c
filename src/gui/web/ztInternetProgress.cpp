/*
 * Runs one blocking file transfer at a time under a small dialog and carries the user's Cancel
 * back to the transfer. A project transfer builds the window, a lock on the calling form and a set
 * of hooks, then hands them to TransferProjectFile: one hook shows the window, another feeds
 * TransferProgress. That handler processes waiting events, so a click can reach reject(), which
 * only sets FAbort; the handler then returns the flag through AClose. The HTTP download shows its
 * window before the request starts and offers the same flag through a cancel callback.
 */
#include "web/ztInternetProgress.h"

#include "core/AppInfo.h"
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "web/ztInternetTransfer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

// ------------------------------------------------------------- animation

TTransferAnimation::TTransferAnimation(QWidget *parent)
    : QWidget(parent), FTimer(new QTimer(this))
{
    // 20 frames of 60 ms make one crossing last 1.2 seconds.
    FTimer->setInterval(60);
    connect(FTimer, &QTimer::timeout, this, [this] {
        FFrame = (FFrame + 1) % FrameCount;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TTransferAnimation::SetUpload(bool AUpload)
{
    FUpload = AUpload;
    update();
}

bool TTransferAnimation::Active() const { return FTimer->isActive(); }

void TTransferAnimation::Play()
{
    // Each start begins at the sending side, wherever the last run stopped.
    FFrame = 0;
    FTimer->start();
    update();
}

void TTransferAnimation::Stop()
{
    FTimer->stop();
    // In the last frame the page has arrived: beside the computer for a download, beside the
    // server for an upload.
    FFrame = FrameCount - 1;
    update();
}

QSize TTransferAnimation::sizeHint() const { return {272, 60}; }

void TTransferAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const int h = height();
    // At the hinted height of 60 the boxes are 44 pixels; in a lower widget they shrink to keep 4
    // pixels free above and below.
    const int box = qMin(44, h - 8);
    const QRectF site(4, (h - box) / 2.0, box, box);                    // the web server
    const QRectF local(width() - box - 4, (h - box) / 2.0, box, box);   // this computer

    p.setPen(QPen(pal.color(QPalette::WindowText), 1.5));
    p.setBrush(pal.color(QPalette::Base));
    p.drawEllipse(site);
    p.drawLine(QPointF(site.left(), site.center().y()), QPointF(site.right(), site.center().y()));
    // The narrow ellipse, 40 percent of the box wide, turns the circle into a globe with a
    // meridian.
    p.drawEllipse(site.adjusted(box * 0.3, 0, -box * 0.3, 0));
    p.drawRect(local.adjusted(0, box * 0.1, 0, -box * 0.3));
    p.drawLine(QPointF(local.center().x(), local.bottom() - box * 0.3),
               QPointF(local.center().x(), local.bottom()));
    p.drawLine(QPointF(local.left() + box * 0.2, local.bottom()),
               QPointF(local.right() - box * 0.2, local.bottom()));

    // A page travelling from one side to the other, a step per frame.
    const qreal from = site.right() + 6, to = local.left() - 22;
    // Dividing by FrameCount - 1 makes the last frame land exactly on 1. At the hinted width of
    // 272, from is 54 and to is 202, so frame 0 draws the page at x 54 and frame 19 at x 202,
    // where its 16 pixels end 6 short of the computer. An upload runs the same path backwards.
    qreal t = qreal(FFrame) / (FrameCount - 1);
    if (FUpload)
        t = 1 - t;
    const QRectF page(from + (to - from) * t, h / 2.0 - 10, 16, 20);
    // A sheet of paper whose top right corner is cut off by 5 pixels.
    QPainterPath sheet;
    sheet.moveTo(page.topLeft());
    sheet.lineTo(page.right() - 5, page.top());
    sheet.lineTo(page.right(), page.top() + 5);
    sheet.lineTo(page.bottomRight());
    sheet.lineTo(page.bottomLeft());
    sheet.closeSubpath();
    p.setBrush(pal.color(QPalette::Highlight));
    p.drawPath(sheet);
}

// ---------------------------------------------------------------- window

TfrmInternetDlg::TfrmInternetDlg(bool AUpload, QWidget *parent)
    : QDialog(parent), FUpload(AUpload)
{
    setObjectName(QStringLiteral("frmInternetDlg"));
    // A dialog frame without buttons in its title: Cancel is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Internet file transfer"));

    lblMainInstruction =
        new QLabel(QStringLiteral("Please wait while the application transfering data..."), this);
    lblMainInstruction->setObjectName(QStringLiteral("lblMainInstruction"));
    QFont big = lblMainInstruction->font();
    big.setPointSizeF(big.pointSizeF() * 1.2);
    lblMainInstruction->setFont(big);

    Animate1 = new TTransferAnimation(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->SetUpload(AUpload);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmInternetDlg::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblMainInstruction);
    layout->addWidget(Animate1, 0, Qt::AlignHCenter);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    // At least 380 pixels wide, with the height the layout asks for; the user cannot resize it.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

QString TfrmInternetDlg::IDS_1() { return QStringLiteral(" Downloading file. Please wait..."); }
QString TfrmInternetDlg::IDS_2() { return QStringLiteral(" Uploading file. Please wait..."); }

void TfrmInternetDlg::StartTransfer(QWidget *AOwner, bool Hidden)
{
    // Also ends the endless mode that SetProgressUnknown() may have left, since that mode is
    // nothing but a range of 0 to 0.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    if (Hidden)
        return;
    CentreOn(AOwner);
    show();
    // The caller goes straight on into the transfer, so the window is painted now instead of
    // waiting for the event loop.
    repaint();
}

void TfrmInternetDlg::SetProgressUnknown() { ProgressBar1->setRange(0, 0); }

void TfrmInternetDlg::TransferProgress(qint64 ACurrent, qint64 ATotal, bool &AClose)
{
    // Runs inside the transfer client, which must never see an exception.
    try {
        // Comes before FAbort is read, so a Cancel click waiting in the queue stops the transfer
        // in this very call.
        QCoreApplication::processEvents();
    } catch (...) {
        AClose = true;
        return;
    }
    // A hidden transfer leaves AClose as the caller set it.
    if (!isVisible())
        return;
    // The bar counts in int: large totals are scaled down.
    int shift = 0;
    // For 5,000,000,000 bytes one halving still gives 2,500,000,000, above INT_MAX, so shift ends
    // at 2 and the range at 1,250,000,000. The position is shifted by the same amount, which keeps
    // the proportion.
    while ((ATotal >> shift) > INT_MAX)
        ++shift;
    ProgressBar1->setRange(0, int(ATotal >> shift)); // 0: size unknown, the bar just runs
    // Bounded before scaling, so a position beyond the announced total shows a full bar.
    ProgressBar1->setValue(int(qBound<qint64>(0, ACurrent, ATotal) >> shift));
    repaint();
    AClose = FAbort;
}

void TfrmInternetDlg::reject()
{
    // QDialog::reject() is deliberately not called: the window stays until the transfer has
    // returned and its owner destroys it. Nothing clears the flag, so each transfer needs a window
    // object of its own.
    FAbort = true;
    btnCancel->setEnabled(false);
}

void TfrmInternetDlg::closeEvent(QCloseEvent *event)
{
    // An accepted close would hide the window, and TransferProgress would then return before
    // passing the abort on.
    event->ignore();
    reject();
}

void TfrmInternetDlg::showEvent(QShowEvent *event)
{
    Animate1->Stop();
    setWindowTitle(FUpload ? IDS_2() : IDS_1());
    Animate1->SetUpload(FUpload);
    Animate1->Play();
    QDialog::showEvent(event);
}

void TfrmInternetDlg::CentreOn(QWidget *AOwner)
{
    // Without an owner the active window serves, which may be this dialog itself; the test below
    // rules that out.
    QWidget *main = AOwner ? AOwner->window() : QApplication::activeWindow();
    QRect area;
    if (main && main != this && main->isVisible())
        area = main->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // An area of 1920 by 1040 at the origin has its centre at 959, 519; a window of 380 by 160
    // then moves to 770, 440. With neither window nor screen the area is invalid and the position
    // is left alone.
    if (area.isValid())
        move(area.center() - rect().center());
}

// -------------------------------------------------------------- routines

// Only the user can tell whether a new server key is the server's own.
bool AskUnknownHostKey(QWidget *form, const TSSHHostKey &key)
{
    // A question would block an unattended run with nobody to answer it.
    if (ScheduledMode)
        return false;
    // The port is named only when it differs from SSH's standard 22.
    const QString server =
        key.Port == 22 ? key.Host : QStringLiteral("%1:%2").arg(key.Host).arg(key.Port);
    const QString text =
        QStringLiteral("The server %1 identifies itself with a key that is not known on this "
                       "computer:\n\n%2 %3\n\nConnect only when this is the key of your server. "
                       "Trust this key and connect?")
            .arg(server, QString::fromLatin1(key.KeyType), key.Fingerprint);
    // No is the default button, so pressing Enter without reading does not accept the key.
    return QMessageBox::question(form, QString::fromLatin1(vx::kProductTitle), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

namespace {

// The calling window takes no input while a transfer runs; it is enabled
// again when the call ends, however it ends.
class FormLock
{
public:
    // Construction disables nothing; the caller picks the moment with setEnabled(false).
    explicit FormLock(QWidget *form) : m_form(form) {}
    // A copy would enable the form as soon as it was destroyed, in the middle of the transfer.
    FormLock(const FormLock &) = delete;
    FormLock &operator=(const FormLock &) = delete;
    ~FormLock() { setEnabled(true); }
    void setEnabled(bool on)
    {
        if (m_form)
            m_form->setEnabled(on);
    }

private:
    // Events run during the transfer, so the form may be deleted meanwhile; the pointer then
    // becomes null and setEnabled() does nothing.
    QPointer<QWidget> m_form;
};

bool transferWithWindow(QWidget *Form, TZTProject *Project, bool Upload, const QString &RemoteFile,
                        const QString &LocalFile, QString &ErrorText, bool Hidden)
{
    ErrorText.clear();
    if (!Project) {
        ErrorText = QStringLiteral("No project is open.");
        return false;
    }
    const bool hidden = Hidden || ScheduledMode;
    TfrmInternetDlg window(Upload);
    // Declared after the window and so destroyed before it: the form takes input again before the
    // dialog disappears.
    FormLock lock(Form);
    QPointer<QWidget> form(Form);
    TProjectTransferHooks hooks;
    hooks.AcceptUnknownHostKey = [form](const TSSHHostKey &key) { return AskUnknownHostKey(form, key); };
    // The hooks refer to locals of this function, which outlive the blocking call below. A shown
    // window disables the form here, not earlier; a hidden transfer passes true and leaves it
    // enabled.
    hooks.OnConnected = [&] {
        window.StartTransfer(form, hidden);
        lock.setEnabled(hidden);
    };
    hooks.OnProgress = [&window](qint64 current, qint64 total, bool &close) {
        window.TransferProgress(current, total, close);
    };
    return TransferProjectFile(*Project, Upload, RemoteFile, LocalFile, ErrorText, hooks);
}

} // namespace

bool DownloadProjectFile(QWidget *Form, TZTProject *Project, const QString &RemoteFile,
                         const QString &LocalFile, QString &ErrorText, bool Hidden)
{
    return transferWithWindow(Form, Project, false, RemoteFile, LocalFile, ErrorText, Hidden);
}

bool UploadProjectFile(QWidget *Form, TZTProject *Project, const QString &RemoteFile,
                       const QString &LocalFile, QString &ErrorText, bool Hidden)
{
    return transferWithWindow(Form, Project, true, RemoteFile, LocalFile, ErrorText, Hidden);
}

bool DownloadURLToFile(QWidget *Form, TZTProject *, const QString &URL, const QString &LocalFile,
                       QString &ErrorText, bool Hidden)
{
    ErrorText.clear();
    const bool hidden = Hidden || ScheduledMode;
    TfrmInternetDlg window(false);
    FormLock lock(Form);
    // Unlike a project transfer, this locks the form from the start, for a hidden download too.
    lock.setEnabled(false);
    window.StartTransfer(Form, hidden);
    // A hidden download keeps the default time limit and gets no cancel callback.
    vx::HttpOptions options = vx::httpDefaults();
    if (!hidden) {
        // The download tells no progress: the bar runs until it ends.
        window.SetProgressUnknown();
        options.totalTimeoutSec = VisibleDownloadTimeoutSec;
        options.cancel = [&window] { return window.Aborted(); };
    }
    const bool ok = SaveURLToFile(URL, LocalFile, ErrorText, options);
    // Only a shown window replaces the message of SaveURLToFile by this short one; a hidden
    // download reports the original text.
    if (!ok && !hidden && vx::lastInternetError() == vx::ieTimeout)
        ErrorText = QStringLiteral("Timeout");
    return ok;
}
