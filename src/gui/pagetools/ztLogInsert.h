#pragma once
// The "Insert Log" dialog: one line per file of a meta-tag insertion.
#include <QDialog>

#include <memory>

namespace Ui {
class frmInsertLog;
}

class TfrmInsertLog : public QDialog
{
    Q_OBJECT
public:
    TfrmInsertLog(const QString &AText, QWidget *parent);
    ~TfrmInsertLog() override;

private:
    std::unique_ptr<Ui::frmInsertLog> ui;
};
