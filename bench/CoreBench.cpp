// Speed of the core on the largest inputs an operator can make: a schedule of 100 files with
// 999 repetitions each, a schedule of hand-edited files with the largest repetition count, and
// a playlist of 10,000 items.
#include "base/DayTime.h"
#include "playlist/ClipList.h"
#include "playlist/PlayListFormat.h"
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
void FillBigFileList(TClipList &t)
{
    for (int i = 0; i < 100; ++i) {
        TClip clip;
        clip.Active = true;
        clip.Schedule = true;
        clip.Caption = QStringLiteral("Файл %1").arg(i);
        clip.FileName = QStringLiteral("/srv/video/%1.mp4").arg(i);
        clip.FirstRun = DayTime::EncodeTime(6, 0, i);
        clip.RepCount = 999;
        clip.Interval = 1;
        clip.Duration = 20 / 86400.0;
        t.Append(clip);
    }
}

void BM_RebuildSchedule(benchmark::State &state)
{
    TClipList files;
    TDaySchedule schedule;
    FillBigFileList(files);
    for (auto _ : state)
        schedule.Replace(BuildSchedule(files));
    state.counters["rows"] = schedule.Count();
}
BENCHMARK(BM_RebuildSchedule)->Unit(benchmark::kMillisecond);

// A hand-edited file with the largest RepCount the format holds, at the interval given, and a
// one-minute file beside it: the dialog stops at 999, the file does not.
void BM_RebuildScheduleLargestRepCount(benchmark::State &state)
{
    TClipList files;
    TDaySchedule schedule;
    for (const qint32 interval : {qint32(state.range(0)), qint32(1)}) {
        TClip clip;
        clip.Active = true;
        clip.Schedule = true;
        clip.Caption = QStringLiteral("Файл");
        clip.FileName = QStringLiteral("/srv/video/file.mp4");
        clip.FirstRun = DayTime::EncodeTime(6, 0, 30);
        clip.RepCount = std::numeric_limits<qint32>::max();
        clip.Interval = interval;
        clip.Duration = 20 / 86400.0;
        files.Append(clip);
    }
    for (auto _ : state)
        schedule.Replace(BuildSchedule(files));
    state.counters["rows"] = schedule.Count();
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
