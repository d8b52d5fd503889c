#pragma once
// The update service's window: the list of updates found, the Download,
// Install and Settings commands, and in a background run the tray notice
// that announces the updates and opens the window when clicked.
#include "updater/kdUpdateEngine.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TfrmUpdater;
}
class QSystemTrayIcon;
class QTimer;
class TFormLang;
class TsiLangDispatcher;
class TUpdateRowsModel;

// The notice of a background run. The desktop may never say when a notice
// went away, so the run ends after a fixed time unless the user clicked it.
class TUpdateNotice : public QObject
{
    Q_OBJECT
public:
    explicit TUpdateNotice(QObject *parent = nullptr);
    ~TUpdateNotice() override;
    virtual bool Available() const;
    virtual void Show(const QString &Title, const QString &Message, int TimeoutMs);
    virtual void Hide();

signals:
    void Clicked();

private:
    QSystemTrayIcon *TrayIcon1 = nullptr;
};

// The first argument "/bg", exactly, asks for a background run.
bool IsBackgroundArgument(const QStringList &Arguments);

class TfrmUpdater : public QWidget, public IUpdateWindow
{
    Q_OBJECT
public:
    // Notice: the tray notice (a test may pass its own).
    explicit TfrmUpdater(bool BackgroundMode, std::unique_ptr<TUpdateNotice> Notice = nullptr,
                         QWidget *parent = nullptr);
    ~TfrmUpdater() override;

    TUpdateEngine &Engine() { return *m_engine; }
    TsiLangDispatcher *Dispatcher() const { return m_dispatcher; }
    TUpdateNotice *Notice() const { return m_notice.get(); }

    // Starts the run: an interactive one shows the window, then checks.
    void Start();
    void UpdateButtons();

    // How long a notice stays before the background run ends.
    int NoticeTimeoutMs = 20000;
    // Ends the program; tests replace it.
    std::function<void()> OnTerminate;
    bool Terminated() const { return m_terminated; }

    // IUpdateWindow
    void SetStatusText(const QString &Text) override;
    void SetListCaption(const QString &Text) override;
    void SetBusy(bool Busy) override;
    void SetProgress(qint64 Position, qint64 Maximum) override;
    void RowsChanged() override;
    void ShowWhatsNew() override;
    void Warning(const QString &Text) override;
    void ReportError(const QString &Text) override;
    void Announce(const QString &Message) override;
    void Terminate() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void btnDownloadClick();
    void btnInstallClick();
    void btnSettingsClick();
    void btnCancelClick();
    void lblWhatsNewClick();
    void TrayIcon1Click();
    void TimerTerminateTimer();

private:
    void updateStrings();
    void finishCommand();
    void saveLayout();

    std::unique_ptr<Ui::TfrmUpdater> ui;
    std::unique_ptr<TUpdateEngine> m_engine;
    std::unique_ptr<TUpdateNotice> m_notice;
    TFormLang *m_lang = nullptr;
    TsiLangDispatcher *m_dispatcher = nullptr;
    TUpdateRowsModel *m_model = nullptr;
    QTimer *TimerTerminate = nullptr;
    QElapsedTimer m_noticeShown;
    bool m_busy = false;
    bool m_closePending = false;
    bool m_terminated = false;
    bool m_whatsNew = false;
};
