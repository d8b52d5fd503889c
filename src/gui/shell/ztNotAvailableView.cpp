/*
 * Shows a centred notice in place of a tool, under the caption of the navigation item that was
 * chosen. One form serves a whole group: Attach passes the view, and showTexts looks up the pair
 * in the navigation table.
 */
#include "shell/ztNotAvailableView.h"

#include "core/ztFormLang.h"
#include "shell/ztNavigation.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmNotAvailable::TfrmNotAvailable(int AGroup, QWidget *parent)
    : TZTCustomForm(parent), m_group(AGroup), m_label(new QLabel(this))
{
    // The group number keeps the names of several such forms apart, for example frmNotAvailable3
    // for group 3.
    setObjectName(QStringLiteral("frmNotAvailable%1").arg(AGroup));
    m_label->setObjectName(QStringLiteral("lblNotAvailable"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    // Translated text is shown as it stands, even if it contains something that looks like markup.
    m_label->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    // The texts of the navigation items live in the main window's table.
    m_lang = new TFormLang(this, QStringLiteral("TfrmMain"));
    // Title and notice are set in code, so they have to be fetched again after a language change,
    // for the view active then.
    connect(m_lang, &TFormLang::LanguageApplied, this, [this] { showTexts(ActiveView()); });
}

bool TfrmNotAvailable::Attach(int AView)
{
    // Any view is accepted; one without an entry in the table gets an empty title and still shows
    // the notice.
    showTexts(AView);
    return true;
}

void TfrmNotAvailable::showTexts(int AView)
{
    const TNavEntry *entry = FindNavEntry(m_group, AView);
    setWindowTitle(entry ? m_lang->Tr(QString::fromLatin1(entry->Key), QString::fromUtf8(entry->Caption))
                         : QString());
    m_label->setText(m_lang->Tr(QString::fromLatin1(kNotAvailableKey), QString::fromLatin1(kNotAvailableText)));
}
