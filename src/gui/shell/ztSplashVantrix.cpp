#include "shell/ztSplashVantrix.h"

#include "core/AppInfo.h"
#include "core/ztFormLang.h"
#include "platform/DateTime.h"
#include "web/ThisAndThat.h"

#include "ui_ztSplashVantrix.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

TfrmSplashMain::TfrmSplashMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), ui(new Ui::TfrmSplashMain)
{
    ui->setupUi(this);
    // A plain QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(QString::fromLatin1(vx::kProductTitle));
    m_lang = new TFormLang(this, QStringLiteral("TfrmSplashMain"));
    m_lang->Apply();
    ui->imgLogo->setPixmap(QIcon(QStringLiteral(":/shell/MAINICON.svg")).pixmap(QSize(112, 112)));
    QFont title = ui->lblTitle->font();
    title.setPointSizeF(title.pointSizeF() * 2.6);
    title.setBold(true);
    ui->lblTitle->setFont(title);
    // Read after Apply, so the templates are the translated texts with their %s and %d still in
    // place. showEvent replaces in copies, which lets a second show fill them again.
    m_versionText = ui->lblVersion->text();
    m_copyrightText = ui->lblCopyright->text();
    adjustSize();
}

TfrmSplashMain::~TfrmSplashMain()
{
    delete ui;
}

void TfrmSplashMain::showEvent(QShowEvent *e)
{
    ui->lblVersion->setText(QString(m_versionText).replace(QLatin1String("%s"), GetApplicationVersion()));
    ui->lblCopyright->setText(QString(m_copyrightText)
                                  .replace(QLatin1String("%d"), QString::number(vx::toQDateTime(vx::Now()).date().year())));
    QWidget::showEvent(e);
}

void TfrmSplashMain::ShowNow()
{
    adjustSize();
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    show();
    // Start-up work would hold back a normal paint event, so the window is painted here. User
    // input stays queued while the other events are handled.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
