/*
 * Shows the updater window and serves as the engine's user interface: the commands here call the
 * engine, which reports back through the status, progress, busy and row methods. A table model
 * reads the engine's rows directly, and their ticks decide which buttons are enabled. In
 * background mode the window stays hidden until a tray notice is clicked; without a click the run
 * ends after the notice's timeout. Closing while the engine runs cancels it first and is repeated
 * once the command returns. Both a close and the timeout end in Terminate, which acts once.
 */
#include "updater/kdUpdate.h"
#include "ui_kdUpdate.h"

#include "core/AppInfo.h"
#include "core/FormPlacement.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "updater/kdUpdateSettings.h"
#include "web/ztFailureText.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <limits>

namespace {

const QString kUpdateSection = QStringLiteral("Updater");

QIcon programIcon(const QWidget *w)
{
    return QIcon::fromTheme(QStringLiteral("system-software-update"),
                            w->style()->standardIcon(QStyle::SP_BrowserReload));
}

} // namespace

// ---------------------------------------------------------------- rows

class TUpdateRowsModel : public QAbstractTableModel
{
public:
    // The order must match the header keys in headerData; colCount is the number of columns, not a
    // column.
    enum Column { colName, colImportance, colDate, colSize, colCount };

    TUpdateRowsModel(TUpdateEngine &engine, QObject *parent) : QAbstractTableModel(parent), m_engine(engine) {}

    std::function<void()> OnCheckChanged;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_engine.Rows().size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : colCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        // The rows stay in the engine and the model keeps no copy, so Reset must follow when the
        // engine's list changes.
        const TUpdateRow &row = m_engine.Rows()[size_t(index.row())];
        if (role == Qt::CheckStateRole && index.column() == colName)
            return row.Checked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole && index.column() == colSize)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case colName: return row.Caption();
        case colImportance: return m_engine.ImportanceText(row.Importance);
        case colDate:
            return row.LastModified.isValid() ? QLocale().toString(row.LastModified.toLocalTime(), QLocale::ShortFormat)
                                              : QString();
        // A negative size counts as unknown and leaves the cell empty; 0 is shown as 0.
        case colSize: return row.Size >= 0 ? QString::number(row.Size) : QString();
        default: return {};
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || index.column() != colName || role != Qt::CheckStateRole || index.row() >= rowCount())
            return false;
        // The tick is stored in the engine's row, where UpdateButtons reads it, so the callback
        // has to come after the assignment.
        m_engine.Rows()[size_t(index.row())].Checked = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        if (OnCheckChanged)
            OnCheckChanged();
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.isValid() && index.column() == colName)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char *const keys[] = {"strSColName", "strSColImportance", "strSColDate", "strSColSize"};
        return section >= 0 && section < colCount ? m_engine.Text(QLatin1String(keys[section])) : QVariant();
    }

    // Makes the view read the engine's rows again. This also drops its selection and current row,
    // so new texts alone go through TextsChanged instead.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    void TextsChanged()
    {
        emit headerDataChanged(Qt::Horizontal, 0, colCount - 1);
        // Without rows the last index would have row -1, hence the check.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, colCount - 1));
    }

private:
    TUpdateEngine &m_engine;
};

// ---------------------------------------------------------------- notice

TUpdateNotice::TUpdateNotice(QObject *parent) : QObject(parent) {}

TUpdateNotice::~TUpdateNotice() = default;

bool TUpdateNotice::Available() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// The tray icon is created at the first notice and reused by later ones, so a run without a notice
// never shows one. A click on the message or on the icon emits Clicked.
void TUpdateNotice::Show(const QString &Title, const QString &Message, int TimeoutMs)
{
    if (!TrayIcon1) {
        TrayIcon1 = new QSystemTrayIcon(this);
        TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
        TrayIcon1->setIcon(QIcon::fromTheme(QStringLiteral("system-software-update"),
                                            QApplication::style()->standardIcon(QStyle::SP_BrowserReload)));
        TrayIcon1->setToolTip(Title);
        connect(TrayIcon1, &QSystemTrayIcon::messageClicked, this, &TUpdateNotice::Clicked);
        connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                emit Clicked();
        });
    }
    // showMessage does nothing while the icon is hidden, so it is made visible first.
    TrayIcon1->setVisible(true);
    TrayIcon1->showMessage(Title, Message, QSystemTrayIcon::Information, TimeoutMs);
}

void TUpdateNotice::Hide()
{
    if (TrayIcon1)
        TrayIcon1->setVisible(false);
}

// Looks at the first entry alone and heeds case: {"/bg", "x"} gives true, {"x", "/bg"} and {"/BG"}
// give false. The program's own path must therefore not lead the list.
bool IsBackgroundArgument(const QStringList &Arguments)
{
    return !Arguments.isEmpty() && Arguments.first() == QLatin1String("/bg");
}

// ---------------------------------------------------------------- window

TfrmUpdater::TfrmUpdater(bool BackgroundMode, std::unique_ptr<TUpdateNotice> Notice, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmUpdater>()), m_notice(std::move(Notice))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmUpdater"));
    if (!m_notice)
        m_notice = std::make_unique<TUpdateNotice>();
    // exit has no effect before the event loop runs, so the call is queued; this also lets the
    // current handler finish first.
    OnTerminate = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); };

    // The update service runs without the main program's data module: its
    // windows share a language dispatcher of their own.
    m_dispatcher = new TsiLangDispatcher(this);
    // A language the dispatcher rejects must not keep the window from opening; the global falls
    // back to 1.
    try {
        m_dispatcher->SetActiveLanguage(g_Language);
    } catch (const vx::Error &) {
        g_Language = 1;
    }
    m_lang = new TFormLang(this, QStringLiteral("kdUpdate"));
    m_lang->SetDispatcher(m_dispatcher);
    // The engine reports to this window and takes its texts from m_lang, so the language objects
    // come before it, and the model that reads its rows comes after.
    m_engine = std::make_unique<TUpdateEngine>(*this, m_lang);
    m_engine->BackgroundMode = BackgroundMode;
    m_engine->OpenFile = [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };

    m_model = new TUpdateRowsModel(*m_engine, this);
    m_model->OnCheckChanged = [this] { UpdateButtons(); };
    ui->lvUpdates->setModel(m_model);
    ui->lvUpdates->header()->setStretchLastSection(false);
    ui->lvUpdates->header()->setSectionResizeMode(TUpdateRowsModel::colName, QHeaderView::Stretch);

    TimerTerminate = new QTimer(this);
    TimerTerminate->setObjectName(QStringLiteral("TimerTerminate"));
    TimerTerminate->setInterval(1000);
    connect(TimerTerminate, &QTimer::timeout, this, &TfrmUpdater::TimerTerminateTimer);
    connect(m_notice.get(), &TUpdateNotice::Clicked, this, &TfrmUpdater::TrayIcon1Click);

    connect(ui->btnDownload, &QPushButton::clicked, this, &TfrmUpdater::btnDownloadClick);
    connect(ui->btnInstall, &QPushButton::clicked, this, &TfrmUpdater::btnInstallClick);
    connect(ui->btnSettings, &QPushButton::clicked, this, &TfrmUpdater::btnSettingsClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmUpdater::btnCancelClick);
    connect(ui->lblWhatsNew, &QLabel::linkActivated, this, &TfrmUpdater::lblWhatsNewClick);
    connect(m_lang, &TFormLang::LanguageApplied, this, &TfrmUpdater::updateStrings);

    const QIcon icon = programIcon(this);
    setWindowIcon(icon);
    ui->Image1->setPixmap(icon.pixmap(48, 48));
    QFont title = ui->Label1->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.4);
    ui->Label1->setFont(title);
    ui->lblWhatsNew->hide();
    // updateStrings uses the model, and LanguageApplied leads to it, so the language is applied
    // only once the model exists.
    m_lang->Apply();
    updateStrings();

    resize(640, 420);
    // The size above is the default that a stored placement replaces. In the same way a stored
    // column state replaces the header setup; an empty value leaves that setup as it is.
    LoadFormPlacement(this, kUpdateSection);
    {
        auto settings = vx::openSettings();
        ui->lvUpdates->header()->restoreState(settings->value(kUpdateSection + QStringLiteral("/Columns")).toByteArray());
    }
    UpdateButtons();
}

TfrmUpdater::~TfrmUpdater() = default;

void TfrmUpdater::updateStrings()
{
    const QString caption = QString::fromLatin1(vx::kProductTitle) + QStringLiteral(" - ")
                            + m_lang->Tr(QStringLiteral("IDS_20"));
    setWindowTitle(caption);
    QGuiApplication::setApplicationDisplayName(caption);
    // The key table holds the link's words; the label shows them as a link.
    ui->lblWhatsNew->setText(QStringLiteral("<a href=\"whatsnew\">%1</a>")
                                 .arg(m_lang->Tr(QStringLiteral("lblWhatsNew")).toHtmlEscaped()));
    m_model->TextsChanged();
}

// In the foreground the window is shown before the check starts. The check is queued, so Start
// returns at once, and it is dropped if the window is destroyed before the timer fires.
void TfrmUpdater::Start()
{
    if (!m_engine->BackgroundMode)
        show();
    QTimer::singleShot(0, this, [this] {
        m_engine->CheckForUpdates();
        finishCommand();
    });
}

// A ticked row without a local file calls for a download, and one whose file exists can be
// installed; one whose recorded file has gone counts for neither. With a row of each of the first
// two kinds both buttons are enabled and Download gets the focus. The focus is left alone while
// the window is hidden or busy.
void TfrmUpdater::UpdateButtons()
{
    bool download = false, install = false;
    for (const TUpdateRow &row : m_engine->Rows()) {
        if (!row.Checked)
            continue;
        if (row.LocalFile.isEmpty())
            download = true;
        else if (QFileInfo::exists(row.LocalFile))
            install = true;
    }
    ui->btnDownload->setEnabled(download && !m_busy);
    ui->btnInstall->setEnabled(install && !m_busy);
    if (!isVisible() || m_busy)
        return;
    if (ui->btnDownload->isEnabled())
        ui->btnDownload->setFocus();
    else if (ui->btnInstall->isEnabled())
        ui->btnInstall->setFocus();
}

// ---------------------------------------------------------------- engine reports

void TfrmUpdater::SetStatusText(const QString &Text)
{
    // A transfer failure reads as words; its text and code stay in the tooltip.
    const vx::TFailureText failure = vx::DescribeFailure(Text);
    ui->lblStatus->setText(failure.Text);
    ui->lblStatus->setToolTip(failure.Details);
}

void TfrmUpdater::SetListCaption(const QString &Text)
{
    ui->Label2->setText(Text);
}

void TfrmUpdater::SetBusy(bool Busy)
{
    m_busy = Busy;
    ui->lvUpdates->setEnabled(!Busy);
    ui->btnSettings->setEnabled(!Busy);
    // Close stays: it stops the transfer.
    UpdateButtons();
}

void TfrmUpdater::SetProgress(qint64 Position, qint64 Maximum)
{
    if (Maximum < 0) { // no length announced: a busy bar
        ui->ProgressBar1->setRange(0, 0);
        return;
    }
    // A range of 0 to 0 would make the bar run as busy, so a length of 0 gets the range 0 to 1 and
    // stands at its start.
    if (Maximum == 0) {
        ui->ProgressBar1->setRange(0, 1);
        ui->ProgressBar1->setValue(0);
        return;
    }
    // Large files are shown in KiB so that the bar's int range suffices.
    int shift = 0;
    // Each step divides by 1024 until the maximum fits: 3 GiB, or 3221225472 bytes, exceeds
    // 2147483647 and becomes 3145728 with a shift of 10. The position gets the same shift and is
    // capped at the maximum, so the proportion is kept.
    while ((Maximum >> shift) > std::numeric_limits<int>::max())
        shift += 10;
    ui->ProgressBar1->setRange(0, int(Maximum >> shift));
    ui->ProgressBar1->setValue(int(std::min(Position, Maximum) >> shift));
}

void TfrmUpdater::RowsChanged()
{
    m_model->Reset();
    for (int c = TUpdateRowsModel::colImportance; c < TUpdateRowsModel::colCount; ++c)
        ui->lvUpdates->resizeColumnToContents(c);
    UpdateButtons();
}

void TfrmUpdater::ShowWhatsNew()
{
    // Only with a product web site to show.
    m_whatsNew = !g_ProductWebSiteURL.trimmed().isEmpty();
    ui->lblWhatsNew->setVisible(m_whatsNew);
}

void TfrmUpdater::Warning(const QString &Text)
{
    QMessageBox::warning(this, QString::fromLatin1(vx::kProductTitle), Text);
}

void TfrmUpdater::ReportError(const QString &Text)
{
    QMessageBox::critical(this, QString::fromLatin1(vx::kProductTitle), Text);
}

// Starts the countdown that ends an unattended run: the timer ticks each second, and
// TimerTerminateTimer compares the time since the notice with its timeout. Without a tray no
// countdown starts.
void TfrmUpdater::Announce(const QString &Message)
{
    if (!m_notice->Available()) {
        // No tray on this desktop: the window itself tells of the updates.
        TrayIcon1Click();
        return;
    }
    m_notice->Show(QString::fromLatin1(vx::kProductTitle), Message, NoticeTimeoutMs);
    m_noticeShown.start();
    TimerTerminate->start();
}

void TfrmUpdater::Terminate()
{
    if (m_terminated)
        return;
    // Set before the clean-up, so that a second call returns at once and OnTerminate runs no more
    // than once.
    m_terminated = true;
    TimerTerminate->stop();
    m_notice->Hide();
    // A background run whose window never opened does not overwrite the stored layout. The test
    // must precede hide(), after which the window no longer counts as visible.
    if (isVisible())
        saveLayout();
    hide();
    if (OnTerminate)
        OnTerminate();
}

// ---------------------------------------------------------------- events and commands

void TfrmUpdater::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The constructor's call came while the window was hidden and could not set the focus; this
    // one can.
    UpdateButtons();
}

void TfrmUpdater::closeEvent(QCloseEvent *event)
{
    if (m_engine->Running()) {
        // The transfer stops first; the window closes when it has.
        m_closePending = true;
        m_engine->Cancel();
        event->ignore();
        return;
    }
    event->accept();
    Terminate();
}

// Runs after a check or a download has returned and carries out a close that closeEvent refused
// meanwhile. The flag is cleared before close(), because closeEvent sets it again if the engine is
// still running.
void TfrmUpdater::finishCommand()
{
    if (m_closePending && !m_terminated) {
        m_closePending = false;
        close();
    }
}

void TfrmUpdater::btnDownloadClick()
{
    m_engine->DownloadUpdates();
    finishCommand();
}

void TfrmUpdater::btnInstallClick()
{
    m_engine->InstallUpdates();
}

void TfrmUpdater::btnSettingsClick()
{
    if (!ShowUpdateSettings(this, m_dispatcher))
        return;
    try {
        SaveUpdaterSettings();
    } catch (const vx::Error &e) {
        ReportError(e.message());
    }
}

void TfrmUpdater::btnCancelClick()
{
    close();
}

void TfrmUpdater::lblWhatsNewClick()
{
    // Final slashes are removed because the path added below brings its own. An address of nothing
    // but slashes ends up empty and opens no page.
    QString base = g_ProductWebSiteURL.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return;
    const bool german = m_dispatcher->ActiveLanguage() == 2;
    QDesktopServices::openUrl(QUrl(base + (german ? QStringLiteral("/DE/was_ist_neu.htm") : QStringLiteral("/what_is_new.htm"))));
}

// Also called by Announce when there is no tray. The countdown is stopped first, or it would later
// end the run while the user works in the window.
void TfrmUpdater::TrayIcon1Click()
{
    TimerTerminate->stop();
    m_notice->Hide();
    // From here on the user drives the run as an interactive one.
    m_engine->BackgroundMode = false;
    show();
    raise();
    activateWindow();
    UpdateButtons();
}

void TfrmUpdater::TimerTerminateTimer()
{
    if (m_noticeShown.isValid() && m_noticeShown.elapsed() < NoticeTimeoutMs)
        return;
    Terminate();
}

// Writes under the section and key the constructor reads, so the two must change together.
void TfrmUpdater::saveLayout()
{
    SaveFormPlacement(this, kUpdateSection);
    auto settings = vx::openSettings();
    settings->setValue(kUpdateSection + QStringLiteral("/Columns"), ui->lvUpdates->header()->saveState());
}
