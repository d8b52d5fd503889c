#pragma once
// The common base of every feature view and the private window messages that
// pass between the main window, the progress windows and the views.
//
// A view is created once, on first use, by the main window's view factory
// (CreateView below runs LoadSettings), docked and undocked by the main
// window, and freed with FreeView (SaveSettings first), never by a plain
// delete: a base-class destructor cannot reach the derived SaveSettings.
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

class TZTProject;

// Message numbers in the application's event range.
constexpr int WM_DEFERREDSTART = 0xB0E7;
constexpr int WM_ANALYSISCONTROL = 0xB0E8;
constexpr int WM_CANCELTASK = 0xB0E9;

// A posted window message: a custom event of its own type with the two values.
class TWindowMessageEvent : public QEvent
{
public:
    TWindowMessageEvent(int msg, qintptr wParam, qintptr lParam)
        : QEvent(QEvent::Type(msg)), WParam(wParam), LParam(lParam) {}
    int Msg() const { return int(type()); }
    const qintptr WParam;
    const qintptr LParam;
};

// Posts a message; the receiver acts on its next pass of the event loop. A
// null target posts nothing. Qt drops events of a receiver that is deleted
// before they are delivered.
void PostWindowMessage(QObject *target, int msg, qintptr wParam = 0, qintptr lParam = 0);

class TZTCustomForm : public QWidget
{
    Q_OBJECT
public:
    explicit TZTCustomForm(QWidget *parent = nullptr);
    ~TZTCustomForm() override;

    virtual int GetActiveView() { return FActiveView; }
    virtual void SetActiveView(int Value) { FActiveView = Value; }
    virtual void LoadSettings() {}
    virtual void SaveSettings() {}
    virtual bool Attach(int AView) { return true; }
    virtual bool Deattach() { return true; }
    virtual void CloseProject() {}
    virtual void InitProject(TZTProject *AProject) {}
    // Asked before the project or the program is closed: a view with unsaved
    // work of its own asks the user; false keeps both open.
    virtual bool CanClose() { return true; }

    int ActiveView() { return GetActiveView(); }
    // The text shown above the docked view and in the history.
    QString Caption() const { return windowTitle(); }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }

    // Every view that exists, in creation order (the application's form order).
    static QList<TZTCustomForm *> AllViews();

    // Creates a view and reads its settings once.
    template <class T, class... Args>
    static T *CreateView(Args &&...args)
    {
        T *view = new T(std::forward<Args>(args)...);
        view->LoadSettings();
        return view;
    }
    // Writes the view's settings once, then frees it. Null does nothing.
    static void FreeView(TZTCustomForm *view);

protected:
    // A posted window message arrived (see the WM_ constants).
    virtual void WindowMessage(int Msg, qintptr WParam, qintptr LParam) {}
    bool event(QEvent *e) override;

    int FActiveView = 0;
    int FHelpContext = 0;

private:
    bool m_settingsSaved = false;
};
