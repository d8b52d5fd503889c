/*
 * Tests the connection with the proxy chosen on page 0 of a wizard and shows the outcome on page
 * 1. The fields start from the global settings or are refilled from the system's, and RunTest
 * copies them into its options, so a trial proxy leaves the settings alone. FSuccess carries the
 * outcome to Next, which then either closes the wizard or mails the log. FProxyType travels beside
 * the fields, since no input on the page is read for it.
 */
#include "shell/ztConnectTest.h"

#include "core/AppInfo.h"
#include "core/ztConnectionTest.h"
#include "core/FormPlacement.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztServiceAddresses.h"
#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"
#include "platform/Settings.h"
#include "core/ShellPrompts.h"
#include "ui_ztConnectTest.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>

namespace {
constexpr int kMaxSystemText = 255;
}

TfrmConnectTest::TfrmConnectTest(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmConnectTest>())
{
    // The fields must exist before FLang can translate them and before the settings are written
    // into them.
    ui->setupUi(this);
    FLang = new TFormLang(this, QStringLiteral("TfrmConnectTest"));
    FLang->Apply();
    // Where and how large the user left it; centred on its owner the first time.
    if (vx::openSettings()->childGroups().contains(QStringLiteral("ConnectTest")))
        LoadFormPlacement(this, QStringLiteral("ConnectTest"));

    // The settings fill the fields; the wizard never writes them back.
    ui->chkUseProxy->setChecked(g_HTTPProxyType > 0);
    // A setting of 0 means no proxy: the box stays unticked, but the kind falls back to HTTP so
    // that ticking it by hand still gives the test a usable kind. A setting of 2 ticks the box and
    // is kept as 2.
    FProxyType = g_HTTPProxyType > 0 ? g_HTTPProxyType : vx::ProxyAddress::Http;
    ui->edProxy->setText(g_HTTPProxy);
    ui->edProxyPort->setText(g_HTTPProxyPort);
    ui->edProxyUsername->setText(g_HTTPProxyUserName);
    ui->edProxyPassword->setText(g_HTTPProxyPassword);

    connect(ui->chkUseProxy, &QCheckBox::toggled, this, &TfrmConnectTest::EnableProxyFields);
    connect(ui->btnSystemSettings, &QPushButton::clicked, this, &TfrmConnectTest::SystemSettings);
    connect(ui->btnNext, &QPushButton::clicked, this, &TfrmConnectTest::Next);
    connect(ui->btnBack, &QPushButton::clicked, this, &TfrmConnectTest::Back);
    connect(ui->lblCopy, &QLabel::linkActivated, this, &TfrmConnectTest::CopyLog);
    // The box was set before its signal was connected, so the fields are brought into line once by
    // hand.
    EnableProxyFields();
    ShowPage(0);
}

TfrmConnectTest::~TfrmConnectTest() = default;

void TfrmConnectTest::done(int result)
{
    // Accepting, rejecting and closing the window all end in done(), so the placement is stored
    // whichever way the wizard ends.
    SaveFormPlacement(this, QStringLiteral("ConnectTest"));
    QDialog::done(result);
}

// Reads the text box, not a stored log: after a successful test this is the success sentence,
// after a failed one the whole log. CopyLog and the mail in Next both rely on it.
QString TfrmConnectTest::LogText() const
{
    return ui->memLog->toPlainText();
}

void TfrmConnectTest::EnableProxyFields()
{
    const bool on = ui->chkUseProxy->isChecked();
    // Disabling keeps the texts, so unticking and ticking the box again loses nothing.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->edProxy, ui->edProxyPort, ui->edProxyUsername,
                                                        ui->edProxyPassword, ui->lblProxy, ui->lblProxyPort,
                                                        ui->lblProxyUsername, ui->lblProxyPassword})
        w->setEnabled(on);
}

void TfrmConnectTest::ShowPage(int page)
{
    ui->pcWizard->setCurrentIndex(page);
    const bool last = page == ui->pcWizard->count() - 1;
    ui->btnBack->setEnabled(page > 0);
    ui->btnNext->setText(last ? FLang->Tr(QStringLiteral("IDS_7"), QStringLiteral("&Finish"))
                              : FLang->Tr(QStringLiteral("IDS_6"), QStringLiteral("&Next >")));
}

void TfrmConnectTest::SystemSettings()
{
    // Everything is cleared first, so that direct access ends with an unticked box and no
    // leftovers of an earlier proxy.
    ui->chkUseProxy->setChecked(false);
    ui->edProxy->clear();
    ui->edProxyPort->clear();
    ui->edProxyUsername->clear();
    ui->edProxyPassword->clear();
    const vx::ProxyAddress proxy = vx::systemProxy(QStringLiteral("http"));
    if (proxy.host.isEmpty())
        return; // direct access
    FProxyType = proxy.type;
    ui->edProxy->setText(proxy.host);
    ui->edProxyPort->setText(proxy.port);
    ui->chkUseProxy->setChecked(true);
    // Only values taken from the system are cut, to 255 characters; typed ones are passed on at
    // full length.
    ui->edProxyUsername->setText(proxy.user.left(kMaxSystemText));
    ui->edProxyPassword->setText(proxy.password.left(kMaxSystemText));
}

void TfrmConnectTest::RunTest()
{
    FSuccess = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Disabled during the request, so that clicks handled meanwhile cannot start a second test.
    setEnabled(false);

    vx::ConnectionTestOptions options;
    options.url = g_ConnectionCheckURL;
    options.expectedAnswer = FLang->Tr(QStringLiteral("IDS_29"), QStringLiteral("OK"));
    options.useProxy = ui->chkUseProxy->isChecked();
    options.proxyType = FProxyType;
    options.proxy = ui->edProxy->text();
    options.proxyPort = ui->edProxyPort->text();
    options.proxyUser = ui->edProxyUsername->text();
    options.proxyPassword = ui->edProxyPassword->text();

    QStringList log = vx::connectionTestLogHeader(
        options, FLang->Tr(QStringLiteral("IDS_30"), QStringLiteral("Log Started - ")), QDateTime::currentDateTime());
    QString error;
    // An exception counts as a failed test: its text joins the log, and the lines below still run
    // to enable the window and restore the cursor.
    try {
        FSuccess = vx::runConnectionTest(options, log, error);
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
        FSuccess = false;
    }
    if (!FSuccess && !error.isEmpty())
        log << error;

    setEnabled(true);
    // Override cursors are stacked, so the one set above needs exactly one restore.
    QApplication::restoreOverrideCursor();
    ui->lblReview->setVisible(!FSuccess);
    ui->lblSend->setVisible(!FSuccess);
    ui->memLog->setPlainText(FSuccess ? FLang->Tr(QStringLiteral("IDS_0"),
                                                  QStringLiteral("The wizard has found no connection problems"))
                                      : log.join(QLatin1Char('\n')));
    ShowPage(1);
}

void TfrmConnectTest::Next()
{
    // After Back, this branch runs a fresh test with the edited fields and replaces the earlier
    // outcome.
    if (ui->pcWizard->currentIndex() == 0) {
        RunTest();
        return;
    }
    if (FSuccess) {
        accept();
        return;
    }
    const QString subject = vx::formatMessage(
        FLang->Tr(QStringLiteral("IDS_28"), QStringLiteral("Connection Testing Results [%s]")),
        {QString::fromLatin1(vx::kProductTitle)});
    // Only a sent mail closes the wizard. The other results leave it open with the log in place,
    // so the user can retry or copy it.
    switch (vx::sendMailWithDesktop(g_SupportEmail, subject, LogText())) {
    case vx::MailResult::Sent:
        accept();
        break;
    case vx::MailResult::NoMailClient:
        vx::gui::showWarning(this, FLang->Tr(QStringLiteral("STR_28"),
                                             QStringLiteral("Your default E-Mail client is not a MAPI-compliant or not configured.")));
        break;
    case vx::MailResult::BadAddress: {
        // Say where the address is set, not only that it is missing.
        const QStringList missing = MissingServiceAddresses({&g_SupportEmail});
        vx::gui::showWarning(this, missing.isEmpty() ? FLang->Tr(QStringLiteral("IDS_NoSupportAddress"),
                                                                 QStringLiteral("No valid support address is set."))
                                                     : MissingAddressText(missing));
        break;
    }
    case vx::MailResult::Failed:
        vx::gui::showWarning(this, FLang->Tr(QStringLiteral("STR_17"), QStringLiteral("Error sending mail")));
        break;
    }
}

void TfrmConnectTest::Back()
{
    if (ui->pcWizard->currentIndex() > 0)
        ShowPage(ui->pcWizard->currentIndex() - 1);
}

void TfrmConnectTest::CopyLog()
{
    QGuiApplication::clipboard()->setText(LogText());
}

// Accepted covers both a passed test and a failed one whose log was mailed, so true does not by
// itself mean that the connection works.
bool ShowConnectTest(QWidget *AParent)
{
    TfrmConnectTest wizard(AParent);
    return wizard.exec() == QDialog::Accepted;
}
