#pragma once
// Our own small properties window of files and folders, for a desktop whose
// file manager offers none over D-Bus.
#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class TfrmFileProperties;
}
class TFormLang;

class TfrmFileProperties : public QDialog
{
    Q_OBJECT
public:
    TfrmFileProperties(QWidget *parent, const QStringList &paths);
    ~TfrmFileProperties() override;

private:
    std::unique_ptr<Ui::TfrmFileProperties> ui;
    TFormLang *FLang;
};

// Shows the window modally for the files and folders.
void ShowFilePropertiesDialog(QWidget *parent, const QStringList &paths);
