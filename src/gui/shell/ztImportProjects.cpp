/*
 * Gathers old project files in a list dialog, then converts them one after another and opens each
 * result in the main window. The dialog only collects paths: Execute hands them over, and
 * ImportOldProjects passes each to ConvertOldProjectFile, which works without the dialog. Inside
 * the dialog the actions hold the enabled state and the texts; the buttons mirror them, and
 * UpdateActions derives the state from the list.
 */
#include "shell/ztImportProjects.h"

#include "core/ztClasses.h"
#include "core/ztConvertProject.h"
#include "core/FormPlacement.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztUtils.h"
#include "core/ztUtilsText.h"
#include "platform/Settings.h"
#include "platform/Errors.h"
#include "core/ShellPrompts.h"
#include "shell/ztProjects.h"
#include "ui_ztImportProjects.h"

#include <QDir>
#include <QFileInfo>
#include <QStringListModel>

namespace {

// Gives the translated text for the key, or the English one passed in when the table has none.
QString tableText(const QString &key, const QString &english)
{
    // The conversion runs without the dialog: its texts come from the
    // dialog's table all the same.
    static TsiLang *table = [] {
        // Built on the first call and kept for later ones. The application object owns the table,
        // so it must exist before that call and the table must not be used after it is gone.
        auto *lang = new TsiLang(QCoreApplication::instance());
        // A table that cannot be loaded is no error for the user: keys without a text fall back to
        // English.
        try {
            lang->LoadFromFile(QStringLiteral(":/lang/TfrmImportProjects.tsv"));
        } catch (const vx::Error &) {
        }
        return lang;
    }();
    const QString text = table->GetText(key);
    return text.isEmpty() ? english : text;
}

QString vantrixFilter()
{
    // Descriptions and patterns alternate between the bars, so a translation must keep the bars
    // and the patterns.
    return tableText(QStringLiteral("IDS_Filter_Vantrix"),
                     QStringLiteral("Vantrix Projects (*.sit)|*.sit|All Files (*.*)|*.*"));
}

} // namespace

TfrmImportProjects::TfrmImportProjects(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmImportProjects>()), FModel(new QStringListModel(this))
{
    ui->setupUi(this);
    FLang = new TFormLang(this, QStringLiteral("TfrmImportProjects"));
    ui->lstbxProjectList->setModel(FModel);
    for (QAction *a : {ui->actAddProject, ui->actEditProject, ui->actDeleteProject})
        ui->lstbxProjectList->addAction(a);
    // Any shortcut set on an action works through the widgets it was added to. Adding these to the
    // dialog lets them work when the focus is outside the list.
    addAction(ui->actEditProject);
    addAction(ui->actDeleteProject);
    addAction(ui->actHelp);
    // Ties a button to an action in both directions: a click triggers the action, and a change of
    // the action updates the button. Other code therefore enables and translates actions only. The
    // copy happens on a change, not at binding, so the bindings must be made before the texts are
    // applied and UpdateActions runs.
    const auto bind = [](QPushButton *button, QAction *action) {
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::changed, button, [button, action] {
            button->setEnabled(action->isEnabled());
            button->setText(action->text());
        });
    };
    bind(ui->btnAddProject, ui->actAddProject);
    bind(ui->btnEditProject, ui->actEditProject);
    bind(ui->btnDeleteProject, ui->actDeleteProject);
    bind(ui->btnOK, ui->actOK);
    bind(ui->btnCancel, ui->actCancel);
    bind(ui->btnHelp, ui->actHelp);
    connect(ui->actAddProject, &QAction::triggered, this, &TfrmImportProjects::AddProjects);
    connect(ui->actEditProject, &QAction::triggered, this, &TfrmImportProjects::EditProject);
    connect(ui->actDeleteProject, &QAction::triggered, this, &TfrmImportProjects::DeleteProject);
    connect(ui->actOK, &QAction::triggered, this, &QDialog::accept);
    connect(ui->actCancel, &QAction::triggered, this, &QDialog::reject);
    connect(ui->actHelp, &QAction::triggered, this, [this] {
        // Help is the main window's own action, looked up by object name. Without a main window or
        // that action, nothing happens.
        if (QWidget *main = frmMain ? frmMain->Window() : nullptr)
            if (QAction *help = main->findChild<QAction *>(QStringLiteral("acHelpContent")))
                help->trigger();
    });
    // setModel() gives the list a new selection model, so this connection must come after it; made
    // earlier, it would watch the replaced one.
    connect(ui->lstbxProjectList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmImportProjects::UpdateActions);
    // OK depends on the number of rows, which changes only by inserting and removing. Editing a
    // path keeps the count, so data changes need no connection.
    connect(FModel, &QAbstractItemModel::rowsInserted, this, &TfrmImportProjects::UpdateActions);
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, &TfrmImportProjects::UpdateActions);
    FLang->Apply();
    // Where and how large the user left it; centred on its owner the first time.
    if (vx::openSettings()->childGroups().contains(QStringLiteral("ImportProjects")))
        LoadFormPlacement(this, QStringLiteral("ImportProjects"));
    UpdateActions();
}

TfrmImportProjects::~TfrmImportProjects() = default;

void TfrmImportProjects::done(int result)
{
    SaveFormPlacement(this, QStringLiteral("ImportProjects"));
    QDialog::done(result);
}

QAction *TfrmImportProjects::Action(const QString &name) const
{
    return findChild<QAction *>(name);
}

QStringList TfrmImportProjects::Files() const
{
    return FModel->stringList();
}

QString TfrmImportProjects::Filter() const
{
    // Looks in the dialog's own table first, then in the shared one, and last takes the English
    // text.
    return FLang->Tr(QStringLiteral("IDS_Filter_Vantrix"), vantrixFilter());
}

void TfrmImportProjects::UpdateActions()
{
    const bool selected = ui->lstbxProjectList->currentIndex().isValid();
    ui->actEditProject->setEnabled(selected);
    ui->actDeleteProject->setEnabled(selected);
    ui->actOK->setEnabled(FModel->rowCount() > 0);
}

// The list is emptied first, so a cancelled dialog leaves no earlier content in AFiles.
bool TfrmImportProjects::Execute(QStringList &AFiles)
{
    AFiles.clear();
    if (exec() != QDialog::Accepted)
        return false;
    AFiles = Files();
    return true;
}

void TfrmImportProjects::AddProjects()
{
    QString documents;
    GetDocumentsFolder(documents);
    const QStringList chosen = vx::gui::pickOpenFiles(this, windowTitle(), documents, Filter(), true);
    QStringList files = FModel->stringList();
    QModelIndex last;
    for (const QString &file : chosen) {
        // Absolute paths make the comparison below independent of how the file was named.
        const QString path = QFileInfo(file).absoluteFilePath();
        if (files.contains(path, Qt::CaseInsensitive)) {
            vx::gui::showError(this, vx::formatMessage(FLang->Tr(QStringLiteral("IDS_Already_Exists"),
                                                                 QStringLiteral("This project \"%s\" already exists in the import list.")),
                                                       {path}));
            continue;
        }
        // The row is inserted empty and filled afterwards. UpdateActions runs in between, which is
        // harmless because it looks at the count and not at the text.
        FModel->insertRows(FModel->rowCount(), 1);
        last = FModel->index(FModel->rowCount() - 1);
        FModel->setData(last, path);
        // Kept in step with the model, so a path repeated within the same choice is refused as
        // well.
        files << path;
    }
    // The last added file becomes current, which also enables Edit and Delete. When every choice
    // was a duplicate, the current row stays as it was.
    if (last.isValid())
        ui->lstbxProjectList->setCurrentIndex(last);
}

void TfrmImportProjects::EditProject()
{
    const QModelIndex current = ui->lstbxProjectList->currentIndex();
    if (!current.isValid())
        return;
    const QStringList chosen =
        vx::gui::pickOpenFiles(this, windowTitle(), current.data().toString(), Filter(), false);
    if (!chosen.isEmpty())
        FModel->setData(current, QFileInfo(chosen.first()).absoluteFilePath());
}

void TfrmImportProjects::DeleteProject()
{
    const QModelIndex current = ui->lstbxProjectList->currentIndex();
    if (!current.isValid())
        return;
    if (vx::gui::askUser(this, QString(),
                         FLang->Tr(QStringLiteral("IDS_Delete"), QStringLiteral("Are you sure you want to delete the selected item?")))
        == QMessageBox::Yes)
        FModel->removeRows(current.row(), 1);
}

// Converts one file into the documents folder under its own name: with documents in /home/u/Docs,
// /old/shop.sit becomes /home/u/Docs/shop.sit. The questions come first, so each early return
// leaves the open project and the destination as they were.
void ConvertOldProjectFile(QWidget *AParent, const QString &AFileName)
{
    QString destination = QDir(g_DocumentsPath).absoluteFilePath(QFileInfo(AFileName).fileName());
    try {
        if (QFileInfo::exists(destination)) {
            const auto answer = vx::gui::askUser(
                AParent, QString(),
                vx::formatMessage(tableText(QStringLiteral("IDS_30"),
                                            QStringLiteral("File \"%s\" already exists. Do you want to replace it?")),
                                  {destination}),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, QMessageBox::Warning);
            // Cancel gives up this file only; ImportOldProjects still goes on to the next. Yes
            // keeps the destination, and No asks for another name, where an empty answer also
            // gives up.
            if (answer == QMessageBox::Cancel)
                return;
            if (answer == QMessageBox::No) {
                destination = vx::gui::pickSaveFile(AParent, QString(), destination, vantrixFilter());
                if (destination.isEmpty())
                    return;
            }
        }
        // Converting a file onto itself would overwrite it while it is read.
        if (vx::sameFile(AFileName, destination)) {
            vx::gui::showWarning(AParent, vx::formatMessage(tableText(QStringLiteral("IDS_SameFile"),
                                                                      QStringLiteral("The project \"%s\" cannot be converted into its own file. Choose another name.")),
                                                            {AFileName}));
            return;
        }
        if (frmMain && !frmMain->CanCloseProject())
            return;
        // Closed before the converter writes, since the destination may be the file of the open
        // project.
        if (frmMain)
            frmMain->CloseProject();
        // Every result but Converted becomes a vx::Error, so one handler below shows the message
        // for all of them.
        switch (vx::convertOldProject(AFileName, destination)) {
        case vx::ConvertResult::Converted:
            break;
        case vx::ConvertResult::LibraryMissing:
            throw vx::Error(tableText(QStringLiteral("IDS_27"), QStringLiteral("Error loading conversion library libHalvret.so.")));
        case vx::ConvertResult::SameFile:
            throw vx::Error(vx::formatMessage(tableText(QStringLiteral("IDS_SameFile"), QStringLiteral("The project \"%s\" cannot be converted into its own file.")),
                                              {AFileName}));
        case vx::ConvertResult::Failed:
            throw vx::Error(tableText(QStringLiteral("IDS_32"), QStringLiteral("Error converting to the new project format.")));
        }
        vx::gui::showInformation(
            AParent, vx::formatMessage(tableText(QStringLiteral("IDS_31"),
                                                 QStringLiteral("Project was converted to the new format and saved as \"%s\". "
                                                                "It is highly recommended to open the project properties and update remaining options.")),
                                       {destination}));
        // The main window and the project list may each be absent; the conversion is complete by
        // now, and only the steps that show it are skipped.
        if (frmMain)
            frmMain->SelectNavItem(0, 0);
        if (frmProjects)
            frmProjects->Refresh();
        if (frmMain)
            frmMain->OpenProject(destination);
    } catch (const vx::Error &e) {
        vx::gui::showWarning(AParent, e.message());
        // The error may also come from opening the result, so the project is closed here to leave
        // none half open.
        if (frmMain)
            frmMain->CloseProject();
    }
}

void ImportOldProjects(QWidget *AParent)
{
    QStringList files;
    {
        // The inner block destroys the dialog before the first conversion, so the messages that
        // follow belong to AParent.
        TfrmImportProjects dialog(AParent);
        if (!dialog.Execute(files))
            return;
    }
    // Each file is opened once converted and closed again by the next one. When three files all
    // succeed, the third is the one left open.
    for (const QString &file : std::as_const(files))
        ConvertOldProjectFile(AParent, file);
}
