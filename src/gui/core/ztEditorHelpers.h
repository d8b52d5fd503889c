#pragma once
// Selection boxes of the project and template editors: lookup tables of the
// data module (each entry carrying its ID), engine and template names, and
// picking entries by ID or by name.
#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;
class TBaseTemplates;
namespace vx {
class ClientDataSet;
}

namespace vx::gui {

// The table's names in the interface language, sorted, each with its ID.
void FillComboFromTable(QComboBox *ACombo, vx::ClientDataSet *ATable);
// Selects the entry carrying AID; nothing selected when none does.
void SelectComboByID(QComboBox *ACombo, int AID);
// The ID of the selected entry; false when none is selected.
bool ComboID(const QComboBox *ACombo, int &AID);
// The names of the data module's engine templates, in template order.
void FillEngineCombo(QComboBox *ACombo);
// The template names of the store; AEmptyFirst adds an empty entry first
// ("no template"). The selection is kept by name where it can be.
void FillTemplateCombo(QComboBox *ACombo, const TBaseTemplates *ATemplates, bool AEmptyFirst);
// Selects the entry of that text ignoring letter case (nothing when none).
void SelectComboByText(QComboBox *ACombo, const QString &AText);

// The lines of a text file (UTF-8, else the system code page); vx::Error
// with the reason when it cannot be read.
QStringList ReadTextLines(const QString &AFileName);

// The lines of a text, each trimmed, empty ones dropped.
QStringList TrimmedLines(const QString &AText);
// The text a text box, selection box or text editor holds; empty for other widgets.
QString ControlText(const QWidget *AControl);
// Whether some text box, selection box or text editor among AControls is
// empty (AEmpty) or holds text (!AEmpty), after trimming.
bool AnyControl(const QList<QWidget *> &AControls, bool AEmpty);

} // namespace vx::gui
