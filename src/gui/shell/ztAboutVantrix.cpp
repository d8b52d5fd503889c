#include "shell/ztAboutVantrix.h"

#include "core/AppInfo.h"
#include "core/ztFormLang.h"
#include "core/ztUtilsExt.h"
#include "platform/DateTime.h"
#include "updater/kdUpdateEngine.h"
#include "platform/Settings.h"
#include "web/ThisAndThat.h"

#include "ui_ztAboutVantrix.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QShowEvent>

namespace {
// The "%s" placeholders of a text, in order; placeholders beyond the values stay.
QString fillIn(const QString &format, const QStringList &values)
{
    // The search goes on behind each placeholder in the format, not in the result, so a value that
    // itself contains "%s" is not filled again. For example "%s (%s)" with 5 and 7 gives "5 (7)",
    // and with 5 alone "5 (%s)".
    QString out;
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = format.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        out += format.mid(from, at - from) + value;
        from = at + 2;
    }
    return out + format.mid(from);
}
} // namespace

TAboutLogo AboutLogoFor(qreal ADotsPerInch)
{
    // The limits lie halfway between the densities of the pictures at 96 dots per inch for factor
    // 1: 120 between 96 and 144, 168 between 144 and 192.
    if (ADotsPerInch <= 120)
        return {QStringLiteral(":/shell/ORVANTA_1_0.png"), 1.0};
    if (ADotsPerInch <= 168)
        return {QStringLiteral(":/shell/ORVANTA_1_5.png"), 1.5};
    return {QStringLiteral(":/shell/ORVANTA_2_0.png"), 2.0};
}

QString InstalledDatabaseVersion()
{
    // The updater's own reading: the shipped database's version until an
    // update writes another.
    return ReadDBVersion();
}

QRect KeepInside(const QRect &AFrame, const QRect &AWorkArea, int AMargin)
{
    const QRect area = AWorkArea.adjusted(AMargin, AMargin, -AMargin, -AMargin);
    QRect r = AFrame;
    // Right and bottom come first so that left and top have the last word for a frame that is too
    // large. With a work area 1000 wide from 0 and margin 10, the area spans 10 to 989; a frame
    // 1200 wide at 50 is first moved to -210, then to 10.
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmAbout)
{
    ui->setupUi(this);
    m_lang = new TFormLang(this, QStringLiteral("TfrmAbout"));
    m_lang->Apply();
    const QString title = QString::fromLatin1(vx::kProductTitle);

    const QPixmap icon = QIcon(QStringLiteral(":/shell/MAINICON.svg")).pixmap(QSize(256, 256));
    QPixmap shown = icon;
    shown.setDevicePixelRatio(2.0); // 256 pixels in the 128-point frame
    ui->imgIcon->setPixmap(shown);
    ui->imgIcon->setFixedSize(128, 128);
    QFont product = ui->lblProduct->font();
    product.setPointSizeF(product.pointSizeF() * 2.2);
    product.setBold(true);
    ui->lblProduct->setFont(product);

    setWindowTitle(m_lang->Tr(QStringLiteral("strAboutCaption"), QStringLiteral("About %s"))
                       .replace(QLatin1String("%s"), title));
    // Kept with its placeholders, since the label itself receives the filled text.
    m_versionText = ui->lblVersion->text();
    ui->lblVersion->setText(fillIn(m_versionText, {GetApplicationVersion(), InstalledDatabaseVersion()}));
    loadLogo();

    m_copyrightText = ui->lblCopyright->text();
    m_visitText = ui->lblVisitWebsite->text();
    m_supportText = ui->lblSupport->text();
    for (QLabel *link : {ui->lblVisitWebsite, ui->lblSupport}) {
        link->setCursor(Qt::PointingHandCursor);
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        link->setFocusPolicy(Qt::StrongFocus);
    }
    connect(ui->lblVisitWebsite, &QLabel::linkActivated, this,
            [this] { openLink(ui->lblVisitWebsite, QStringLiteral("ID_website")); });
    connect(ui->lblSupport, &QLabel::linkActivated, this,
            [this] { openLink(ui->lblSupport, QStringLiteral("ID_support")); });
    ui->btnOK->setFocus();
}

TfrmAbout::~TfrmAbout()
{
    delete ui;
}

void TfrmAbout::loadLogo()
{
    // Logical density times pixel ratio gives the physical density: 96 at ratio 2 is 192, which
    // picks the factor 2 picture.
    const TAboutLogo logo = AboutLogoFor(logicalDpiX() * devicePixelRatioF());
    m_logo = logo.Resource;
    QPixmap picture(logo.Resource);
    picture.setDevicePixelRatio(logo.Scale);
    ui->imgLogo->setPixmap(picture);
    // Size in points, not pixels: a picture 300 pixels wide at factor 1.5 takes 200.
    ui->imgLogo->setFixedSize(picture.deviceIndependentSize().toSize());
    ui->pnlLogo->setMinimumHeight(picture.deviceIndependentSize().toSize().height());
}

void TfrmAbout::setLink(QLabel *label, const QString &text, bool visited)
{
    const QString colour = visited ? QStringLiteral("purple") : palette().color(QPalette::Link).name();
    // The "#" target just makes the label emit linkActivated; openLink() looks up the real
    // address. The text is escaped because the label shows rich text.
    label->setText(QStringLiteral("<a href=\"#\" style=\"color:%1\">%2</a>").arg(colour, text.toHtmlEscaped()));
}

void TfrmAbout::openLink(QLabel *label, const QString &addressKey)
{
    (label == ui->lblVisitWebsite ? m_visitedWebsite : m_visitedSupport) = true;
    // Rewrites the label at once, so the link turns purple while the box is still open.
    setLink(label, label == ui->lblVisitWebsite ? QString(m_visitText).replace(QLatin1String("%s"), QString::fromLatin1(vx::kProductTitle))
                                                : m_supportText,
            true);
    const QString address = m_lang->Tr(addressKey);
    if (!address.isEmpty())
        OpenInHTMLBrowser(address);
}

void TfrmAbout::showEvent(QShowEvent *e)
{
    // The visited flags live as long as the dialog object, so a link once followed stays purple
    // when the same box is shown again.
    setLink(ui->lblVisitWebsite,
            QString(m_visitText).replace(QLatin1String("%s"), QString::fromLatin1(vx::kProductTitle)),
            m_visitedWebsite);
    setLink(ui->lblSupport, m_supportText, m_visitedSupport);
    ui->lblCopyright->setText(
        QString(m_copyrightText).replace(QLatin1String("%d"), QString::number(vx::toQDateTime(vx::Now()).date().year())));
    QDialog::showEvent(e);
    keepInsideWorkArea();
}

void TfrmAbout::moveEvent(QMoveEvent *e)
{
    QDialog::moveEvent(e);
    // Moves before the window is visible are left alone; showEvent() makes the check for them.
    if (isVisible())
        keepInsideWorkArea();
}

void TfrmAbout::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    if (isVisible())
        keepInsideWorkArea();
}

void TfrmAbout::keepInsideWorkArea()
{
    // move() below can bring moveEvent() back here before it returns, and m_placing stops that
    // recursion.
    if (m_placing || !screen())
        return;
    // The frame includes the title bar and borders, and move() places a window by its frame's
    // corner as well, so the two positions can be compared directly.
    const QRect frame = frameGeometry();
    const QRect inside = KeepInside(frame, screen()->availableGeometry());
    if (inside.topLeft() != frame.topLeft()) {
        m_placing = true;
        move(inside.topLeft());
        m_placing = false;
    }
}

void ShowAboutBox(QWidget *AParent)
{
    TfrmAbout box(AParent);
    box.exec();
}
