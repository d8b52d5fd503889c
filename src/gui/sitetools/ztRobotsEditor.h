#pragma once
// The robots.txt editor view of the main window (Tools group, view 6): local
// robots.txt files the user creates or opens, as a tree and as text.
#include "core/ztBaseForm.h"

class TRobotsEditorFrame;

class TfrmRobotsEditor : public TZTCustomForm
{
    Q_OBJECT
public:
    static constexpr int kGroup = 6;
    static constexpr int kView = 6;

    explicit TfrmRobotsEditor(QWidget *AParent = nullptr);
    ~TfrmRobotsEditor() override;

    bool Attach(int AView) override;
    void CloseProject() override;
    bool CanClose() override;
    void LoadSettings() override;
    void SaveSettings() override;

    TRobotsEditorFrame *Editor() const { return m_editor; }

private:
    void showStatus(bool AAttaching);

    TRobotsEditorFrame *m_editor;
};

extern TfrmRobotsEditor *frmRobotsEditor;
