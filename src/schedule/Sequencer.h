#pragma once

#include "Scheduler.h"
#include "playlist/Result.h"

#include <QObject>

// What the sequencer needs of the playback engine.
class IPlaybackGraph
{
public:
    virtual ~IPlaybackGraph() = default;
    // Plays a file from its beginning, cutting off whatever played before; the completion of
    // a clip that was cut off never arrives. Fails with the engine's text.
    virtual TStatus PlayFile(const QString &fileName) = 0;
    virtual void Stop() = 0;
};

// Decides what the screen shows: the constant list in a loop, scheduled files at their alarms,
// and the interrupted constant-list file again when a scheduled one ends. The window layer
// forwards Play, Stop, the clock's alarm and the engine's end of clip here.
//
// Unattended, the show never stops by itself while a playable constant-list row exists: a
// deleted row, a schedule that runs out, or a file that fails to start moves on to the next
// constant-list row instead of stopping or sitting on black. Failures the operator is not
// there to see are reported through PlaybackFailed, never in a modal box.
class TSequencer final : public QObject
{
    Q_OBJECT
public:
    TSequencer(TScheduler &scheduler, IPlaybackGraph &graph, QObject *parent = nullptr);

    enum class TPlayOutcome { Started, NoConstantList, Failed };
    struct TPlayResult
    {
        TPlayOutcome Outcome = TPlayOutcome::Started;
        QString Message; // for the operator, who pressed Play
    };

    TPlayResult acPlayExecute();
    void acStopExecute();
    void ClockAlarm();
    void FilterGraphGraphComplete();

    bool Playing() const { return FScheduler.Playing(); }
    int CurFileID() const { return FCurFileID; }
    int ListFileID() const { return FListFileID; }
    int CurScheduleID() const { return FCurScheduleID; }

    static QString NoConstantListText();

signals:
    // A file failed to start while nobody was asked: for the status bar.
    void PlaybackFailed(const QString &message);
    // What plays, or whether anything plays, changed: commands, status bar and grids follow.
    void StateChanged();

private:
    bool IsConstantRow(int row) const;
    int FileRow(int fileID) const;
    TStatus PlayRow(int row);
    void StepSchedule();
    void PlayConstantFrom(int row);

    TScheduler &FScheduler;
    IPlaybackGraph &FGraph;
    int FCurFileID = 0;
    int FListFileID = 0;
    int FCurScheduleID = 0;
};
