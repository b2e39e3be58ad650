#pragma once

#include "base/Result.h"

#include <QObject>
#include <QString>

// The playback engine as the show sees it: a file is started, and the engine says what becomes
// of it. Every signal comes on the GUI thread, never from inside PlayFile or Stop.
class IPlaybackGraph : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Plays a file from its beginning, cutting off whatever played before; the completion of
    // a clip that was cut off never arrives. Fails with the engine's text when it can tell at
    // once; a file that fails while it opens is told by PlaybackFailed a moment later instead.
    // A failed start leaves the last picture on the screen.
    virtual TStatus PlayFile(const QString &fileName) = 0;
    // Halts playback; nothing of the file that played is signalled after it.
    virtual void Stop() = 0;
    // What PlayFile will most likely be asked for next; empty for nothing. An engine may open
    // the file and make its first frame ready meanwhile, without showing it or sounding it, so
    // that a PlayFile of that file starts at once. Only a guess: a new one replaces the last,
    // PlayFile of any other file works as without it, nothing is ever signalled of a file that
    // was only prepared, and after PlayFile or Stop nothing is prepared. An engine that cannot
    // prepare does nothing here.
    virtual void PrepareFile(const QString &fileName) = 0;

signals:
    // The current clip reached its end, `shownMSecs` after its first frame was shown (-1 when
    // it showed none, having ended before its first frame was told); once per clip, never for a
    // clip that was cut off. How long a clip was on screen is the engine's to measure; whether
    // that was too short for the file is the show's to judge.
    void GraphComplete(int shownMSecs);
    // The file of the last PlayFile showed its first frame.
    void FirstFrameShown();
    // The file of the last PlayFile could not be started after all: it never completes.
    void PlaybackFailed(const QString &message);
    // A warning or an error of the engine itself: for the log.
    void LogMessage(const QString &line);
};
