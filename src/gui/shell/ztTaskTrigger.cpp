/*
 * Edits a job's list of triggers in a dialog that works on its own copy. FTriggers holds the data,
 * while the list box and the fields only show it: selecting a row loads the fields through
 * ShowTrigger, and each edit goes through StoreTrigger back into FTriggers and refreshes the list.
 * FCurrent is the edited row or -1, FShownType is the type box entry, and FLoading silences the
 * signals that the code itself sets off. The caller gets the list back only after accept has found
 * no problem.
 */
#include "shell/ztTaskTrigger.h"

#include "core/ztFormLang.h"
#include "core/ztUtilsText.h"
#include "core/ShellPrompts.h"
#include "platform/DateTime.h"
#include "platform/DesktopEntry.h"
#include "ui_ztTaskTrigger.h"

#include <QApplication>
#include <QCheckBox>
#include <QStringListModel>

using vx::cron::Trigger;
using vx::cron::TriggerKind;

namespace {

// The entries of the type box.
enum { stDaily, stWeekly, stMonthly, stOnce, stAtLogon };

// The result is used as the index in the type box, so the enum must follow the order of its
// entries. A Custom trigger has no entry and shows as daily, with its fields disabled by
// UpdateControls.
int typeOf(TriggerKind kind)
{
    switch (kind) {
    case TriggerKind::Weekly: return stWeekly;
    case TriggerKind::Monthly: return stMonthly;
    case TriggerKind::Once: return stOnce;
    case TriggerKind::AtLogon: return stAtLogon;
    case TriggerKind::Daily:
    case TriggerKind::Custom: break;
    }
    return stDaily;
}

// Never returns Custom, so StoreTrigger must leave such triggers alone before it gets here.
TriggerKind kindOf(int type)
{
    switch (type) {
    case stWeekly: return TriggerKind::Weekly;
    case stMonthly: return TriggerKind::Monthly;
    case stOnce: return TriggerKind::Once;
    case stAtLogon: return TriggerKind::AtLogon;
    }
    return TriggerKind::Daily;
}

// The next day on which hour:minute is still to come.
QDate nextDayAt(int hour, int minute)
{
    // At 14:00, 15:00 gives today, while 03:00 and 14:00 itself give tomorrow, as the moment must
    // lie strictly ahead.
    const QDateTime now = vx::toQDateTime(vx::Now());
    return QDateTime(now.date(), QTime(qBound(0, hour, 23), qBound(0, minute, 59))) > now ? now.date()
                                                                                           : now.date().addDays(1);
}

// The position is the value stored in a trigger: Sunday is 0 in WeekDays, and January, at position
// 0, is month 1 in Months. The form must contain a check box for each name, since the lookups are
// used without a null test.
const char *const kDayBoxes[] = {"chkSun", "chkMon", "chkTue", "chkWed", "chkThu", "chkFri", "chkSat"};
const char *const kMonthBoxes[] = {"chkJan", "chkFeb", "chkMar", "chkApr", "chkMay", "chkJun",
                                   "chkJul", "chkAug", "chkSep", "chkOct", "chkNov", "chkDec"};

// "1, 15,3" as ascending distinct numbers; values outside 1..31 stay, so
// the trigger's check names them.
QList<int> parseDays(const QString &text)
{
    QList<int> days;
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int d = part.toInt(&ok);
        // A part that is no number becomes 0, which is outside the valid days: "15;x 3 15" ends as
        // 0, 3, 15.
        days << (ok ? d : 0);
    }
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

} // namespace

TfrmTaskTrigger::TfrmTaskTrigger(const QString &AJobName, const QList<Trigger> &ATriggers, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmTaskTrigger>()), FModel(new QStringListModel(this)),
      FJobName(AJobName), FTriggers(ATriggers)
{
    ui->setupUi(this);
    // Four digits of the year: a "once" date is never taken for another century.
    QString dateFormat = locale().dateFormat(QLocale::ShortFormat);
    // "dd.MM.yy" becomes "dd.MM.yyyy". Without the test a format that already has "yyyy" would end
    // up with eight.
    if (!dateFormat.contains(QStringLiteral("yyyy")))
        dateFormat.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    ui->edtDate->setDisplayFormat(dateFormat);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLang = new TFormLang(this, QStringLiteral("TfrmTaskTrigger"));
    FLang->Apply();
    setWindowTitle(vx::formatMessage(FLang->Tr(QStringLiteral("IDS_0"), QStringLiteral("%s - Schedule")), {AJobName}));
    // Setting the model gives the view a new selection model, so this must precede the connection
    // to selectionModel() below.
    ui->lbTriggers->setModel(FModel);

    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmTaskTrigger::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnNewTrigger, &QPushButton::clicked, this, &TfrmTaskTrigger::NewTrigger);
    connect(ui->btnDeleteTrigger, &QPushButton::clicked, this, &TfrmTaskTrigger::DeleteTrigger);
    connect(ui->lbTriggers->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { SelectTrigger(current.row()); });
    // activated comes only from a choice by the user, so ShowTrigger can set the box without
    // running TypeChosen. The field signals below also fire on changes made by code, which is why
    // StoreTrigger tests FLoading.
    connect(ui->cbScheduleType, &QComboBox::activated, this, &TfrmTaskTrigger::TypeChosen);
    connect(ui->edtTime, &QTimeEdit::timeChanged, this, &TfrmTaskTrigger::StoreTrigger);
    connect(ui->edtDate, &QDateEdit::dateChanged, this, &TfrmTaskTrigger::StoreTrigger);
    connect(ui->edtDays, &QLineEdit::textChanged, this, &TfrmTaskTrigger::StoreTrigger);
    for (const char *name : kDayBoxes)
        connect(findChild<QCheckBox *>(QString::fromLatin1(name)), &QCheckBox::toggled, this, &TfrmTaskTrigger::StoreTrigger);
    for (const char *name : kMonthBoxes)
        connect(findChild<QCheckBox *>(QString::fromLatin1(name)), &QCheckBox::toggled, this, &TfrmTaskTrigger::StoreTrigger);

    RefreshList();
    SelectTrigger(FTriggers.isEmpty() ? -1 : 0);
}

TfrmTaskTrigger::~TfrmTaskTrigger() = default;

void TfrmTaskTrigger::RefreshList()
{
    QStringList texts;
    for (const Trigger &t : std::as_const(FTriggers))
        texts << vx::cron::DescribeTrigger(t);
    // Setting the strings resets the model and loses the view's current row, so it happens only
    // when a text differs, and the row is then set again. The earlier FLoading value is restored
    // in case a caller had already set it.
    if (FModel->stringList() != texts) {
        const bool wasLoading = FLoading;
        FLoading = true;
        FModel->setStringList(texts);
        if (FCurrent >= 0)
            ui->lbTriggers->setCurrentIndex(FModel->index(FCurrent));
        FLoading = wasLoading;
    }
}

void TfrmTaskTrigger::SelectTrigger(int ARow)
{
    if (FLoading)
        return;
    FCurrent = ARow >= 0 && ARow < FTriggers.size() ? ARow : -1;
    // A click has already moved the view. Calls from NewTrigger, DeleteTrigger or accept have not,
    // so the list is moved here without re-entering this method.
    if (FCurrent >= 0 && ui->lbTriggers->currentIndex().row() != FCurrent) {
        FLoading = true;
        ui->lbTriggers->setCurrentIndex(FModel->index(FCurrent));
        FLoading = false;
    }
    ShowTrigger();
}

void TfrmTaskTrigger::ShowTrigger()
{
    // Without the flag, the first field set would run StoreTrigger and overwrite the trigger with
    // a mix of its own values and those of the one shown before.
    FLoading = true;
    const Trigger t = FCurrent >= 0 ? FTriggers.at(FCurrent) : Trigger();
    FShownType = typeOf(t.Kind);
    ui->cbScheduleType->setCurrentIndex(FShownType);
    ui->edtTime->setTime(QTime(qBound(0, t.Hour, 23), qBound(0, t.Minute, 59)));
    // Other types get the next day on which their time is still ahead, so switching to "once"
    // starts from a date that is not past.
    ui->edtDate->setDate(t.Kind == TriggerKind::Once && t.Date.isValid() ? t.Date : nextDayAt(t.Hour, t.Minute));
    for (int d = 0; d < 7; ++d)
        findChild<QCheckBox *>(QString::fromLatin1(kDayBoxes[d]))->setChecked(t.WeekDays.contains(d));
    QStringList days;
    for (int d : t.MonthDays)
        days << QString::number(d);
    ui->edtDays->setText(days.join(QStringLiteral(", ")));
    // An empty Months means every month, so all twelve boxes are ticked. The list {0} that
    // StoreTrigger writes for no month ticks none.
    for (int m = 1; m <= 12; ++m)
        findChild<QCheckBox *>(QString::fromLatin1(kMonthBoxes[m - 1]))->setChecked(t.Months.isEmpty() || t.Months.contains(m));
    FLoading = false;
    UpdateControls();
}

void TfrmTaskTrigger::UpdateControls()
{
    const bool any = FCurrent >= 0;
    // A custom trigger can be viewed and deleted but not edited. Its crontab time still appears in
    // the line below.
    const bool custom = any && FTriggers.at(FCurrent).Kind == TriggerKind::Custom;
    ui->gbTrigger->setEnabled(any && !custom);
    ui->btnDeleteTrigger->setEnabled(any);
    ui->gbWeekly->setVisible(FShownType == stWeekly);
    ui->gbMonthly->setVisible(FShownType == stMonthly);
    ui->lay5->setRowVisible(ui->edtTime, FShownType != stAtLogon);
    ui->lay5->setRowVisible(ui->edtDate, FShownType == stOnce);
    if (!any)
        ui->lblCronLine->clear();
    else if (FShownType == stAtLogon && !custom)
        ui->lblCronLine->setText(vx::formatMessage(FLang->Tr(QStringLiteral("IDS_3"), QStringLiteral("Autostart entry: %s in %s")),
                                                   {FJobName + QStringLiteral(".desktop"), vx::autostartFolder()}));
    else
        ui->lblCronLine->setText(vx::formatMessage(FLang->Tr(QStringLiteral("IDS_1"), QStringLiteral("Crontab time: %s")),
                                                   {FTriggers.at(FCurrent).CronTimes()}));
    if (custom)
        ui->gbTrigger->setEnabled(false);
}

void TfrmTaskTrigger::StoreTrigger()
{
    if (FLoading || FCurrent < 0 || FTriggers.at(FCurrent).Kind == TriggerKind::Custom)
        return;
    // Starts from an empty trigger, so only values that belong to the type are stored. Ticks of a
    // hidden group stay in their boxes and count again if the user switches back before another
    // trigger is shown.
    Trigger t;
    t.Kind = kindOf(FShownType);
    t.Hour = ui->edtTime->time().hour();
    t.Minute = ui->edtTime->time().minute();
    if (t.Kind == TriggerKind::Once)
        t.Date = ui->edtDate->date();
    if (t.Kind == TriggerKind::Weekly)
        for (int d = 0; d < 7; ++d)
            if (findChild<QCheckBox *>(QString::fromLatin1(kDayBoxes[d]))->isChecked())
                t.WeekDays << d;
    if (t.Kind == TriggerKind::Monthly) {
        t.MonthDays = parseDays(ui->edtDays->text());
        // January and March give {1, 3} and twelve ticks leave Months empty. No tick gives {0},
        // because an empty list would turn "none" into "every month".
        QList<int> months;
        for (int m = 1; m <= 12; ++m)
            if (findChild<QCheckBox *>(QString::fromLatin1(kMonthBoxes[m - 1]))->isChecked())
                months << m;
        // All twelve: every month.
        if (months.size() < 12)
            t.Months = months.isEmpty() ? QList<int>{0} : months;
    }
    FTriggers[FCurrent] = t;
    // Only the list text is renewed, not the fields, so a half-typed "1, " in the days field is
    // not reformatted under the cursor.
    RefreshList();
    UpdateControls();
}

void TfrmTaskTrigger::TypeChosen(int AIndex)
{
    // Set first, because StoreTrigger takes the kind from it and UpdateControls the visible
    // groups.
    FShownType = AIndex;
    StoreTrigger();
}

void TfrmTaskTrigger::NewTrigger()
{
    Trigger t;
    t.Hour = 3;
    FTriggers << t;
    // The new row must be in the model before it can be selected.
    RefreshList();
    SelectTrigger(int(FTriggers.size()) - 1);
}

void TfrmTaskTrigger::DeleteTrigger()
{
    if (FCurrent < 0)
        return;
    const int row = FCurrent;
    FTriggers.removeAt(row);
    // Cleared so that RefreshList selects nothing while the rows shift. Afterwards the row that
    // moved up is selected, or the new last one: of three triggers, deleting row 2 selects row 1,
    // and deleting the only trigger gives -1.
    FCurrent = -1;
    RefreshList();
    SelectTrigger(qMin(row, int(FTriggers.size()) - 1));
}

void TfrmTaskTrigger::accept()
{
    int index = -1;
    const QString problem = vx::cron::ScheduleProblem(FTriggers, vx::toQDateTime(vx::Now()), &index);
    if (!problem.isEmpty()) {
        // Shows the trigger in question before the message appears. The dialog then stays open
        // with the edits kept.
        SelectTrigger(index);
        vx::gui::showWarning(this, problem);
        return;
    }
    QDialog::accept();
}

bool EditJobSchedule(const QString &AJobName, QList<Trigger> &ATriggers, QWidget *AParent)
{
    TfrmTaskTrigger dialog(AJobName, ATriggers, AParent ? AParent : QApplication::activeWindow());
    // On cancel the caller's list is untouched, as the edits were made in the dialog's copy.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ATriggers = dialog.Triggers();
    return true;
}
