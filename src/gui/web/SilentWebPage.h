#pragma once
// A page that, when silent, answers the page's script dialogs and file pickers
// itself instead of opening a modal window: a blocked modal dialog would stall
// every wait on the page (and an unattended run for ever).
#include <QWebEnginePage>

namespace vx::web {

class SilentWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    SilentWebPage(QWebEngineProfile *profile, QObject *parent);

    bool silent() const { return m_silent; }
    void setSilent(bool on) { m_silent = on; }

protected:
    void javaScriptAlert(const QUrl &origin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;

private:
    bool m_silent = true;
};

// A profile of the program's own, kept until the application ends (pages of it
// must not outlive it, so it hangs off the application object).
QWebEngineProfile *namedProfile(const QString &storageName);

} // namespace vx::web
