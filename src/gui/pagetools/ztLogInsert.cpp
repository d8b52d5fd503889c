/*
 * Shows a finished log text, passed in once at construction, in a dialog's memo.
 */
#include "pagetools/ztLogInsert.h"

#include "ui_ztLogInsert.h"

TfrmInsertLog::TfrmInsertLog(const QString &AText, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmInsertLog>())
{
    ui->setupUi(this);
    ui->memLog->setPlainText(AText);
}

TfrmInsertLog::~TfrmInsertLog() = default;
