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
    // a clip that was cut off never arrives. Fails with the engine's text when it can tell at
    // once; a file that fails while it opens is reported by the engine later instead, and the
    // window layer hands that to TSequencer::FilterGraphPlayFailed.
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
    // The file of the last PlayFile could not be started after all; it will never complete.
    void FilterGraphPlayFailed(const QString &message);

    bool Playing() const { return FScheduler.Playing(); }
    int CurFileID() const { return FCurFileID; }
    int ListFileID() const { return FListFileID; }
    int CurScheduleID() const { return FCurScheduleID; }

    static QString NoConstantListText();

signals:
    // The file Play started could not be opened after Play had returned: for the operator,
    // like the failure acPlayExecute returns.
    void PlayRefused(const QString &message);
    // A file failed to start while nobody was asked: for the status bar.
    void PlaybackFailed(const QString &message);
    // What plays, or whether anything plays, changed: commands, status bar and grids follow.
    void StateChanged();

private:
    bool IsConstantRow(int row) const;
    int FileRow(int fileID) const;
    TStatus PlayRow(int row);
    void StepSchedule();
    // `tried` rows of the table have been tried already in this pass, and `anyFailed` tells
    // whether one of them failed.
    void PlayConstantFrom(int row, int tried = 0, bool anyFailed = false);

    // Who started the file that plays: a late failure of it is handled as a failure of
    // PlayFile would have been there.
    enum class TStart { None, Operator, Scheduled, Resumed, Constant };
    TStart FStart = TStart::None;
    // The file row of a resumed or constant-list start, and how many rows its pass had tried.
    int FStartRow = 0;
    int FPassTried = 0;

    TScheduler &FScheduler;
    IPlaybackGraph &FGraph;
    int FCurFileID = 0;
    int FListFileID = 0;
    int FCurScheduleID = 0;
};
