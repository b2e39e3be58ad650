#include "app/Player.h"
#include "Version.h"
#include "playlist/Settings.h"
#include "app/ReportFolder.h"
#include "ui/mainwindow/ActionPictures.h"
#include "ui/mainwindow/AppHints.h"
#include "ui/dialogs/DialogStacking.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/dialogs/QtTranslations.h"
#include "ui/dialogs/Themes.h"
#include "ui/mainwindow/VideoForm.h"
#include "ui/mainwindow/WindowLayout.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTime>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>

namespace {

const char UsageText[]
        = "Использование: seansor [ФАЙЛ.apl]\n"
          "       seansor --play ФАЙЛ.apl [--minimized] [--trace] [--report-dir ПАПКА]\n"
          "  ФАЙЛ.apl     открыть список проигрывания\n"
          "  --play ФАЙЛ  показ без оператора: загрузить список (сообщения идут в stderr и\n"
          "               строку состояния), показать окно видео и начать показ\n"
          "  --minimized  с --play: главное окно свёрнуто (в значок у часов, если он есть)\n"
          "  --trace      печатать события показа со временем на stdout\n"
          "  --report-dir ПАПКА  папка отчетов: журнал показов, status.json, heartbeat,\n"
          "               screen.png (вместо ReportDir из настроек)\n"
          "  --help       эта справка\n"
          "  --version    версия программы\n";

int SignalPipe[2] = {-1, -1};

// How long a clean end may take after SIGTERM or SIGINT before the process ends regardless.
constexpr int QuitLimitMSecs = 1500;

volatile sig_atomic_t QuitAsked = 0;

void OnWatchdog(int)
{
    // Said, so that an end by the watchdog is told from a clean one; write() is safe here.
    const char line[] = "seansor: не закончил вовремя после сигнала, выход\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(0);
}

void OnSignal(int)
{
    QuitAsked = 1;
    const char byte = 1;
    // Nothing else is safe in a signal handler; the event loop reads the byte.
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
    // The event loop may not be running yet, or may never get the byte: start-up can sit in a
    // call that does not return (a display that does not answer, a file on a stalled share).
    // The show must end all the same, so a timer ends the process if the clean way is slow.
    static volatile sig_atomic_t armed = 0;
    if (!armed) {
        armed = 1;
        itimerval limit = {};
        limit.it_value.tv_sec = QuitLimitMSecs / 1000;
        limit.it_value.tv_usec = QuitLimitMSecs % 1000 * 1000;
        ::setitimer(ITIMER_REAL, &limit, nullptr);
    }
}

// Installed before anything that might block, the window system's connection included. The
// executable has held the signals back while it loaded the program (see Start.cpp); one that
// came meanwhile is handled as the handlers let it through.
bool CatchQuitSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0)
        return false;
    struct sigaction watchdog = {};
    watchdog.sa_handler = &OnWatchdog;
    sigemptyset(&watchdog.sa_mask);
    sigaction(SIGALRM, &watchdog, nullptr);
    struct sigaction action = {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGINT);
    ::sigprocmask(SIG_UNBLOCK, &quit, nullptr);
    return true;
}

void PrintLine(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

struct TArguments
{
    QString PlayList;
    QString OpenList;
    bool Trace = false;
    bool Minimized = false;
    QString ReportDir;
};

// Read before the application object is made, which needs a display: the help, the version and
// a wrong argument need none. Empty when the program goes on; otherwise its exit status.
std::optional<int> ReadArguments(int argc, char **argv, TArguments &out)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--help")) {
            std::fputs(UsageText, stdout);
            return 0;
        }
        if (a == QLatin1String("--version")) {
            std::printf("seansor %s\n", SEANSOR_VERSION);
            return 0;
        }
        if (a == QLatin1String("--trace")) {
            out.Trace = true;
        } else if (a == QLatin1String("--minimized")) {
            out.Minimized = true;
        } else if (a == QLatin1String("--report-dir") && i + 1 < arguments.size()) {
            out.ReportDir = arguments[++i];
        } else if (a == QLatin1String("--play") && i + 1 < arguments.size()) {
            out.PlayList = arguments[++i];
        } else if (!a.startsWith(QLatin1Char('-')) && out.OpenList.isEmpty()) {
            out.OpenList = a;
        } else {
            PrintLine(stderr, QStringLiteral("seansor: непонятный аргумент «%1»").arg(a));
            std::fputs(UsageText, stderr);
            return 2;
        }
    }
    if ((out.Trace || out.Minimized) && out.PlayList.isEmpty()) {
        PrintLine(stderr, QStringLiteral("seansor: --trace и --minimized идут только с --play"));
        std::fputs(UsageText, stderr);
        return 2;
    }
    if (!out.PlayList.isEmpty() && !out.OpenList.isEmpty()) {
        std::fputs(UsageText, stderr);
        return 2;
    }
    return std::nullopt;
}

} // namespace

// The program, which the executable loads and runs (see Start.cpp).
extern "C" __attribute__((visibility("default"))) int SeansorMain(int argc, char **argv)
{
    TPlayer::TuneAllocator();
    // SIGTERM and SIGINT end the show as closing the window does.
    if (!CatchQuitSignals()) {
        std::perror("seansor: socketpair");
        return 1;
    }
    // Asked to end before anything began: nothing to show, stop or write.
    if (QuitAsked)
        return 0;
    TArguments arguments;
    if (const std::optional<int> status = ReadArguments(argc, argv, arguments))
        return *status;
    QApplication app(argc, argv);
    KeepModalWindowsOnTop(app);
    InstallQtTranslations();
    QApplication::setApplicationName(QStringLiteral(SEANSOR_PRODUCT_NAME));
    QApplication::setApplicationVersion(QStringLiteral(SEANSOR_VERSION));

    TThemeRegistry themes(QApplication::palette());
    InstallAppHints(app);
    QApplication::setWindowIcon(ProgramIcon());

    TPlayer::TOptions options;
    options.IniFileName = IniFileName(QApplication::applicationFilePath());
    options.TraceFrames = arguments.Trace;
    int exitCode = 0;
    {
        TPlayer player(options);
        QObject::connect(&player, &TPlayer::LogLine, &app, [](const QString &line) {
            PrintLine(stderr, QStringLiteral("seansor: ") + line);
        });
        if (arguments.Trace) {
            QObject::connect(&player, &TPlayer::TraceLine, &app, [](const QString &line) {
                PrintLine(stdout,
                          QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line);
            });
        }
        TShow &show = player.Show();

        TMainForm::TOptions formOptions;
        formOptions.IniFileName = options.IniFileName;
        formOptions.HomeDir = QDir::homePath();
        formOptions.VideoForm = player.VideoForm();
        formOptions.VideoLayout = &player.VideoForm()->Layout();
        formOptions.Probe = &player.Probe();
        TMainForm form(show, themes, formOptions);
        QObject::connect(&form, &TMainForm::Logged, &app, [](const QString &line) {
            PrintLine(stderr, line);
        });

        QSocketNotifier signalNotifier(SignalPipe[0], QSocketNotifier::Read);
        QObject::connect(&signalNotifier, &QSocketNotifier::activated, &form, [&form] {
            char byte;
            [[maybe_unused]] const ssize_t read = ::read(SignalPipe[0], &byte, 1);
            // The system asks the program to end (a shutdown, a service stop): nobody is
            // asked anything.
            form.CloseWithoutQuestions();
        });

        if (arguments.Minimized)
            form.showMinimized();
        else
            form.show();
        // The report folder: never the playlist's, which is watched. Made once the window's
        // first show has read the settings, before anything plays.
        const QString defaultReportDir = ReportDirPath(
                QString(), qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
        TReportFolder::TOptions report;
        report.Folder = !arguments.ReportDir.isEmpty()
                                ? QFileInfo(arguments.ReportDir).absoluteFilePath()
                                : ReportDirPath(form.Settings().ReportDir,
                                                qEnvironmentVariable("XDG_STATE_HOME"),
                                                QDir::homePath());
        report.FallbackFolder = defaultReportDir;
        report.KeepDays = form.Settings().PlaysKeepDays;
        report.ScreenMinutes = form.Settings().ScreenMinutes;
        report.Version = QStringLiteral(SEANSOR_VERSION);
        report.StartList = !arguments.PlayList.isEmpty() ? arguments.PlayList : arguments.OpenList;
        report.PlayListFile = [&form] {
            return form.Document().HasFileName() ? form.Document().FileName() : QString();
        };
        TReportFolder reportFolder(show, player.VideoForm(), report);
        QObject::connect(&reportFolder, &TReportFolder::Problem, &form, &TMainForm::ShowProblem);
        QObject::connect(&form, &TMainForm::Logged, &reportFolder, &TReportFolder::NoteProblem);
        QObject::connect(&form, &TMainForm::Closing, &reportFolder, &TReportFolder::Close);
        if (!arguments.PlayList.isEmpty()) {
            if (!form.StartUnattended(arguments.PlayList) && !form.Closed())
                return 1;
        } else if (!arguments.OpenList.isEmpty()) {
            form.OpenAtStart(arguments.OpenList);
        }
        // Closed during the start (SIGTERM while the list loaded): the quit it asked for came
        // before there was a loop to end.
        if (!form.Closed())
            exitCode = app.exec();
        // The main window stops the show as it closes; this is for an end by another way.
        reportFolder.Close();
        if (show.Sequencer().Playing())
            show.Stop();
    }
    return exitCode;
}
