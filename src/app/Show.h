#pragma once

#include "playlist/PlayListTables.h"
#include "schedule/AlarmClock.h"
#include "schedule/Scheduler.h"
#include "schedule/Sequencer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TClockTicker;
class TMpvGraph;
class TVideoForm;

// Everything under the main window that makes a show run: the file rows and the day's
// schedule, the clock and its alarm, the playback graph, the sequencer and the video window,
// wired together. The main window forwards the operator's commands to it.
class TShow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TShow)
public:
    struct TOptions
    {
        QString IniFileName;
        // No picture, no sound and no video window: for tests and boxes without a display.
        bool Headless = false;
        // Where the clock reads the time; the system clock when null.
        const ITimeSource *Time = nullptr;
        // Messages for the operator: load problems and files that fail to play.
        std::function<void(const QString &)> Report;
        // The playback engine's own warnings and errors, for a log.
        std::function<void(const QString &)> Log;
        // When set, one line per event of the show, each with its time of day, for watching a
        // long run: what starts, when its first frame shows, alarms, ends, and rendered frames
        // whose centre is black.
        std::function<void(const QString &)> Trace;
    };

    explicit TShow(const TOptions &options, QObject *parent = nullptr);
    ~TShow() override;

    // Loads a playlist file into the rows (missing and unplayable files left out, each
    // reported) and rebuilds the schedule. False, with the rows unchanged, when it cannot.
    bool Load(const QString &fileName);

    TSequencer::TPlayResult Play();
    void Stop();

    TFileListTable &FileList() { return FFileList; }
    TScheduleTable &Schedule() { return FSchedule; }
    TAlarmClock &Clock() { return FClock; }
    TScheduler &Scheduler() { return FScheduler; }
    TSequencer &Sequencer() { return *FSequencer; }
    TMpvGraph &Graph() { return *FGraph; }
    // Null when headless.
    TVideoForm *VideoForm() { return FVideoForm.get(); }

private:
    class TTracingGraph;
    void Report(const QString &message) const;
    void Trace(const QString &line) const;
    QString CaptionOf(const QString &fileName) const;
    // The armed alarm's time, "HH:MM:SS".
    QString AlarmText() const;

    TOptions FOptions;
    std::unique_ptr<ITimeSource> FOwnTime;
    TFileListTable FFileList;
    TScheduleTable FSchedule;
    TAlarmClock FClock;
    TScheduler FScheduler;
    std::unique_ptr<TClockTicker> FTicker;
    std::unique_ptr<TMpvGraph> FGraph;
    std::unique_ptr<TTracingGraph> FTracingGraph;
    std::unique_ptr<TSequencer> FSequencer;
    std::unique_ptr<TVideoForm> FVideoForm;
    bool FBlack = false;
    bool FWasWaiting = false;
};
