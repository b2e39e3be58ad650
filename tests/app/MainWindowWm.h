#pragma once

#include "QtPrinters.h"
#include "base/DayTime.h"
#include "base/IniFile.h"
#include "engine/TestClips.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "ui/mainwindow/XGeometry.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <optional>
#include <vector>

// The main window as an operator meets it on a desktop with icewm: the program runs as its own
// process, the test presses keys and clicks with xdotool, and looks at the screen and at what
// the X server and the window manager say about the windows.
namespace MainWindowWm {

// The row colours of a fresh settings file.
inline const QColor PlayingColour(255, 221, 187);
inline const QColor ScheduledColour(176, 255, 176);
inline const QColor ConstantColour(255, 255, 174);

// The clips: plain colours that no row and no part of the desktop has.
inline const QColor ClipColours[] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 0, 255)};

inline QString Tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Window names come out as UTF-8, not as octal escapes.
    env.insert("LC_ALL", "C.UTF-8");
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(15000)) {
        ADD_FAILURE() << program.toStdString() << ' ' << arguments.join(' ').toStdString()
                      << " did not finish";
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A window in the server's tree, as `xwininfo -root -tree` lists it.
struct TXNode
{
    QString Id;
    QString Name;
    QString Class;
    QRect Rect; // absolute
    QStringList AncestorNames;
};

inline std::vector<TXNode> XTree()
{
    static const QRegularExpression line(
            R"re(^( *)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \((.*)\)\s+(\d+)x(\d+)[+-]\S+\s+\+(-?\d+)\+(-?\d+)$)re");
    std::vector<TXNode> nodes;
    // The nodes above the line being read, with their indents.
    std::vector<std::pair<qsizetype, QString>> path;
    const QString tree = Tool("xwininfo", {"-root", "-tree"});
    for (const QString &text : tree.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        const qsizetype indent = m.capturedLength(1);
        while (!path.empty() && path.back().first >= indent)
            path.pop_back();
        TXNode node;
        node.Id = m.captured(2);
        node.Name = m.captured(3);
        node.Class = m.captured(4);
        node.Rect = QRect(m.captured(7).toInt(),
                          m.captured(8).toInt(),
                          m.captured(5).toInt(),
                          m.captured(6).toInt());
        for (const auto &[_, name] : path)
            node.AncestorNames << name;
        path.emplace_back(indent, node.Name);
        nodes.push_back(node);
    }
    return nodes;
}

// What the window manager and the server say of a window.
struct TXState
{
    bool Viewable = false;
    QString WmState; // "Normal", "Iconic", or empty for a withdrawn window
    QString NetWmState;
    bool OnTaskBar = false;
};

inline std::ostream &operator<<(std::ostream &out, const TXState &s)
{
    return out << (s.Viewable ? "viewable" : "not viewable") << ", WM_STATE "
               << (s.WmState.isEmpty() ? "none" : s.WmState.toStdString()) << ", _NET_WM_STATE "
               << s.NetWmState.toStdString() << (s.OnTaskBar ? ", on" : ", not on")
               << " the task bar";
}

// A window id as the tools print it: hexadecimal, or decimal from xdotool.
inline quint64 WindowNumber(const QString &id)
{
    return id.trimmed().toULongLong(nullptr, 0);
}

inline TXState XState(const QString &id)
{
    TXState state;
    state.Viewable = Tool("xwininfo", {"-id", id}).contains("Map State: IsViewable");
    const QString wm = Tool("xprop", {"-id", id, "WM_STATE", "_NET_WM_STATE"});
    state.WmState = QRegularExpression(R"(window state: (\w+))").match(wm).captured(1);
    state.NetWmState = QRegularExpression(R"(_NET_WM_STATE\(ATOM\) = (.*))").match(wm).captured(1);
    // icewm's task bar lists the windows it manages, less those that ask to be left out.
    const QString clients = Tool("xprop", {"-root", "_NET_CLIENT_LIST"});
    QRegularExpressionMatchIterator it
            = QRegularExpression("0x[0-9a-f]+").globalMatch(clients.mid(clients.indexOf('#')));
    while (it.hasNext()) {
        if (WindowNumber(it.next().captured()) == WindowNumber(id))
            state.OnTaskBar = !state.NetWmState.contains("SKIP_TASKBAR");
    }
    return state;
}

inline QImage Screenshot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

inline bool Near(QRgb pixel, const QColor &colour, int tolerance)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance
           && qAbs(qGreen(pixel) - colour.green()) <= tolerance
           && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Whether some pixel of `area`, outside `covered`, has the colour of a grid row (which the
// grid paints exactly).
inline bool HasRowColour(const QImage &shot,
                         const QRect &area,
                         const QColor &colour,
                         const QRect &covered)
{
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (!covered.contains(x, y) && Near(shot.pixel(x, y), colour, 2))
                return true;
        }
    }
    return false;
}

// Whether the middle of the window's client area shows one of the clips.
inline bool ShowsClip(const QImage &shot, const QRect &client)
{
    const QRgb centre = shot.pixel(client.center());
    for (const QColor &colour : ClipColours) {
        if (Near(centre, colour, 48))
            return true;
    }
    return false;
}

// A clip of one colour, long enough to be looked at; no sound, which a test box may lack.
inline QString ColourClip(const QString &name, const QString &colour)
{
    const QString path = TestClips::Folder().filePath(name);
    if (QFileInfo::exists(path))
        return path;
    return TestClips::RunFfmpeg(name,
                                {"-f",
                                 "lavfi",
                                 "-i",
                                 "color=c=" + colour + ":size=320x240:rate=25",
                                 "-t",
                                 "3",
                                 "-c:v",
                                 "mpeg4"});
}

constexpr double ClipLength = 3.0 / 86400;

class MainWindowTest : public ::testing::Test
{
protected:
    struct TRow
    {
        QString Caption;
        QString FileName;
        // A scheduled row runs `RepCount` times a minute apart from `FirstRun`.
        std::optional<QTime> FirstRun;
        int RepCount = 0;
    };

    QString SavePlayList(const std::vector<TRow> &rows)
    {
        TPlayList playList;
        for (const TRow &row : rows) {
            TClip &item = playList.Clips.emplace_back();
            item.Active = true;
            item.Caption = row.Caption;
            item.FileName = row.FileName;
            item.Duration = ClipLength;
            if (row.FirstRun) {
                item.Schedule = true;
                item.FirstRun = DayTime::FromMSecs(row.FirstRun->msecsSinceStartOfDay());
                item.RepCount = row.RepCount;
                item.Interval = 1;
            }
        }
        const QString path = FDir.filePath("show.apl");
        EXPECT_TRUE(SavePlayListFile(path, playList).Ok());
        return path;
    }

    QString ConstantListPlayList()
    {
        return SavePlayList({{"Красный", ColourClip("red.avi", "red"), {}, 0},
                             {"Синий", ColourClip("blue.avi", "blue"), {}, 0}});
    }

    // Russian, as operators run it; the settings file in the test's own folder.
    void Start(const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LANG", "ru_RU.UTF-8");
        env.insert("LC_ALL", "ru_RU.UTF-8");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("SEANSOR_INI", IniFile());
        // The play log goes to the test's folder, not the home of whoever runs the tests.
        env.insert("XDG_STATE_HOME", QFileInfo(IniFile()).absolutePath());
        if (!FHome.isEmpty())
            env.insert("HOME", FHome);
        FPlayer.setProcessEnvironment(env);
        FPlayer.start(QStringLiteral(SEANSOR_PLAYER), arguments);
        ASSERT_TRUE(FPlayer.waitForStarted(10000));
    }

    QString IniFile() const { return FDir.filePath("seansor.ini"); }

    void TearDown() override
    {
        if (FPlayer.state() != QProcess::NotRunning) {
            FPlayer.kill();
            FPlayer.waitForFinished(5000);
        }
    }

    // The program's windows, told apart by their captions and by where they are: the tray
    // icon, named as the main window, sits in icewm's tray, and before the tray takes it in it
    // is a window the window manager leaves alone.
    enum class TWindow { Main, Video, TrayIcon, Question };

    static std::optional<TXNode> Find(TWindow window)
    {
        for (const TXNode &node : XTree()) {
            if (!node.Class.startsWith(QLatin1String("\"seansor\"")))
                continue;
            const bool inTray = node.AncestorNames.contains(QLatin1String("SystemTray"));
            const bool named = node.Name == QStringLiteral("Сеансор");
            const auto ownPlace = [&] {
                return Tool("xwininfo", {"-id", node.Id}).contains("Override Redirect State: yes");
            };
            if ((window == TWindow::Main && named && !inTray && !ownPlace())
                || (window == TWindow::TrayIcon && named && inTray)
                || (window == TWindow::Video && node.Name.startsWith(QStringLiteral("Видео")))
                || (window == TWindow::Question && node.Name == QStringLiteral("Подтверждение")))
                return node;
        }
        return std::nullopt;
    }

    // Waits until the window exists and its state satisfies `done`.
    template<class TPredicate>
    std::optional<TXNode> WaitFor(TWindow window, TPredicate done, int msecs = 60000)
    {
        std::optional<TXNode> node;
        TXState state;
        const bool reached = QTest::qWaitFor(
                [&] {
                    node = Find(window);
                    if (!node)
                        return false;
                    state = XState(node->Id);
                    return done(state);
                },
                msecs);
        if (!reached) {
            ADD_FAILURE() << std::array{"main", "video", "tray icon", "question"}[size_t(window)]
                          << " window: " << (node ? ::testing::PrintToString(state) : "none")
                          << '\n'
                          << Windows() << Errors();
            return std::nullopt;
        }
        return node;
    }

    std::optional<TXNode> WaitUntilViewable(TWindow window)
    {
        return WaitFor(window, [](const TXState &s) { return s.Viewable; });
    }

    // The program's windows that can be seen, for a failure message: a question nobody
    // expected shows here.
    static std::string Windows()
    {
        std::string text = "windows of the program:\n";
        for (const TXNode &node : XTree()) {
            if (node.Class.startsWith(QLatin1String("\"seansor\"")))
                text += "  " + node.Id.toStdString() + " \"" + node.Name.toStdString() + "\" "
                        + ::testing::PrintToString(XState(node.Id)) + '\n';
        }
        return text;
    }

    std::string Errors() { return "stderr: " + FPlayer.readAllStandardError().toStdString(); }

    // The frame around a client: what covers the screen below it.
    static QRect FrameOf(const QString &id)
    {
        std::optional<TXWindowInfo> top = XWindowInfo(id);
        QRect frame = top ? top->Rect : QRect();
        while (top && top->Parent != top->Root) {
            top = XWindowInfo(top->Parent);
            if (top)
                frame = top->Rect;
        }
        return frame;
    }

    static QRect ClientOf(const QString &id)
    {
        const std::optional<TXWindowInfo> info = XWindowInfo(id);
        return info ? info->Rect : QRect();
    }

    // As an operator clicks a window before typing: it comes to the front and takes the keys.
    // Asked again now and then, as a busy window manager may let a request pass.
    static void Activate(const TXNode &window)
    {
        const auto active = [&] {
            return WindowNumber(Tool("xdotool", {"getactivewindow"})) == WindowNumber(window.Id);
        };
        for (int attempt = 0; attempt < 30 && !active(); ++attempt) {
            Tool("xdotool", {"windowactivate", window.Id});
            if (QTest::qWaitFor(active, 1000))
                return;
        }
        const QString other = Tool("xdotool", {"getactivewindow"}).trimmed();
        EXPECT_TRUE(active()) << "window " << window.Id.toStdString() << " \""
                              << window.Name.toStdString() << "\" does not take the keys from "
                              << other.toStdString() << ' '
                              << Tool("xprop", {"-id", other, "_NET_WM_NAME"}).toStdString()
                              << Windows();
    }

    void Press(const TXNode &main, const QString &keys)
    {
        Activate(main);
        Tool("xdotool", {"key", "--clearmodifiers", keys});
    }

    // The operator takes the first row off the show with its check box and closes the main
    // window: the question about the change comes up.
    std::optional<TXNode> ChangeAndClose(const TXNode &main)
    {
        Press(main, "Home");
        Press(main, "space");
        Press(main, "alt+F4");
        return WaitUntilViewable(TWindow::Question);
    }

    void Answer(const TXNode &question, const QString &key)
    {
        Activate(question);
        Tool("xdotool", {"key", key});
    }

    bool WaitUntilVideoShowsClip(const TXNode &video)
    {
        return QTest::qWaitFor([&] { return ShowsClip(Screenshot(), ClientOf(video.Id)); }, 60000);
    }

    QTemporaryDir FDir;
    QProcess FPlayer;
    // The program's home folder, where its file dialogs start; the test's own when empty.
    QString FHome;
};

} // namespace MainWindowWm
