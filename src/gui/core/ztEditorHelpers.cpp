/*
 * Fills and reads the selection boxes of the editors, and turns text files and text controls into
 * strings. The fill functions empty the box first; those for tables and engines end with nothing
 * selected, while the template one puts the earlier choice back by its text. Only table entries
 * carry an ID, so selecting by ID and reading the ID back work on boxes filled from a table.
 */
#include "core/ztEditorHelpers.h"

#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztTemplates.h"
#include "platform/Errors.h"
#include "web/ThisAndThat.h"
#include "web/ztRankEngines_v7.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

namespace vx::gui {

void FillComboFromTable(QComboBox *ACombo, vx::ClientDataSet *ATable)
{
    ACombo->clear();
    if (!ATable)
        return;
    // The ID becomes the entry's user data, the role findData and currentData look at by default,
    // so SelectComboByID and ComboID can find it.
    for (const auto &[name, id] : vx::comboItemsFromTable(ATable, g_Language))
        ACombo->addItem(name, id);
    // Qt selects the first entry added to an empty box by itself; without this line that name
    // would look like the user's choice.
    ACombo->setCurrentIndex(-1);
}

void SelectComboByID(QComboBox *ACombo, int AID)
{
    // findData gives -1 for an unknown ID, and index -1 clears the selection.
    ACombo->setCurrentIndex(ACombo->findData(AID));
}

bool ComboID(const QComboBox *ACombo, int &AID)
{
    // An entry without data, as FillTemplateCombo adds, also counts as no ID. AID keeps its old
    // value on false.
    if (ACombo->currentIndex() < 0 || !ACombo->currentData().isValid())
        return false;
    AID = ACombo->currentData().toInt();
    return true;
}

void FillEngineCombo(QComboBox *ACombo)
{
    ACombo->clear();
    if (DM && DM->RankEngines)
        for (int i = 0; i < DM->RankEngines->Engines()->Count(); ++i)
            ACombo->addItem(DM->RankEngines->Engines()->Items(i)->Text);
    ACombo->setCurrentIndex(-1);
}

void FillTemplateCombo(QComboBox *ACombo, const TBaseTemplates *ATemplates, bool AEmptyFirst)
{
    // Has to be read before clear(), which empties the current text.
    const QString selected = ACombo->currentText();
    ACombo->clear();
    if (AEmptyFirst)
        ACombo->addItem(QString());
    for (int i = 0; ATemplates && i < ATemplates->Count(); ++i)
        ACombo->addItem(ATemplates->Items(i)->Name);
    SelectComboByText(ACombo, selected);
}

void SelectComboByText(QComboBox *ACombo, const QString &AText)
{
    ACombo->setCurrentIndex(ACombo->findText(AText, Qt::MatchFixedString));
}

QStringList ReadTextLines(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    // The file is opened here only to get the reason for a failure; LoadTextFile then opens it
    // again by name.
    file.close();
    QStringList lines;
    LoadTextFile(lines, AFileName);
    return lines;
}

QStringList TrimmedLines(const QString &AText)
{
    QStringList lines;
    // "\r\n" stands first so that a pair counts as one break: "a\r\n\r\n b " splits into "a", ""
    // and " b ", which gives "a" and "b".
    for (const QString &line : AText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

QString ControlText(const QWidget *AControl)
{
    if (auto *e = qobject_cast<const QLineEdit *>(AControl))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(AControl))
        return c->currentText();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(AControl))
        return p->toPlainText();
    if (auto *t = qobject_cast<const QTextEdit *>(AControl))
        return t->toPlainText();
    return QString();
}

bool AnyControl(const QList<QWidget *> &AControls, bool AEmpty)
{
    for (const QWidget *w : AControls)
        if (ControlText(w).trimmed().isEmpty() == AEmpty)
            return true;
    return false;
}

} // namespace vx::gui
