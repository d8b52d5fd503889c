/*
 * Shows a small tool window with one button per account and hands the picked account to a
 * callback. The constructor builds the list, and each button runs the callback and then closes the
 * window. SelectAccount centres and activates it, and changeEvent closes it once another window
 * becomes active. Because closing also deletes the window, a caller that keeps the returned
 * pointer needs a guarded one.
 */
#include "offpage/ztSelectAccount.h"

#include "core/ztFormLang.h"
#include "offpage/ztSocialIcons.h"
#include "offpage/ztSocialStorage.h"

#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

TfrmSelectAccount::TfrmSelectAccount(const QList<TSocialAccount *> &AAccounts, TChoose AChoose, QWidget *ABrowser)
    : QWidget(ABrowser, Qt::Tool), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("frmSelectAccount"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Select Account"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Which account would you like to use?"), this);
    label->setObjectName(QStringLiteral("lblInfo"));
    layout->addWidget(label);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbAccounts"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    auto *buttons = new QVBoxLayout(list);
    buttons->setSpacing(2);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_group->setExclusive(true);
    for (TSocialAccount *account : AAccounts) {
        auto *button = new QToolButton(list);
        // The count is read before the button joins the layout, so the names run from btnAccount0
        // upwards in list order.
        button->setObjectName(QStringLiteral("btnAccount%1").arg(buttons->count()));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFixedHeight(28);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // long captions do not widen the list
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding-left: 4px; }"));
        button->setText(ButtonCaption(account));
        button->setToolTip(ButtonHint(account));
        const QImage &image = account->FavIcon()->Image();
        button->setIcon(image.isNull() ? GenericPageIcon() : QIcon(FavIconPixmap(image)));
        m_group->addButton(button);
        buttons->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, account, choose = AChoose] {
            // An exception from the callback stops here, so it neither reaches Qt's event handling
            // nor keeps the window from closing.
            try {
                choose(account);
            } catch (...) {
                // the page may have gone meanwhile
            }
            close();
        });
    }
    // The stretch takes up spare height, so a short list stays at the top.
    buttons->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence::Cancel, this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    layout->addLayout(row);

    m_lang = new TFormLang(this, QStringLiteral("frmSelectAccount"));
    m_lang->Apply();
    // Each row takes 30 pixels, 28 for the button and 2 for spacing: 3 accounts give a height of
    // 200, while 10 would give 410 and are held to 400, where the list scrolls.
    resize(540, qMin(400, 110 + int(AAccounts.size()) * 30));
}

QList<QToolButton *> TfrmSelectAccount::Buttons() const
{
    QList<QToolButton *> result;
    // The cast holds because the constructor puts nothing but QToolButtons into the group.
    for (QAbstractButton *b : m_group->buttons())
        result << static_cast<QToolButton *>(b);
    return result;
}

QString TfrmSelectAccount::ButtonHint(const TSocialAccount *AAccount)
{
    return (AAccount->UserName + QStringLiteral(" - ") + AAccount->Name).trimmed();
}

QString TfrmSelectAccount::ButtonCaption(const TSocialAccount *AAccount)
{
    const QString text = AAccount->UserName + QStringLiteral(" - ") + AAccount->Name;
    // A text of exactly 60 characters stays whole; one of 61 becomes its first 60 plus three dots,
    // 63 in all.
    return text.size() > MaxCaptionLength ? text.left(MaxCaptionLength) + QStringLiteral("...") : text;
}

void TfrmSelectAccount::changeEvent(QEvent *AEvent)
{
    QWidget::changeEvent(AEvent);
    // ActivationChange also arrives when the window gains activation, hence the test of
    // isActiveWindow.
    if (AEvent->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        close();
}

TfrmSelectAccount *SelectAccount(const QList<TSocialAccount *> &AAccounts, TfrmSelectAccount::TChoose AChoose,
                                 QWidget *ABrowser)
{
    auto *chooser = new TfrmSelectAccount(AAccounts, std::move(AChoose), ABrowser);
    if (ABrowser) {
        const QPoint centre = ABrowser->mapToGlobal(ABrowser->rect().center());
        chooser->move(centre - QPoint(chooser->width() / 2, chooser->height() / 2));
    }
    chooser->show();
    chooser->activateWindow();
    return chooser;
}
