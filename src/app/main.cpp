#include "Player.h"
#include "Version.h"
#include "media/DeadlineProbe.h"
#include "settings/Settings.h"
#include "ui/ActionPictures.h"
#include "ui/AppHints.h"
#include "ui/DialogStacking.h"
#include "ui/MainForm.h"
#include "ui/QtTranslations.h"
#include "ui/Themes.h"
#include "ui/VideoForm.h"
#include "ui/WindowLayout.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTime>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

const char UsageText[]
        = "Использование: seansor [ФАЙЛ.apl]\n"
          "       seansor --play ФАЙЛ.apl [--minimized] [--trace]\n"
          "  ФАЙЛ.apl     открыть список проигрывания\n"
          "  --play ФАЙЛ  показ без оператора: загрузить список (сообщения идут в stderr и\n"
          "               строку состояния), показать окно видео и начать показ\n"
          "  --minimized  с --play: главное окно свёрнуто (в значок у часов, если он есть)\n"
          "  --trace      печатать события показа со временем на stdout\n"
          "  --help       эта справка\n"
          "  --version    версия программы\n";

int SignalPipe[2] = {-1, -1};

// How long a clean end may take after SIGTERM or SIGINT before the process ends regardless.
constexpr int QuitLimitMSecs = 1500;

void OnWatchdog(int)
{
    ::_exit(0);
}

void OnSignal(int)
{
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

// Installed before anything that might block, the window system's connection included.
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
    return true;
}

void PrintLine(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char **argv)
{
    TPlayer::TuneAllocator();
    // SIGTERM and SIGINT end the show as closing the window does.
    if (!CatchQuitSignals()) {
        std::perror("seansor: socketpair");
        return 1;
    }
    QApplication app(argc, argv);
    KeepModalWindowsOnTop(app);
    InstallQtTranslations();
    QApplication::setApplicationName(QStringLiteral(SEANSOR_PRODUCT_NAME));
    QApplication::setApplicationVersion(QStringLiteral(SEANSOR_VERSION));

    QString playList;
    QString openList;
    bool trace = false;
    bool minimized = false;
    const QStringList arguments = QApplication::arguments().mid(1);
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
            trace = true;
        } else if (a == QLatin1String("--minimized")) {
            minimized = true;
        } else if (a == QLatin1String("--play") && i + 1 < arguments.size()) {
            playList = arguments[++i];
        } else if (!a.startsWith(QLatin1Char('-')) && openList.isEmpty()) {
            openList = a;
        } else {
            PrintLine(stderr, QStringLiteral("seansor: непонятный аргумент «%1»").arg(a));
            std::fputs(UsageText, stderr);
            return 2;
        }
    }
    if ((trace || minimized) && playList.isEmpty()) {
        PrintLine(stderr, QStringLiteral("seansor: --trace и --minimized идут только с --play"));
        std::fputs(UsageText, stderr);
        return 2;
    }
    if (!playList.isEmpty() && !openList.isEmpty()) {
        std::fputs(UsageText, stderr);
        return 2;
    }

    TThemeRegistry themes(QApplication::palette());
    InstallAppHints(app);
    QApplication::setWindowIcon(ProgramIcon());

    TPlayer::TOptions options;
    options.IniFileName = IniFileName(QApplication::applicationFilePath());
    options.TraceFrames = trace;
    int exitCode = 0;
    {
        TPlayer player(options);
        QObject::connect(&player, &TPlayer::LogLine, &app, [](const QString &line) {
            PrintLine(stderr, QStringLiteral("seansor: ") + line);
        });
        if (trace) {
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
        formOptions.IsPlayable = [](const QString &fileName) {
            return CheckPlayability(*MakeGuardedProbe(), fileName);
        };
        formOptions.Probe = [](const QString &fileName) {
            return MakeGuardedProbe()->Probe(fileName);
        };
        TMainForm form(show, themes, formOptions);
        QObject::connect(&form, &TMainForm::Logged, &app, [](const QString &line) {
            PrintLine(stderr, line);
        });
        QObject::connect(&player.VideoForm()->Layout(),
                         &TWindowLayout::WriteFailed,
                         &form,
                         &TMainForm::ShowProblem);

        QSocketNotifier signalNotifier(SignalPipe[0], QSocketNotifier::Read);
        QObject::connect(&signalNotifier, &QSocketNotifier::activated, &form, [&form] {
            char byte;
            [[maybe_unused]] const ssize_t read = ::read(SignalPipe[0], &byte, 1);
            // The system asks the program to end (a shutdown, a service stop): nobody is
            // asked anything.
            form.CloseWithoutQuestions();
        });

        if (minimized)
            form.showMinimized();
        else
            form.show();
        if (!playList.isEmpty()) {
            if (!form.StartUnattended(playList))
                return 1;
        } else if (!openList.isEmpty()) {
            form.OpenAtStart(openList);
        }
        exitCode = app.exec();
        // The main window stops the show as it closes; this is for an end by another way.
        if (show.Sequencer().Playing())
            show.Stop();
    }
    return exitCode;
}
