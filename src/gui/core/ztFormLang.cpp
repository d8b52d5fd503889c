/*
 * Loads a window's translations and writes them into its widgets, looking each text up by the
 * widget's object name. The constructor only sets up the tables and listens for a language change;
 * the window has to call Apply itself the first time, and later changes run Apply and then emit
 * LanguageApplied. An empty text counts as missing throughout, so the widget or the caller's
 * fallback keeps its own text.
 */
#include "core/ztFormLang.h"

#include "core/ztDataModule.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

TFormLang::TFormLang(QWidget *form, const QString &tableName) : TsiLang(form), m_form(form)
{
    const QString file = QStringLiteral(":/lang/%1.tsv").arg(tableName);
    if (QFile::exists(file))
        LoadFromFile(file);
    if (DM) {
        SetCommonContainer(DM->siLang);
        SetDispatcher(DM->siLangDispatcher1);
    }
    // The signal comes after Apply, so texts that a window builds itself are set last and are not
    // overwritten by the tables.
    connect(this, &TsiLang::ChangeLanguage, this, [this] {
        Apply();
        emit LanguageApplied();
    });
}

QString TFormLang::Tr(const QString &key, const QString &fallback) const
{
    const QString t = GetText(key);
    return t.isEmpty() ? fallback : t;
}

void TFormLang::Apply()
{
    if (!m_form)
        return;
    auto text = [this](const QString &key, auto &&set) {
        const QString t = GetText(key);
        if (!t.isEmpty())
            set(t);
    };
    text(QStringLiteral("Caption"), [this](const QString &t) { m_form->setWindowTitle(t); });

    // The search is recursive, so only widgets that already exist are reached; those created later
    // need another Apply.
    const QList<QObject *> objects = m_form->findChildren<QObject *>();
    for (QObject *o : objects) {
        const QString name = o->objectName();
        // Unnamed objects have no key, and names starting with "qt_" belong to Qt's own inner
        // widgets.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(o))
            text(name, [b](const QString &t) { b->setText(t); });
        else if (auto *l = qobject_cast<QLabel *>(o))
            text(name, [l](const QString &t) { l->setText(t); });
        else if (auto *g = qobject_cast<QGroupBox *>(o))
            text(name, [g](const QString &t) { g->setTitle(t); });
        else if (auto *a = qobject_cast<QAction *>(o))
            text(name, [a](const QString &t) { a->setText(t); });
        else if (auto *m = qobject_cast<QMenu *>(o))
            text(name, [m](const QString &t) { m->setTitle(t); });
        else if (auto *e = qobject_cast<QLineEdit *>(o))
            text(name, [e](const QString &t) { e->setPlaceholderText(t); });
        else if (auto *c = qobject_cast<QComboBox *>(o))
            text(name + QLatin1String(".Items"), [c](const QString &t) {
                const QStringList items = t.split(QLatin1Char('\n'));
                // Stops at the shorter of the two lists: three texts for a box of two entries
                // change two, and one text changes only the first. Entries are never added, and
                // their data and the selection stay.
                for (int i = 0; i < items.size() && i < c->count(); ++i)
                    c->setItemText(i, items.at(i));
            });
        if (auto *w = qobject_cast<QWidget *>(o)) {
            text(name + QLatin1String(".Hint"), [w](const QString &t) { w->setToolTip(t); });
            // A tab page's text lives in its tab widget.
            if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
                // QTabWidget keeps its pages in an inner stacked widget, so a page's tab widget is
                // its grandparent. indexOf gives -1 for a widget that is not a page.
                const int i = tabs->indexOf(w);
                if (i >= 0)
                    text(name, [tabs, i](const QString &t) { tabs->setTabText(i, t); });
            }
        } else if (auto *a = qobject_cast<QAction *>(o)) {
            text(name + QLatin1String(".Hint"), [a](const QString &t) { a->setToolTip(t); a->setStatusTip(t); });
        }
    }
}
