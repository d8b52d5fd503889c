#pragma once
// The planner's "Options": start with the session, and whether the close
// button keeps the planner in the notification area.
#include <QDialog>

#include <memory>

namespace Ui {
class TaskPlannerOptionsForm;
}

namespace taskplanner {

class TfrmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget *parent = nullptr);
    ~TfrmOptions() override;

    // Applies the values: the autostart entry and g_UseCloseAsMinimize.
    // vx::Error when the entry cannot be written or removed.
    void Apply();

private:
    std::unique_ptr<Ui::TaskPlannerOptionsForm> ui;
};

// Shows "Options" modally; on OK applies and saves its values (a failure is
// shown) and returns true.
bool ShowPlannerOptions(QWidget *parent);

} // namespace taskplanner
