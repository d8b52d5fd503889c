/*
 * Replaces the application's main window with plain public state: a test sets the answers
 * beforehand, lets a view call through frmMain, then reads back what was asked. Project commands
 * go into one list in call order, while navigation, status texts and progress are kept separately.
 * Nothing is opened, saved or closed for real.
 */
#pragma once
// A main window for view tests: records what the views ask of it and installs
// itself as frmMain for its lifetime.
#include "core/ztBaseForm.h"
#include "core/ztMainFormIntf.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace vx::test {

class FakeMainForm : public TfrmMainBase
{
public:
    // The old frmMain is saved before being overwritten, so fakes may nest, provided they are
    // destroyed in reverse order.
    FakeMainForm() : m_previous(frmMain) { frmMain = this; }
    ~FakeMainForm() override { frmMain = m_previous; }

    // Points to a member, so it is valid only as long as the fake; a QApplication must exist
    // before the fake is built.
    QWidget *Window() override { return &window; }
    void OpenProject(const QString &f) override { calls << QStringLiteral("OpenProject ") + f; }
    bool CanOpenProject(const QString &) override { return canOpen; }
    bool CanCloseProject() override { return canClose; }
    void CloseProject() override { calls << QStringLiteral("CloseProject"); }
    // The call is logged before the hook runs, so onSave already finds it in calls. An unset hook
    // is skipped, as calling an empty std::function throws.
    void SaveProject() override
    {
        calls << QStringLiteral("SaveProject");
        if (onSave)
            onSave();
    }
    void NewProject() override { calls << QStringLiteral("NewProject"); }
    void InitializeProject() override { calls << QStringLiteral("InitializeProject"); }
    void SelectNavItem(int g, int v) override { navigations << qMakePair(g, v); }
    // A pair that was not registered gives nullptr and adds no entry. The fake does not delete
    // registered forms.
    TZTCustomForm *GetView(int g, int v) override { return views.value(qMakePair(g, v)); }
    TZTCustomForm *AttachedForm() override { return attached; }
    void UpdateStatus() override {}
    // Keeps only the latest text of each panel.
    void SetStatusText(int panel, const QString &t) override { status[panel] = t; }
    int Progress() const override { return progress; }
    int ProgressMax() const override { return progressMax; }
    void SetProgress(int v) override { progress = v; }
    void SetProgressMax(int v) override { progressMax = v; }
    bool Filtered() const override { return filtered; }
    void SetFiltered(bool v) override { filtered = v; }
    void SetTaskbarProgress(int v, int m) override { taskbar = qMakePair(v, m); }
    void LoadReportTempates(QMenu *) override { calls << QStringLiteral("LoadReportTempates"); }
    QMenu *EditPopupMenu() override { return nullptr; }

    QWidget window;
    bool canOpen = true;
    bool canClose = true;
    std::function<void()> onSave;
    QStringList calls;
    QList<QPair<int, int>> navigations;
    QMap<QPair<int, int>, TZTCustomForm *> views;
    TZTCustomForm *attached = nullptr;
    QMap<int, QString> status;
    int progress = 0, progressMax = 0;
    bool filtered = false;
    QPair<int, int> taskbar{0, 0};

private:
    TfrmMainBase *m_previous;
};

} // namespace vx::test
