/*
 * Lets the user tick the checks of the default analysis in a working tree and hands the result
 * over when the dialog is accepted. The constructor fills m_selection, and the tree model reads
 * and changes that same object through a pointer, so boxes, import and export share one state.
 * Changes made past the model, as by an import, need a RefreshAll to become visible. Cancel closes
 * without calling Apply, so neither ticks nor an imported list take effect that way.
 */
#include "analysis/ztAnalysisSettings.h"

#include "analysis/ztAnalysisTreeModel.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "platform/Errors.h"

#include "ui_ztAnalysisSettings.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

namespace {
const char *const kFilter = ".DAT Files (*.dat);;Any Files (*)";
}

TfrmAnalysisSettings::TfrmAnalysisSettings(QWidget *AParent, bool ALocalProject)
    : QDialog(AParent), ui(new Ui::frmAnalysisSettings)
{
    ui->setupUi(this);
    m_lang = new TFormLang(this, QStringLiteral("frmAnalysisSettings"));
    // Filled before the model exists, so no reset has to be announced. The model keeps only a
    // pointer to m_selection and does not own it.
    m_selection.Fill(ALocalProject, DefaultAnalysisItem);
    m_model = new TAnalysisTreeModel(&m_selection, this);
    // Going from no caption to one changes the column count and resets the model; doing it before
    // expandAll keeps the tree open. A single caption limits the tree to its titles.
    m_model->SetColumnCaptions({m_lang->Tr(QStringLiteral("vtAnalysis.Col0"), QStringLiteral("Element"))});
    ui->vtAnalysis->setModel(m_model);
    ui->vtAnalysis->expandAll();

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmTree"));
    m_popup->addAction(ui->acCheckAll);
    m_popup->addAction(ui->acUncheckAll);
    // The tree gets the same two actions as the menu, so a shortcut set on them works without
    // opening the popup.
    ui->vtAnalysis->addAction(ui->acCheckAll);
    ui->vtAnalysis->addAction(ui->acUncheckAll);
    connect(ui->vtAnalysis, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popup->popup(ui->vtAnalysis->viewport()->mapToGlobal(p)); });
    connect(ui->acCheckAll, &QAction::triggered, this, [this] { checkAll(true); });
    connect(ui->acUncheckAll, &QAction::triggered, this, [this] { checkAll(false); });

    connect(ui->btnImport, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, m_lang->Tr(QStringLiteral("OpenDialog.Title"),
                                            QStringLiteral("Import selection from file")));
        dialog.setNameFilter(QString::fromLatin1(kFilter));
        dialog.setDefaultSuffix(QStringLiteral("dat"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            ImportFrom(dialog.selectedFiles().first());
    });
    connect(ui->btnExport, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, m_lang->Tr(QStringLiteral("SaveDialog.Title"),
                                            QStringLiteral("Export selection to file")));
        dialog.setNameFilter(QString::fromLatin1(kFilter));
        // A name typed without an extension gets this one, so "mine" is saved as "mine.dat".
        dialog.setDefaultSuffix(QStringLiteral("dat"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            ExportTo(dialog.selectedFiles().first());
    });
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(size());
}

TfrmAnalysisSettings::~TfrmAnalysisSettings()
{
    // Frees only the struct of pointers; the widgets it points to are children of the dialog and
    // go with it.
    delete ui;
}

void TfrmAnalysisSettings::warn(const QString &AText)
{
    QMessageBox::warning(this, QApplication::applicationDisplayName(), AText);
}

void TfrmAnalysisSettings::checkAll(bool AChecked)
{
    m_model->CheckAll(AChecked);
}

bool TfrmAnalysisSettings::ImportFrom(const QString &AFileName)
{
    try {
        // The file is read completely before the selection is touched, so a read error leaves the
        // ticks as they were.
        const QStringList ids = TAnalysisSelection::ReadIDFile(AFileName);
        m_selection.ImportIDs(ids);
        m_model->RefreshAll();
        return true;
    } catch (const vx::Error &e) {
        warn(e.message());
        return false;
    }
}

bool TfrmAnalysisSettings::ExportTo(const QString &AFileName)
{
    try {
        // The file holds the excluded IDs, that is the complement of what is ticked, not the
        // ticked ones.
        TAnalysisSelection::WriteIDFile(AFileName, m_selection.ExcludedIDs());
        return true;
    } catch (const vx::Error &e) {
        warn(e.message());
        return false;
    }
}

void TfrmAnalysisSettings::accept()
{
    // Applied before the base class closes the dialog, so a caller that sees Accepted from exec
    // finds the new exclusion list in place.
    m_selection.Apply();
    QDialog::accept();
}

bool ShowAnalysisSettings(QWidget *AParent, bool ALocalProject)
{
    TfrmAnalysisSettings dialog(AParent, ALocalProject);
    return dialog.exec() == QDialog::Accepted;
}
