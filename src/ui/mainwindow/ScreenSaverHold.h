#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Keeps the desktop from blanking the screen while a show plays: the X server's screen saver
// suspended (MIT-SCREEN-SAVER, which holds DPMS's timeouts off too) and the display woken if
// DPMS had put it to sleep, and the session bus's org.freedesktop.ScreenSaver inhibited where a
// session bus has one. Released by Release and with the object; should the program die, the X
// server lifts the suspension when its connection closes, and the bus drops the inhibition
// when the program leaves it. Calls on the bus never wait: their answers come later.
class TScreenSaverHold final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TScreenSaverHold)
public:
    static QString DBusService() { return QStringLiteral("org.freedesktop.ScreenSaver"); }

    explicit TScreenSaverHold(QObject *parent = nullptr);
    ~TScreenSaverHold() override;

    // Taken once until released; held again after.
    void Hold();
    void Release();
    bool Held() const { return FHeld; }

    // What the last Hold took: the X server's saver, and the bus's inhibition (once its
    // answer came).
    bool HoldsX11() const { return FX11; }
    bool HoldsDBus() const { return FCookie.has_value(); }

signals:
    // One line per Hold saying what was taken, for the log.
    void LogLine(const QString &line);

private:
    void InhibitOnBus();
    void Tell();

    bool FHeld = false;
    bool FX11 = false;
    bool FDpms = false;
    // The bus's answer: its cookie, or nothing taken there.
    std::optional<quint32> FCookie;
    bool FBusAnswered = false;
    // Counts holds, so that an answer for one released meanwhile is let go at once.
    quint64 FHold = 0;
};
