#include "MpvGraph.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <mpv/client.h>

#include <clocale>

namespace {

// reply_userdata of an observed property: its kind in the low byte, the observation's
// generation above it, so a notification of an earlier clip's observation can be told apart.
constexpr int KindBits = 8;

std::uint64_t ObservationID(std::uint64_t generation, std::uint64_t kind)
{
    return (generation << KindBits) | kind;
}

} // namespace

void TMpvGraph::TMpvDeleter::operator()(mpv_handle *handle) const
{
    mpv_terminate_destroy(handle);
}

TMpvGraph::TMpvGraph(const TOptions &options, QObject *parent)
    : QObject(parent)
    , FStartTimeoutMSecs(options.StartTimeoutMSecs)
{
    // mpv refuses to start under a locale whose decimal separator is not a point.
    std::setlocale(LC_NUMERIC, "C");
    FHandle.reset(mpv_create());
    if (!FHandle)
        return;
    mpv_handle *h = FHandle.get();

    struct TOption
    {
        const char *Name;
        const char *Value;
    };
    static constexpr TOption Common[] = {
            {"config", "no"},
            {"terminal", "no"},
            {"osc", "no"},
            {"input-default-bindings", "no"},
            {"input-vo-keyboard", "no"},
            {"ytdl", "no"},
            {"idle", "yes"},
            // Holds the last frame at the end of a clip until the next file replaces it: no black
            // between clips.
            {"keep-open", "yes"},
            {"background", "#000000"},
            {"keepaspect", "yes"},
            {"hwdec", "auto-safe"},
            {"gpu-hwdec-interop", "no"},
            // Without a sound card the default output fails and the file ends as an error; with
            // the null output it plays silently and ends normally.
            {"audio-fallback-to-null", "yes"},
    };
    static constexpr TOption Display[] = {{"vo", "libmpv"}};
    static constexpr TOption Headless[] = {{"vo", "null"}, {"ao", "null"}};
    for (const TOption &o : Common)
        mpv_set_option_string(h, o.Name, o.Value);
    if (options.Headless) {
        for (const TOption &o : Headless)
            mpv_set_option_string(h, o.Name, o.Value);
    } else {
        for (const TOption &o : Display)
            mpv_set_option_string(h, o.Name, o.Value);
    }

    if (mpv_initialize(h) < 0) {
        FHandle.reset();
        return;
    }
    mpv_set_wakeup_callback(h, &TMpvGraph::Wakeup, this);
}

TMpvGraph::~TMpvGraph()
{
    // mpv's thread must be gone before this object is, so that no wakeup reaches a dead
    // object; Drain calls already queued die with the QObject.
    if (FHandle)
        mpv_set_wakeup_callback(FHandle.get(), nullptr, nullptr);
    FHandle.reset();
}

void TMpvGraph::Wakeup(void *self)
{
    // On mpv's thread: only hand over to the GUI thread, once per batch of events.
    auto *graph = static_cast<TMpvGraph *>(self);
    if (!graph->FDrainQueued.exchange(true))
        QMetaObject::invokeMethod(graph, &TMpvGraph::Drain, Qt::QueuedConnection);
}

void TMpvGraph::Drain()
{
    FDrainQueued = false;
    if (!FHandle)
        return;
    for (;;) {
        const mpv_event *event = mpv_wait_event(FHandle.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        HandleEvent(*event);
    }
}

TStatus TMpvGraph::PlayFile(const QString &fileName)
{
    // Whatever played before is cut off: from here on its events are dropped.
    ForgetEntry();
    if (!FHandle)
        return TStatus::Fail(tr("The video engine could not be started."));

    mpv_handle *h = FHandle.get();
    const QByteArray path = QFileInfo(fileName).absoluteFilePath().toUtf8();
    Unpause();
    const char *command[] = {"loadfile", path.constData(), "replace", nullptr};
    mpv_node result{};
    const int error = mpv_command_ret(h, command, &result);
    if (error < 0)
        return TStatus::Fail(FailureText(fileName, error));
    if (result.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list *map = result.u.list;
        for (int i = 0; i < map->num; ++i) {
            if (qstrcmp(map->keys[i], "playlist_entry_id") == 0
                && map->values[i].format == MPV_FORMAT_INT64)
                FEntryID = map->values[i].u.int64;
        }
    }
    mpv_free_node_contents(&result);
    if (FEntryID < 0)
        return TStatus::Fail(FailureText(fileName, MPV_ERROR_GENERIC));
    FEntryFile = fileName;
    FEntryState = TEntryState::Queued;

    // The caller learns at once whether the file plays, so wait here for the first frame or
    // the failure; other events are handled meanwhile exactly as in Drain.
    FWaiting = true;
    const QDeadlineTimer deadline(FStartTimeoutMSecs);
    while (FEntryState != TEntryState::Playing && FEntryState != TEntryState::Done
           && FEntryState != TEntryState::Failed && !deadline.hasExpired()) {
        const qint64 slice
                = FWaitHook ? qMin<qint64>(deadline.remainingTime(), 5) : deadline.remainingTime();
        const mpv_event *event = mpv_wait_event(h, slice / 1000.0);
        if (event->event_id != MPV_EVENT_NONE)
            HandleEvent(*event);
        else if (FWaitHook)
            FWaitHook();
    }
    FWaiting = false;

    switch (FEntryState) {
    case TEntryState::Failed: {
        const QString text = FStartError;
        ForgetEntry();
        return TStatus::Fail(text);
    }
    case TEntryState::Playing:
        emit PlaybackRestart();
        break;
    case TEntryState::Done: {
        // Ended before its first frame. The caller has not yet taken this file as the current
        // one, so the completion is delivered after PlayFile has returned.
        const std::int64_t entry = FEntryID;
        QMetaObject::invokeMethod(
                this,
                [this, entry] {
                    if (FEntryID == entry)
                        emit GraphComplete();
                },
                Qt::QueuedConnection);
        break;
    }
    case TEntryState::None:
    case TEntryState::Queued:
    case TEntryState::Started:
    case TEntryState::Loaded:
        // Still starting after the wait: the answer comes later as a signal.
        break;
    }
    return OkStatus();
}

void TMpvGraph::Stop()
{
    ForgetEntry();
    if (!FHandle)
        return;
    const char *command[] = {"stop", nullptr};
    mpv_command(FHandle.get(), command);
}

void TMpvGraph::Unpause()
{
    int pause = 0;
    mpv_set_property(FHandle.get(), "pause", MPV_FORMAT_FLAG, &pause);
}

void TMpvGraph::ForgetEntry()
{
    if (FHandle && FObservation != 0)
        mpv_unobserve_property(FHandle.get(), FObservation);
    FObservation = 0;
    FEntryID = -1;
    FEntryState = TEntryState::None;
    FEntryFile.clear();
    FStartError.clear();
}

void TMpvGraph::ObserveEntry()
{
    // A new observation reports its first value whatever the last one was. Observing the same
    // property for the whole run could coalesce the end of one clip, the reset at the next
    // load and the end of the next clip into no change at all, and the show would stall.
    FObservation = ObservationID(++FGeneration, std::uint64_t(TProperty::EofReached));
    mpv_observe_property(FHandle.get(), FObservation, "eof-reached", MPV_FORMAT_FLAG);
}

void TMpvGraph::HandleEvent(const mpv_event &event)
{
    // The event's data lives only until the next mpv_wait_event; a slot of a signal emitted
    // here may call PlayFile, which waits for events, so nothing of the event is read after
    // an emit.
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto *start = static_cast<const mpv_event_start_file *>(event.data);
        if (start->playlist_entry_id == FEntryID && FEntryState == TEntryState::Queued)
            FEntryState = TEntryState::Started;
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        // Carries no entry id, but follows the START_FILE of the entry it belongs to.
        if (FEntryState == TEntryState::Started) {
            FEntryState = TEntryState::Loaded;
            // Unpaused again now that the old file is gone: the old one, held at its end,
            // may have paused the core after PlayFile unpaused it, and the new file would
            // then sit on its first frame for ever.
            Unpause();
            ObserveEntry();
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (FEntryState == TEntryState::Loaded) {
            FEntryState = TEntryState::Playing;
            if (!FWaiting)
                emit PlaybackRestart();
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end->playlist_entry_id != FEntryID || FEntryState == TEntryState::Done)
            break;
        if (FEntryState == TEntryState::Playing) {
            // An error in the middle of a clip ends it like its end would: the show goes on.
            Complete();
        } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
            FailStart(FailureText(FEntryFile, end->error));
        } else {
            Complete();
        }
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        if (event.reply_userdata != FObservation)
            break;
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        switch (TProperty(event.reply_userdata & ((1u << KindBits) - 1))) {
        case TProperty::EofReached:
            if (property->format == MPV_FORMAT_FLAG && *static_cast<int *>(property->data) != 0
                && (FEntryState == TEntryState::Loaded || FEntryState == TEntryState::Playing))
                Complete();
            break;
        }
        break;
    }
    default:
        break;
    }
}

void TMpvGraph::Complete()
{
    FEntryState = TEntryState::Done;
    if (!FWaiting)
        emit GraphComplete();
}

void TMpvGraph::FailStart(const QString &text)
{
    if (FWaiting) {
        FEntryState = TEntryState::Failed;
        FStartError = text;
        return;
    }
    ForgetEntry();
    emit PlaybackFailed(text);
}

QString TMpvGraph::FailureText(const QString &fileName, int error)
{
    return tr("Cannot play %1: %2")
            .arg(QDir::toNativeSeparators(fileName), QString::fromUtf8(mpv_error_string(error)));
}
