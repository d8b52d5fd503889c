#pragma once
// The planner's about box: icon, product, version and maker.
#include <QDialog>

#include <memory>

namespace Ui {
class AboutTaskPlannerForm;
}

namespace taskplanner {

class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
    ~TfrmAbout() override;

private:
    std::unique_ptr<Ui::AboutTaskPlannerForm> ui;
};

// The planner's icon (the program's main icon).
QIcon PlannerIcon();

} // namespace taskplanner
