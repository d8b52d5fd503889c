#pragma once
// The template picker: choose a template of one store by name, to apply it
// or to save data under a name (a new template or one to replace).
#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TfrmSelectTemplate;
}
class TBaseTemplateItem;
class TBaseTemplates;
class TFormLang;

class TfrmSelectTemplate : public QDialog
{
    Q_OBJECT
public:
    // AForSave: the name can be typed; OK asks before an existing template
    // is replaced.
    TfrmSelectTemplate(TBaseTemplates *ATemplates, bool AForSave, QWidget *parent = nullptr);
    ~TfrmSelectTemplate() override;

    Ui::TfrmSelectTemplate *Form() const { return ui.get(); }
    // The chosen (for save: typed, trimmed) name.
    QString TemplateName() const;

    void accept() override;

private:
    void UpdateOK();

    std::unique_ptr<Ui::TfrmSelectTemplate> ui;
    TFormLang *FLang;
    TBaseTemplates *FTemplates;
    bool FForSave;
};

// The template picked from ATemplates (AName preselected, ignoring letter
// case); nullptr on Cancel.
TBaseTemplateItem *SelectTemplate(TBaseTemplates *ATemplates, const QString &AName,
                                  QWidget *AParent = nullptr);
// The template to write into: the existing one of the typed name (after the
// user agreed to replace it) or a new one of that name added to ATemplates;
// nullptr on Cancel. The caller fills it and saves the store.
TBaseTemplateItem *SelectTemplateForSave(TBaseTemplates *ATemplates, const QString &AName,
                                         QWidget *AParent = nullptr);
