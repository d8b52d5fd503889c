#pragma once
// The program's own address scheme for pages it writes itself (the project
// summary): "vx-report://local/<name>" serves the file <name> of one folder,
// and nothing else. A view on it needs no access to local files at all.
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace vx::gui {

inline constexpr const char *kReportScheme = "vx-report";

// Registers the scheme; to be called once before the QApplication exists.
void registerReportScheme();

// The address of a file served from the handler's folder.
QUrl reportUrl(const QString &fileName);

// Serves the files directly in folder by their plain names; anything else
// (a path, "..", a missing file) fails as not found.
class ReportSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    ReportSchemeHandler(QString folder, QObject *parent);
    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QString m_folder;
};

} // namespace vx::gui
