#pragma once

#include "schedule/PlayLog.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

class TPlayLogWriter;
class TShow;

// Turns the show's plays into the play log's records: each play from its start to its end,
// with its lateness against its planned second, its time to the first frame and on screen, and
// the file it played as it was then; and a record for each scheduled run missed. The play on
// screen is handed to the writer as it starts, so a kill loses only its end.
class TPlayRecorder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPlayRecorder)
public:
    // `now`: the local time with its offset from UTC; the system clock when empty.
    TPlayRecorder(TShow &show, TPlayLogWriter &writer, std::function<QDateTime()> now = {});

    // The program ends: the play on screen ends as "closed".
    void Close();

private:
    struct TCurrent
    {
        TPlayRecord Record;
        QDateTime Started;
        std::optional<QDateTime> Frame;
    };
    void Starting(const QString &fileName, const QString &caption, int plannedSecond);
    void FirstFrame();
    void Finish(TPlayEnd end, const QString &error = {});
    void Missed(int second);

    TShow &FShow;
    TPlayLogWriter &FWriter;
    std::function<QDateTime()> FNow;
    std::optional<TCurrent> FCurrent;
};
