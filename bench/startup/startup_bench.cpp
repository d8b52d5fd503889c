// The main program's real start-up with a probe that reports when the main
// window is first painted (with the project loaded when one was named) and
// ends the process there.
//   startup_bench generate FILE PAGES   writes a project of PAGES pages
//   startup_bench [PROJECT]             starts the program, prints the figures
#include "core/ztClasses.h"
#include "shell/ztStartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since this process started (the kernel's start time).
double sinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Whether a browser engine process was started by this one.
bool browserProcessRunning()
{
    const QString self = QString::number(getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QByteArray name = line.mid(line.indexOf('(') + 1, line.lastIndexOf(')') - line.indexOf('(') - 1);
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1) == self.toLatin1() && name.contains("QtWebEngine"))
            return true;
    }
    return false;
}

class FirstPaintProbe : public QObject
{
public:
    explicit FirstPaintProbe(bool waitForProject) : m_waitForProject(waitForProject) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window()->objectName() == QLatin1String("frmMain")
            && (!m_waitForProject || CurrentProject)) {
            const double ms = sinceProcessStart();
            std::printf("first_paint_ms=%.0f project_loaded=%d webengine_started=%d\n", ms,
                        CurrentProject ? 1 : 0, browserProcessRunning() ? 1 : 0);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }

private:
    bool m_waitForProject;
};

bool g_waitForProject = false;

void installProbe()
{
    qApp->installEventFilter(new FirstPaintProbe(g_waitForProject));
}
Q_COREAPP_STARTUP_FUNCTION(installProbe)

int generate(const QString &file, int pages)
{
    TZTProject project;
    project.Title = QStringLiteral("Benchmark site");
    project.URL = QStringLiteral("https://www.example.com/");
    QStringList urls;
    for (int i = 0; i < pages; ++i)
        urls << QStringLiteral("https://www.example.com/section%1/page%2.html").arg(i / 100).arg(i);
    project.UserURLs()->SetList(urls);
    QStringList log;
    for (int i = 0; i < pages; ++i)
        log << QStringLiteral("2024-05-10 12:00:%1 Checked %2").arg(i % 60).arg(urls.at(i));
    project.ActivityLog()->SetList(log);
    // One ranking run whose result lists name every page once.
    TRankHistoryItem *run = project.RankHistoryItems()->Add();
    for (int q = 0; q * 100 < pages; ++q) {
        TEngineQueryItem *query = run->Queries()->Add();
        query->Keyword = QStringLiteral("keyword %1").arg(q);
        query->Engine = QStringLiteral("Engine");
        QStringList lines;
        for (int i = q * 100; i < qMin(pages, q * 100 + 100); ++i)
            lines << QStringLiteral("%1=%2").arg(i % 100 + 1).arg(urls.at(i));
        query->URLs()->SetList(lines);
    }
    project.SaveToFile(file);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "generate") == 0) {
        QCoreApplication app(argc, argv);
        return generate(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    g_waitForProject = argc > 1;
    return RunVantrix11(argc, argv);
}
