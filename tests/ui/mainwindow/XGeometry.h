#pragma once

// A window's place as the X server has it, read with the X tools rather than through Qt, whose
// view a window manager can mislead (Qt may count a frame twice while it reparents the window);
// and the window manager held up, as a busy machine may hold it.

#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <ostream>

// A window as xwininfo reports it.
struct TXWindowInfo
{
    QRect Rect;
    QString Parent;
    QString Root;
};

inline std::optional<TXWindowInfo> XWindowInfo(const QString &id)
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"), {"-children", "-stats", "-id", id});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    const QString text = QString::fromLocal8Bit(process.readAllStandardOutput());
    const auto field = [&text](const QString &label) {
        const QRegularExpression re(QRegularExpression::escape(label)
                                    + QStringLiteral(R"(\s*(\S+))"));
        return re.match(text).captured(1);
    };
    TXWindowInfo info;
    info.Rect = QRect(field("Absolute upper-left X:").toInt(),
                      field("Absolute upper-left Y:").toInt(),
                      field("Width:").toInt(),
                      field("Height:").toInt());
    info.Parent = field("Parent window id:");
    info.Root = field("Root window id:");
    if (info.Parent.isEmpty() || info.Root.isEmpty())
        return {};
    return info;
}

// The client area and the outer frame: the client's ancestor that is a child of the root (the
// window manager's frame window, or the client itself on a bare display).
struct TXGeometry
{
    QRect Client;
    QRect Frame;

    bool operator==(const TXGeometry &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const TXGeometry &g)
{
    return out << "client " << ::testing::PrintToString(g.Client) << ", frame "
               << ::testing::PrintToString(g.Frame);
}

inline std::optional<TXGeometry> XGeometry(const QWidget &w)
{
    const QString client = QStringLiteral("0x%1").arg(w.winId(), 0, 16);
    const std::optional<TXWindowInfo> info = XWindowInfo(client);
    if (!info)
        return {};
    TXGeometry geometry{info->Rect, info->Rect};
    for (std::optional<TXWindowInfo> top = info; top->Parent != top->Root;) {
        top = XWindowInfo(top->Parent);
        if (!top)
            return {};
        geometry.Frame = top->Rect;
    }
    return geometry;
}

inline bool WindowManagerRuns()
{
    QProcess process;
    process.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
    return process.waitForFinished(10000) && process.readAllStandardOutput().contains("window id");
}

// The process of the window manager that runs on the display, as it announces itself on its
// check window; empty without one.
inline std::optional<qint64> WindowManagerPid()
{
    const auto read = [](const QStringList &arguments, const QString &pattern) {
        QProcess process;
        process.start(QStringLiteral("xprop"), arguments);
        if (!process.waitForFinished(10000) || process.exitCode() != 0)
            return QString();
        return QRegularExpression(pattern)
                .match(QString::fromLocal8Bit(process.readAllStandardOutput()))
                .captured(1);
    };
    const QString check
            = read({"-root", "_NET_SUPPORTING_WM_CHECK"}, R"(window id # (0x[0-9a-f]+))");
    if (check.isEmpty())
        return {};
    bool ok = false;
    const qint64 pid = read({"-id", check, "_NET_WM_PID"}, R"(= (\d+))").toLongLong(&ok);
    return ok && pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
}

// Stops the window manager's process while it lives: whatever the program asks of the window
// manager meanwhile waits, as on a machine too busy to give it a turn. It runs again at the
// end, whatever the test has found.
class TWindowManagerPause
{
public:
    explicit TWindowManagerPause(qint64 pid)
        : FPid(pid)
    {
        ::kill(pid_t(FPid), SIGSTOP);
        // The signal takes the process at its next turn, which may still handle an event.
        FStopped = QTest::qWaitFor([this] { return State() == 'T'; }, 10000);
    }
    ~TWindowManagerPause() { ::kill(pid_t(FPid), SIGCONT); }
    Q_DISABLE_COPY_MOVE(TWindowManagerPause)

    bool Stopped() const { return FStopped; }

private:
    // The state letter of /proc/PID/stat, after the command name in parentheses.
    char State() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(FPid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        const qsizetype end = text.lastIndexOf(')');
        return end >= 0 && end + 2 < text.size() ? text[end + 2] : char(0);
    }

    qint64 FPid;
    bool FStopped = false;
};

// Whether `holds` holds twice in a row with the program's events handled in between: the
// window manager may answer before the program has seen the events that lead to its answer.
template<class TPredicate>
bool WaitUntilSteady(TPredicate holds)
{
    int times = 0;
    return QTest::qWaitFor([&] { return holds() ? ++times == 2 : (times = 0, false); }, 10000);
}

// Until `done` holds for the window as the server has it; empty if it never does.
template<class TPredicate>
std::optional<TXGeometry> WaitForX(const QWidget &w, TPredicate done)
{
    std::optional<TXGeometry> x;
    const bool reached = WaitUntilSteady([&] {
        x = XGeometry(w);
        return x && done(*x);
    });
    EXPECT_TRUE(reached) << (x ? ::testing::PrintToString(*x) : "no window");
    return reached ? x : std::nullopt;
}

// Until a newly shown window with a frame stands framed at `client`, where it is placed: only
// then can an operator see it and move it. Without a window manager there is no frame to wait
// for.
inline std::optional<TXGeometry> WaitUntilPlacedFramed(const QWidget &w, const QRect &client)
{
    static const bool windowManager = WindowManagerRuns();
    return WaitForX(w, [&](const TXGeometry &x) {
        return x.Client == client && (!windowManager || x.Frame != x.Client);
    });
}
