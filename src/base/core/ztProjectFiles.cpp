/*
 * Does the project browser's work on disk and reports most failures as false plus a text, but
 * duplicating and following a move throw. The functions don't call one another, so the caller
 * keeps the order: canMoveInto and projectFileRefusal before a change, moveNoReplace for the
 * change itself, followMovedProjects after it. Deleting and clearing must load the project first,
 * because its data folder is found only through the ProjectID stored in the file.
 */
#include "core/ztProjectFiles.h"

#include "core/ztClasses.h"
#include "core/ztCronJobs.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "core/ztUtilsText.h"
#include "generalutils/ComponentStream.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "platform/LockFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace vx {

namespace {

QString cleanFolder(const QString &path)
{
    QString p = QDir::cleanPath(path);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

bool existsAtAll(const QString &path)
{
    // A broken link names something too: creating over it would fail.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// The project's title and address are its first two properties; a few more
// are allowed in case an older file starts differently.
constexpr int kHeaderBytes = 64 * 1024;
constexpr int kHeaderProperties = 8;

} // namespace

// The name is only looked up, not reserved, so creating it can still fail. nameOf must give a
// different name for each n: with a constant name that exists, the loop would not end.
QString firstFreeName(const QString &folder, const std::function<QString(int n)> &nameOf)
{
    const QString prefix = cleanFolder(folder) + QLatin1Char('/');
    for (int n = 1;; ++n) {
        const QString candidate = prefix + nameOf(n);
        if (!existsAtAll(candidate))
            return candidate;
    }
}

// A NUL has to be refused because the C calls here take the name as a C string and would see only
// the part before it.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool moveNoReplace(const QString &from, const QString &to, QString &error)
{
    error.clear();
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // errno is copied at once, since the calls that follow may overwrite it.
    int code = errno;
    if (code == EINVAL || code == ENOSYS) {
        // A file system without the no-replace rename: look first, then rename.
        if (existsAtAll(to)) {
            // No system call failed here, so the code is set by hand to give the same text as the
            // no-replace rename would.
            code = EEXIST;
        } else if (::rename(source.constData(), target.constData()) == 0) {
            return true;
        } else {
            code = errno;
        }
    }
    error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

// Creates a single level, and an existing folder counts as a failure, unlike with mkpath. The mode
// 0777 is narrowed by the process's umask.
bool makeFolder(const QString &path, QString &error)
{
    error.clear();
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return true;
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool canMoveInto(const QString &item, const QString &targetFolder)
{
    const QString source = cleanFolder(item);
    const QString target = cleanFolder(targetFolder);
    if (source.isEmpty() || target.isEmpty())
        return false;
    const QString parent = QFileInfo(source).path();
    // Moving "/p/a.x" into "/P" stops here: the parent "/p" equals the target when case is
    // ignored.
    if (parent.compare(target, Qt::CaseInsensitive) == 0)
        return false; // already there
    if (target.compare(source, Qt::CaseInsensitive) == 0)
        return false; // into itself
    // The added slash makes the prefix end at a whole component. For the item "/p/ab", the target
    // "/p/ab/c" starts with "/p/ab/" and is refused, while "/p/abc" does not and is allowed.
    return !target.startsWith(source + QLatin1Char('/'), Qt::CaseInsensitive); // below itself
}

bool readProjectHeader(const QString &fileName, QString &title, QString &url)
{
    title.clear();
    url.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Project files can be large and a browser lists many of them, so only the first 64 KB are
    // read and parsed.
    const QByteArray start = file.read(kHeaderBytes);
    bool any = false;
    int seen = 0;
    // The callback returns true to go on. Properties that are not text count towards the limit as
    // well, so the eighth one ends the search even if neither name was found.
    stored::readLeadingProperties(start, [&](const QString &name, const stored::StreamValue &value) {
        if (value.isText()) {
            if (name == QLatin1String("Title")) {
                title = value.text;
                any = true;
            } else if (name == QLatin1String("URL")) {
                url = value.text;
                any = true;
                return false; // declared after the title: nothing more to look for
            }
        }
        return ++seen < kHeaderProperties;
    });
    return any;
}

// The copy needs its own ProjectID because the data folder is derived from it: with a shared ID,
// deleting or clearing one project would remove the other's data.
void duplicateProjectFile(const QString &fileName, const QString &copyName)
{
    QFile source(fileName);
    // This stands outside the try block on purpose. QFile::copy refuses an existing target, and
    // the clean-up below would then delete a file that was there before.
    if (!source.copy(copyName))
        throw Error(source.errorString());
    try {
        TZTProject copy;
        copy.LoadFromFile(copyName);
        copy.SetProjectID(CreateProjectID());
        copy.SaveToFile(copyName);
    } catch (...) {
        QFile::remove(copyName);
        throw;
    }
}

ProjectFileRefusal projectFileRefusal(const QString &fileName, const QString &currentFile,
                                      QString &owner)
{
    owner.clear();
    // The open project must be recognised before the lock is read, or our own lock would be
    // reported as another program's. owner stays empty in this case.
    if (!currentFile.isEmpty()
        && QFileInfo(fileName).absoluteFilePath() == QFileInfo(currentFile).absoluteFilePath())
        return ProjectFileRefusal::OpenProject;
    // Any holder but our own open project is another program: the same user
    // may run an unattended job on it while this window is open.
    TLockFileRec rec;
    bool byOther = false;
    if (ReadLockFile(fileName, rec, byOther)) {
        owner = rec.Owner;
        return ProjectFileRefusal::LockedByOther;
    }
    return ProjectFileRefusal::None;
}

void followMovedProjects(const QString &from, const QString &to)
{
    // An empty result leaves g_LastProject as it is. The jobs come second because rewriting them
    // may throw, and the last project has to be updated by then.
    const QString last = cron::MovedPath(g_LastProject, from, to);
    if (!last.isEmpty())
        g_LastProject = last;
    cron::FollowMovedProjects(from, to);
}

bool folderHoldsOpenProject(const QString &folder)
{
    // The pattern has to match the suffix that GetLockFileName appends. A lock file left behind by
    // an ended run is found too, but does not count because nobody holds it.
    QDirIterator it(folder, {QStringLiteral("*.~lock")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (LockFile::isHeld(it.next()))
            return true;
    return false;
}

bool deleteProjectFile(const QString &fileName, QString &error)
{
    error.clear();
    try {
        TZTProject project;
        project.LoadFromFile(fileName);
        // The data folder goes first: once the project file is gone, nothing names the ID that
        // leads to it. A project without a GUID has no such folder, and only its file is removed.
        if (IsGuid(project.ProjectID()))
            DeleteProjectFolder(&project);
    } catch (const Error &e) {
        error = e.message();
        return false;
    }
    QFile file(fileName);
    if (!file.remove()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool clearProjectCache(const QString &fileName, QString &error)
{
    error.clear();
    TZTProject project;
    try {
        project.LoadFromFile(fileName);
    } catch (...) {
        return true; // nothing known about it: nothing to clear
    }
    if (!IsGuid(project.ProjectID()))
        return true;
    // The path is needed for the existence test and the message only; deleteProjectDataFolder
    // works it out again from the ID.
    const auto folder = projectDataFolder(project.ProjectID());
    if (!folder || !QFileInfo::exists(*folder))
        return true;
    if (!deleteProjectDataFolder(project.ProjectID())) {
        error = QStringLiteral("Cannot delete the folder \"%1\" completely.")
                    .arg(QDir::toNativeSeparators(*folder));
        return false;
    }
    return true;
}

QString SiteAgeToStr(TDateTime ADate, TDateTime ANow, const QString &unknownText,
                     const QString &monthsFormat, const QString &yearsFormat)
{
    if (ADate < 1 || ADate > ANow)
        return unknownText;
    // Whole months are rounded down. 100 days give 3 and are shown as 4, 365 days give 11 and are
    // shown as 12 months, 366 days give 12 and become 1 year, and 800 days give 26, shown as 2
    // years.
    const int months = int(std::floor((ANow - ADate) / 30.4375));
    if (months >= 12)
        return formatMessage(yearsFormat, {QString::number(months / 12)});
    return formatMessage(monthsFormat, {QString::number(months + 1)});
}

} // namespace vx
