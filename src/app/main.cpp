#include "Player.h"
#include "Version.h"
#include "settings/Settings.h"
#include "ui/DialogStacking.h"
#include "ui/QtTranslations.h"
#include "ui/VideoForm.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTime>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

const char UsageText[] = "Использование: seansor --play ФАЙЛ.apl [--trace]\n"
                         "  --play ФАЙЛ  загрузить список проигрывания и начать показ\n"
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
    bool trace = false;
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
        } else if (a == QLatin1String("--play") && i + 1 < arguments.size()) {
            playList = arguments[++i];
        } else {
            PrintLine(stderr, QStringLiteral("seansor: непонятный аргумент «%1»").arg(a));
            std::fputs(UsageText, stderr);
            return 2;
        }
    }
    if (playList.isEmpty()) {
        std::fputs(UsageText, stderr);
        return 2;
    }

    QSocketNotifier signalNotifier(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(SignalPipe[0], &byte, 1);
        QApplication::quit();
    });

    TPlayer::TOptions options;
    options.IniFileName = IniFileName(QApplication::applicationFilePath());
    options.TraceFrames = trace;
    int exitCode = 0;
    {
        TPlayer player(options);
        QObject::connect(&player, &TPlayer::Message, &app, [](const QString &message) {
            PrintLine(stderr, message);
        });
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
        if (!show.Load(playList))
            return 1;
        player.VideoForm()->show();
        const TSequencer::TPlayResult played = show.Play();
        if (played.Outcome != TSequencer::TPlayOutcome::Started) {
            PrintLine(stderr, played.Message);
            return 1;
        }
        // Only closing the video window ends the show (or a signal): files that fail are
        // skipped and tried again, whatever happens to them while nobody watches.
        QObject::connect(player.VideoForm(), &TVideoForm::FormHidden, &app, &QApplication::quit);
        exitCode = app.exec();
        show.Stop();
    }
    return exitCode;
}
