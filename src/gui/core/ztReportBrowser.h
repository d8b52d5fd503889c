#pragma once
// The browser of the report views. A report is shown as the file it is, with
// its style sheet and pictures, but nothing in it runs or reaches out:
// scripts are off, nothing remote is loaded, local files are read only from
// the program's own folders (the projects' folders and the temporary one),
// links to web pages open in the user's own browser and nothing else is
// followed.
#include <QString>
#include <QStringList>

#include <functional>
#include <QWebEngineView>

class QPrinter;

class TReportBrowser : public QWebEngineView
{
    Q_OBJECT
public:
    // How long a report view waits for the blank page before it goes on.
    static constexpr int kBlankTimeoutMs = 5000;

    explicit TReportBrowser(QWidget *parent = nullptr);

    // Shows about:blank and waits until it is loaded, at most timeoutMs
    // (the program may be closing meanwhile); returns whether it loaded.
    bool NavigateBlank(int timeoutMs = kBlankTimeoutMs);
    // Shows a report file (does not wait).
    void ShowFile(const QString &fileName);
    // Shows HTML text of the program's own (the guide), without a base folder.
    void ShowText(const QString &html);
    // The local file shown; empty for the blank page, a text or anything else.
    QString CurrentFile() const;
    // Whether a report file is shown (its address contains ".htm").
    bool HasReport() const;

    // The print dialog, then the page printed; the preview dialog with the
    // page laid out for the chosen printer. A failure is raised as vx::Error.
    void Print(QWidget *dialogParent);
    void PrintPreview(QWidget *dialogParent);
    // Lays the page out on printer and prints it, waiting (at most 60 s)
    // for the engine; false when it failed.
    bool PrintTo(QPrinter *printer);

    // The folders a report may read files from (with a trailing '/'); by
    // default the projects' folders and the temporary folder, taken when a
    // browser is made.
    static void SetAllowedFolders(const QStringList &folders);
    static QStringList AllowedFolders();
    // Adds one folder to them (reports of no project go to the report folder
    // of the settings, which then has to be readable too).
    static void AllowFolder(const QString &folder);

    // Where a link clicked in a report goes: an http(s) page opens in the
    // desktop's browser; other addresses are not followed. Replaceable (tests).
    static std::function<void(const QUrl &)> OpenExternal;
};
