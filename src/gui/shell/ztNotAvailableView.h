#pragma once
// The view shown for a navigation item whose tool is not built yet: its
// caption and one line saying so.
#include "core/ztBaseForm.h"

class QLabel;
class TFormLang;

// Key and English text of the notice, in the main window's key table.
inline constexpr const char *kNotAvailableKey = "strNotAvailable";
inline constexpr const char *kNotAvailableText = "This tool is not available yet.";

class TfrmNotAvailable : public TZTCustomForm
{
    Q_OBJECT
public:
    explicit TfrmNotAvailable(int AGroup, QWidget *parent = nullptr);

    // Takes the caption of the item (AGroup, AView).
    bool Attach(int AView) override;

private:
    void showTexts(int AView);

    int m_group;
    TFormLang *m_lang;
    QLabel *m_label;
};
