// Speed of the core on the largest inputs an operator can make: a schedule of 100 files with
// 999 repetitions each, a schedule of hand-edited files with the largest repetition count, and
// a playlist of 10,000 items.
#include "base/DayTime.h"
#include "playlist/PlayListFormat.h"
#include "playlist/PlayListTables.h"
#include "schedule/ScheduleBuilder.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstring>
#include <limits>

namespace {

void FillBigPlayList(TPlayList &p, int count)
{
    for (int i = 0; i < count; ++i) {
        TClip &item = p.Clips.emplace_back();
        item.Active = i % 10 != 0;
        item.Caption = QStringLiteral("Ролик номер %1 — «Новости дня»").arg(i);
        item.FileName = QStringLiteral("/srv/video/Рекламные ролики/2026/клип-%1.mp4").arg(i);
        item.Schedule = i % 3 == 0;
        item.FirstRun = DayTime::EncodeTime(i % 24, i % 60, 0);
        item.RepCount = i % 1000;
        item.Interval = i % 120;
        item.Duration = (30 + i % 300) / 86400.0;
    }
}

// Starts one second apart, so 60 of the files never collide and the rest mostly do: about
// 60,000 rows survive, the most a day of whole seconds leaves for this list.
void FillBigFileList(TFileListTable &t)
{
    using F = TFileListTable;
    t.Open();
    for (int i = 0; i < 100; ++i) {
        t.Append();
        t.SetAsBoolean(F::Active, true);
        t.SetAsBoolean(F::Schedule, true);
        t.SetAsString(F::Caption, QStringLiteral("Файл %1").arg(i));
        t.SetAsString(F::FileName, QStringLiteral("/srv/video/%1.mp4").arg(i));
        t.SetAsDateTime(F::FirstRun, DayTime::EncodeTime(6, 0, i));
        t.SetAsInteger(F::RepCount, 999);
        t.SetAsInteger(F::Interval, 1);
        t.SetAsDateTime(F::Duration, 20 / 86400.0);
        t.Post();
    }
}

void BM_RebuildSchedule(benchmark::State &state)
{
    TFileListTable files;
    TScheduleTable schedule;
    FillBigFileList(files);
    schedule.Open();
    for (auto _ : state)
        RebuildSchedule(files, schedule);
    state.counters["rows"] = schedule.RecordCount();
}
BENCHMARK(BM_RebuildSchedule)->Unit(benchmark::kMillisecond);

// A hand-edited file with the largest RepCount the format holds, at the interval given, and a
// one-minute file beside it: the dialog stops at 999, the file does not.
void BM_RebuildScheduleLargestRepCount(benchmark::State &state)
{
    using F = TFileListTable;
    TFileListTable files;
    TScheduleTable schedule;
    files.Open();
    for (const qint32 interval : {qint32(state.range(0)), qint32(1)}) {
        files.Append();
        files.SetAsBoolean(F::Active, true);
        files.SetAsBoolean(F::Schedule, true);
        files.SetAsString(F::Caption, QStringLiteral("Файл"));
        files.SetAsString(F::FileName, QStringLiteral("/srv/video/file.mp4"));
        files.SetAsDateTime(F::FirstRun, DayTime::EncodeTime(6, 0, 30));
        files.SetAsInteger(F::RepCount, std::numeric_limits<qint32>::max());
        files.SetAsInteger(F::Interval, interval);
        files.SetAsDateTime(F::Duration, 20 / 86400.0);
        files.Post();
    }
    schedule.Open();
    for (auto _ : state)
        RebuildSchedule(files, schedule);
    state.counters["rows"] = schedule.RecordCount();
}
BENCHMARK(BM_RebuildScheduleLargestRepCount)
        ->ArgName("interval")
        ->Arg(7)
        ->Arg(-1)
        ->Arg(std::numeric_limits<qint32>::max())
        ->Unit(benchmark::kMillisecond);

void BM_WritePlayList(benchmark::State &state)
{
    TPlayList p;
    FillBigPlayList(p, 10000);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray text = WritePlayListText(p);
        bytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WritePlayList)->Unit(benchmark::kMillisecond);

void BM_ReadPlayList(benchmark::State &state)
{
    TPlayList p;
    FillBigPlayList(p, 10000);
    const QByteArray text = WritePlayListText(p);
    for (auto _ : state) {
        auto read = ReadPlayListText(text);
        if (!read || int(read.Value()->Clips.size()) != 10000)
            state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadPlayList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // `seansor-bench --write-playlist FILE` leaves the 10,000-item playlist for timing the
    // command-line companion as a whole process.
    if (argc == 3 && std::strcmp(argv[1], "--write-playlist") == 0) {
        TPlayList p;
        FillBigPlayList(p, 10000);
        return SavePlayListFile(QString::fromLocal8Bit(argv[2]), p).Ok() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
