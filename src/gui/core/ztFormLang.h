#pragma once
// A window's localisation: its own key table (":/lang/<name>.tsv", optional)
// with the data module's common table as fallback, switched with the
// data module's language dispatcher.
//
// Widget texts: the key is the widget's objectName (the spec's control name);
// its text becomes the widget's text (buttons, labels, check boxes, actions),
// title (group boxes, menus), tab text (a tab page's name) or placeholder
// (line edits). "<name>.Hint" becomes the tool tip, "Caption" the window
// title, "<name>.Items" (lines split at "\n") a combo box's item texts by
// index. A missing key leaves the text from the .ui file, which is English.
#include "core/ztLocalization.h"

class QWidget;

class TFormLang : public TsiLang
{
    Q_OBJECT
public:
    TFormLang(QWidget *form, const QString &tableName);

    // Applies every key of the tables to the form's widgets. The window calls
    // it once its widgets exist; it runs again on every language change.
    void Apply();
    // The key's text; `fallback` when no table has it.
    QString Tr(const QString &key, const QString &fallback = QString()) const;

signals:
    // After Apply ran for a language change: windows refresh texts they built.
    void LanguageApplied();

private:
    QWidget *m_form;
};
