#include "engine/DeadlineProbe.h"

#include "engine/FfmpegProbe.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// Shared by a worker and the call that waits for it; whichever finishes last frees it.
struct TAnswer
{
    std::mutex Mutex;
    std::condition_variable Given;
    std::optional<TProbeResult> Result;
};

} // namespace

TDeadlineProbe::TDeadlineProbe(std::shared_ptr<IMediaProbe> inner,
                               std::chrono::milliseconds deadline)
    : FInner(std::move(inner))
    , FDeadline(deadline)
{}

TProbeResult TDeadlineProbe::Probe(const QString &fileName)
{
    const auto answer = std::make_shared<TAnswer>();
    try {
        // Captured by value: the name, the inner probe and the answer belong to the worker as
        // much as to this call.
        std::thread([inner = FInner, answer, fileName] {
            TProbeResult result;
            try {
                result = inner->Probe(fileName);
            } catch (...) {
                result = TProbeResult();
            }
            const std::lock_guard lock(answer->Mutex);
            answer->Result = result;
            answer->Given.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the file is not probed, as though it did not open.
        return TProbeResult();
    }

    std::unique_lock lock(answer->Mutex);
    if (!answer->Given.wait_for(lock, FDeadline, [&] { return answer->Result.has_value(); })) {
        TProbeResult late;
        late.Verdict = TProbeVerdict::NoAnswer;
        return late;
    }
    return *answer->Result;
}

std::unique_ptr<IMediaProbe> MakeGuardedProbe()
{
    static_assert(GuardedProbeDeadline > TFfmpegProbe::DefaultTimeLimit);
    return std::make_unique<TDeadlineProbe>(std::make_shared<TFfmpegProbe>(), GuardedProbeDeadline);
}
