/*
 * Lets one flag decide whether a page's dialogs get an immediate refusal or Qt's own window, and
 * keeps one web profile per storage name for the pages to share.
 */
#include "web/SilentWebPage.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QWebEngineProfile>

namespace vx::web {

SilentWebPage::SilentWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

void SilentWebPage::javaScriptAlert(const QUrl &origin, const QString &msg)
{
    if (!m_silent)
        QWebEnginePage::javaScriptAlert(origin, msg);
}

bool SilentWebPage::javaScriptConfirm(const QUrl &origin, const QString &msg)
{
    return m_silent ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
}

bool SilentWebPage::javaScriptPrompt(const QUrl &origin, const QString &msg,
                                     const QString &defaultValue, QString *result)
{
    // The script sees a cancelled prompt; result stays unwritten.
    if (m_silent)
        return false;
    return QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
}

QStringList SilentWebPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                       const QStringList &acceptedMimeTypes)
{
    if (m_silent)
        return {};
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

QWebEngineProfile *namedProfile(const QString &storageName)
{
    static QHash<QString, QPointer<QWebEngineProfile>> profiles;
    // The reference points into the table, so the assignment below also stores the new profile.
    // The QPointer turns null once the application object has deleted the profile, and no dangling
    // pointer is handed out.
    QPointer<QWebEngineProfile> &profile = profiles[storageName];
    if (!profile)
        profile = new QWebEngineProfile(storageName, QCoreApplication::instance());
    return profile;
}

} // namespace vx::web
