#pragma once
// The optimisation view on a small project, shown and driven as a user
// drives it, with a fake main window and no outside programs.
#include "analysis/ztFixActions.h"
#include "analysis/ztOptimization.h"
#include "base/optimization/OptimizationFixture.h"
#include "core/ztDataModuleReports.h"
#include "core/ztToolRegistry.h"
#include "support/FakeMainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vx::test {

// Runs `act` on the next modal window once it is shown (a dialog or a
// message box), from the event loop the command runs.
inline void onModal(std::function<void(QWidget *)> act, int attempts = 100)
{
    QTimer::singleShot(30, [act, attempts] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (attempts > 0)
                onModal(act, attempts - 1);
            else
                ADD_FAILURE() << "no modal window appeared";
            return;
        }
        act(modal);
    });
}

class OptimizationViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fx = std::make_unique<OptimizationFixture>();
        CurrentProject = fx->project.get();
        DMUserPrompts::OpenDocument = [this](const QString &f) {
            opened << f;
            return true;
        };
    }
    void TearDown() override
    {
        TZTCustomForm::FreeView(view);
        view = nullptr;
        CurrentProject = nullptr;
        ToolProviders() = {};
        OptimizationHooks() = {};
        DMUserPrompts::OpenDocument = nullptr;
        TfrmOptimization::SaveFileDialog = savedSave;
        TfrmOptimization::OpenFileDialog = savedOpen;
        fx.reset();
    }

    // Creates, shows and attaches the view on page 1 or 0.
    void open(int page = 1)
    {
        view = TZTCustomForm::CreateView<TfrmOptimization>();
        view->resize(1300, 800);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view));
        EXPECT_TRUE(view->Attach(1));
        view->PageControl->setCurrentIndex(page);
        QApplication::processEvents();
    }

    void click(QToolBar *bar, QAction *action)
    {
        QWidget *button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << action->objectName().toStdString();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void clickCell(QTreeView *tree, const QModelIndex &index)
    {
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    }
    // Lets posted messages and deferred deletes run.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    std::unique_ptr<OptimizationFixture> fx;
    FakeMainForm mainForm;
    TfrmOptimization *view = nullptr;
    QStringList opened;
    decltype(TfrmOptimization::SaveFileDialog) savedSave = TfrmOptimization::SaveFileDialog;
    decltype(TfrmOptimization::OpenFileDialog) savedOpen = TfrmOptimization::OpenFileDialog;
};

} // namespace vx::test
