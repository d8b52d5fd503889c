#pragma once
// The update settings dialog: how automatic checks behave (g_UpdateMode) and
// how often they run (g_UpdateInterval, 1 to 30 days).
#include <QDialog>

#include <memory>

namespace Ui {
class TfrmUpdateSettings;
}
class TFormLang;
class TsiLangDispatcher;

class TfrmUpdateSettings : public QDialog
{
    Q_OBJECT
public:
    // Dispatcher: the language of the update service's windows (may be null).
    explicit TfrmUpdateSettings(QWidget *parent = nullptr, TsiLangDispatcher *Dispatcher = nullptr);
    ~TfrmUpdateSettings() override;

    // Shows the stored values.
    void LoadValues();
    // Stores the choices in the settings variables (the caller saves them).
    void StoreValues() const;

private:
    void updateControls();

    std::unique_ptr<Ui::TfrmUpdateSettings> ui;
    TFormLang *m_lang;
};

// Shows the dialog modally; on OK the choices go to g_UpdateMode and
// g_UpdateInterval (in memory) and the result is true.
bool ShowUpdateSettings(QWidget *Parent, TsiLangDispatcher *Dispatcher = nullptr);
