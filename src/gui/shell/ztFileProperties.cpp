/*
 * Adds up the files, folders and bytes of the given paths once, in the constructor, and shows them
 * in a modal window. A single path gets its own name, type and date; several share one summary,
 * with the location taken from the first.
 */
#include "shell/ztFileProperties.h"

#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztUtilsText.h"
#include "ui_ztFileProperties.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>

namespace {

// Files and folders below a folder and their total size (links not followed).
void countFolder(const QString &folder, qint64 &size, int &files, int &folders)
{
    // Hidden and system entries are asked for explicitly, as the iterator would otherwise leave
    // them out of the totals.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // isDir() follows links, so a link to a folder needs the second test. It then counts as
        // one file of 0 bytes.
        if (info.isDir() && !info.isSymLink())
            ++folders;
        else {
            ++files;
            size += info.isSymLink() ? 0 : info.size();
        }
    }
}

} // namespace

TfrmFileProperties::TfrmFileProperties(QWidget *parent, const QStringList &paths)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmFileProperties>())
{
    ui->setupUi(this);
    FLang = new TFormLang(this, QStringLiteral("TfrmFileProperties"));
    FLang->Apply();

    qint64 size = 0;
    int files = 0, folders = 0;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink()) {
            // A lone folder holding 3 files and 1 subfolder shows 3 files and 1 folder. Selected
            // together with one more file, it counts itself too: 4 files and 2 folders.
            if (paths.size() > 1)
                ++folders; // one folder alone: what it contains
            countFolder(path, size, files, folders);
        } else {
            ++files;
            size += info.size();
        }
    }
    const QString contains = vx::formatMessage(
        FLang->Tr(QStringLiteral("IDS_Contains"), QStringLiteral("%d files, %d folders")),
        {QString::number(files), QString::number(folders)});
    // value(0) gives an empty string for an empty list, where first() would need at least one
    // entry.
    const QFileInfo first(paths.value(0));
    if (paths.size() == 1) {
        const bool isFolder = first.isDir();
        setWindowTitle(vx::formatMessage(FLang->Tr(QStringLiteral("Caption1"), QStringLiteral("%s Properties")),
                                         {first.fileName()}));
        ui->lblName->setText(first.fileName());
        ui->lblType->setText(isFolder ? FolderTypeName : ProjectTypeName);
        ui->lblModified->setText(first.lastModified().toString(DateTimeFormat));
        ui->lblContains->setText(contains);
        // For a single file the count would just say one file, so the caption and its value are
        // hidden together.
        ui->lblContainsCaption->setVisible(isFolder);
        ui->lblContains->setVisible(isFolder);
    } else {
        ui->lblName->setText(vx::formatMessage(FLang->Tr(QStringLiteral("IDS_Items"), QStringLiteral("%d items")),
                                               {QString::number(paths.size())}));
        ui->lblType->setText(FLang->Tr(QStringLiteral("IDS_Mixed"), QStringLiteral("Several items")));
        ui->lblContains->setText(contains);
        ui->lblModifiedCaption->hide();
        ui->lblModified->hide();
    }
    ui->lblLocation->setText(QDir::toNativeSeparators(first.absolutePath()));
    // Both values are filled in by one arg() call, so a percent sign in the first text cannot be
    // taken for a place marker.
    ui->lblSize->setText(QStringLiteral("%1 (%2 bytes)")
                             .arg(FormatFileSize(QString(), size), QLocale().toString(size)));
    // The minimum comes before adjustSize(), so short texts cannot shrink the window below 420
    // pixels wide.
    setMinimumWidth(420);
    adjustSize();
}

TfrmFileProperties::~TfrmFileProperties() = default;

void ShowFilePropertiesDialog(QWidget *parent, const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    TfrmFileProperties dialog(parent, paths);
    dialog.exec();
}
