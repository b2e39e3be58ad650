#include "HostileFiles.h"
#include "QtPrinters.h"
#include "TestClips.h"
#include "engine/DeadlineProbe.h"
#include "engine/FfmpegProbe.h"
#include "playlist/FileCheck.h"
#include "playlist/PlayList.h"
#include "playlist/PlayListFormat.h"
#include "playlist/PlayListLoad.h"
#include "playlist/RowsOwner.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Long enough for a worker to start and answer on a loaded machine, short enough to wait out.
constexpr auto ShortDeadline = 500ms;
// How long a test waits for something that must happen, before it fails instead of hanging.
constexpr auto Patience = 20s;

// What the test and the probes it made share. The test holds it too, so it outlives every
// probe, however late a worker comes back.
struct TGate
{
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Open = false;
    int Waiting = 0;
    int Finished = 0;

    void Release()
    {
        const std::lock_guard lock(Mutex);
        Open = true;
        Changed.notify_all();
    }
    template<class Predicate>
    bool WaitFor(Predicate done)
    {
        std::unique_lock lock(Mutex);
        return Changed.wait_for(lock, Patience, done);
    }
};

// Answers at once, except for a name with "stalled" in it, which waits for the gate.
class TGatedProbe final : public IMediaProbe
{
public:
    explicit TGatedProbe(std::shared_ptr<TGate> gate)
        : FGate(std::move(gate))
    {}

    TProbeResult Probe(const QString &fileName) override
    {
        if (fileName.contains("throws"))
            throw std::runtime_error("engine failed");
        if (fileName.contains("stalled")) {
            std::unique_lock lock(FGate->Mutex);
            ++FGate->Waiting;
            FGate->Changed.notify_all();
            FGate->Changed.wait(lock, [this] { return FGate->Open; });
            ++FGate->Finished;
            FGate->Changed.notify_all();
        }
        return {TProbeVerdict::Ok, 1234, 2, 2};
    }

private:
    std::shared_ptr<TGate> FGate;
};

} // namespace

TEST(DeadlineProbe, PassesOnTheInnerProbesAnswerWhenItComesInTime)
{
    auto gate = std::make_shared<TGate>();
    TDeadlineProbe probe(std::make_shared<TGatedProbe>(gate), Patience);
    const TProbeResult result = probe.Probe("/srv/a.avi");
    EXPECT_EQ(result.Verdict, TProbeVerdict::Ok);
    EXPECT_EQ(result.DurationMSecs, 1234);
    EXPECT_EQ(result.MediaStreams, 2);
    EXPECT_EQ(result.DecodableStreams, 2);

    // An exception on the worker is a file that did not open, not the end of the program.
    EXPECT_EQ(probe.Probe("/srv/throws.avi").Verdict, TProbeVerdict::Fail);
}

// The workers left behind come back after the probe, and every reference the test had to the
// inner probe, are gone: they must own all they touch. (A use after free here shows under
// AddressSanitizer.)
TEST(DeadlineProbe, GivesUpAtTheDeadlineAndAWorkerComingBackLateIsHarmless)
{
    auto gate = std::make_shared<TGate>();
    auto inner = std::make_shared<TGatedProbe>(gate);
    const std::weak_ptr<IMediaProbe> innerAlive = inner;
    {
        TDeadlineProbe probe(std::move(inner), ShortDeadline);
        EXPECT_EQ(probe.Probe("/srv/stalled.avi").Verdict, TProbeVerdict::NoAnswer);
        EXPECT_EQ(FileCheckOf(probe.Probe("/srv/stalled-too.avi")).Verdict, TFileVerdict::NoAnswer);
        // A stuck worker holds up nobody else.
        EXPECT_EQ(probe.Probe("/srv/good.avi").Verdict, TProbeVerdict::Ok);
        ASSERT_TRUE(gate->WaitFor([&] { return gate->Waiting == 2; }));
    }
    EXPECT_FALSE(innerAlive.expired()) << "the stuck workers keep the inner probe";

    gate->Release();
    ASSERT_TRUE(gate->WaitFor([&] { return gate->Finished == 2; }));
    // The last worker lets the inner probe go once it has handed in its late answer.
    const auto until = std::chrono::steady_clock::now() + Patience;
    while (!innerAlive.expired() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(innerAlive.expired());
}

// Loading a playlist with the real probe: a FIFO is left out unopened, a file whose open
// stalls is left out once the deadline passes, and the rest loads.
TEST(DeadlineProbe, LoadingAPlayListLeavesOutFilesThatDoNotAnswer)
{
    using TestClips::TSampleClip;
    QTemporaryDir dir;
    const QString good = TestClips::Path(TSampleClip::Avi);
    const HostileFiles::TFifo fifo(dir.filePath("pipe.avi"));
    HostileFiles::TStalledFile stalled(dir.filePath("stalled.avi"),
                                       TestClips::ReadAll(TestClips::Path(TSampleClip::Avi)));
    if (!stalled.IsStalled())
        GTEST_SKIP() << "this file system grants no leases";

    TPlayList playList;
    for (const QString &name : {good, fifo.Path(), stalled.Path(), good}) {
        TClip &item = playList.Clips.emplace_back();
        item.Active = true;
        item.Caption = QFileInfo(name).fileName();
        item.FileName = name;
    }
    const QString list = dir.filePath("list.apl");
    ASSERT_TRUE(SavePlayListFile(list, playList).Ok());

    TDeadlineProbe probe(std::make_shared<TFfmpegProbe>(), ShortDeadline);
    QStringList reports;
    TPlayListLoadChecks checks;
    checks.Probe = &probe;
    checks.Report = [&](const QString &message) {
        reports << message;
    };
    TClipList rows;
    TRowsOwner owner(rows);
    ASSERT_TRUE(LoadPlayListRows(list, owner, checks));
    EXPECT_EQ(rows.Count(), 2);
    EXPECT_EQ(reports,
              QStringList({"Файл \"" + fifo.Path() + "\" не является обычным файлом!",
                           "Файл \"" + stalled.Path() + "\" не отвечает!"}));
}
