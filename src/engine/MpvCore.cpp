#include "engine/MpvCore.h"

#include "base/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <mpv/client.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstring>

namespace {

// reply_userdata of an observed property: its kind in the low byte, the observation's
// generation above it, so a notification of an earlier clip's observation can be told apart.
constexpr int KindBits = 8;

std::uint64_t ObservationID(std::uint64_t generation, std::uint64_t kind)
{
    return (generation << KindBits) | kind;
}

} // namespace

void TMpvCore::TMpvDeleter::operator()(mpv_handle *handle) const
{
    mpv_terminate_destroy(handle);
}

TMpvCore::TMpvCore(const TOptions &options, QObject *parent)
    : QObject(parent)
    , FStartTimeoutMSecs(options.StartTimeoutMSecs)
    , FSoundExpected(options.Outputs.Sound)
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
            {"gpu-hwdec-interop", "no"},
            // Without a sound card the default output fails and the file ends as an error; with
            // the null output it plays silently and ends normally.
            {"audio-fallback-to-null", "yes"},
    };
    static constexpr TOption Display[] = {
            {"vo", "libmpv"},
            // Each frame is handed over at its display time, as the video widget draws it at
            // once: with mpv's default of 50 ms ahead, pictures would run ahead of the sound,
            // and a clip's first frames would be cut short while the lead builds up.
            {"video-timing-offset", "0"},
    };
    static constexpr TOption Headless[] = {{"vo", "null"}, {"ao", "null"}};
    for (const TOption &o : Common)
        mpv_set_option_string(h, o.Name, o.Value);
    if (options.Headless) {
        for (const TOption &o : Headless)
            mpv_set_option_string(h, o.Name, o.Value);
        mpv_set_option_string(h, "hwdec", "no");
    } else {
        for (const TOption &o : Display)
            mpv_set_option_string(h, o.Name, o.Value);
        // Decided once: mpv would otherwise try every decoder and sound system per clip.
        mpv_set_option_string(h, "hwdec", options.Outputs.HardwareDecoding ? "auto-safe" : "no");
        if (!options.Outputs.Sound)
            mpv_set_option_string(h, "ao", "null");
    }
    for (const auto &[name, value] : options.MpvOptions)
        mpv_set_option_string(h, name.constData(), value.constData());

    if (mpv_initialize(h) < 0) {
        FHandle.reset();
        return;
    }
    // mpv's own warnings and errors, for the log; its terminal output is off.
    mpv_request_log_messages(h, "warn");
    mpv_set_wakeup_callback(h, &TMpvCore::Wakeup, this);
    FStartTimer.setSingleShot(true);
    connect(&FStartTimer, &QTimer::timeout, this, &TMpvCore::StartTimedOut);
    FEndTimer.setInterval(EndCheckMSecs);
    connect(&FEndTimer, &QTimer::timeout, this, [this] {
        FEndReply = ObservationID(++FGeneration, std::uint64_t(TProperty::EndCheck));
        mpv_get_property_async(FHandle.get(), FEndReply, "eof-reached", MPV_FORMAT_FLAG);
    });
}

TMpvCore::~TMpvCore()
{
    // mpv's thread must be gone before this object is, so that no wakeup reaches a dead
    // object; Drain calls already queued die with the QObject.
    if (FHandle)
        mpv_set_wakeup_callback(FHandle.get(), nullptr, nullptr);
    FHandle.reset();
}

std::int64_t TMpvCore::IntProperty(const char *name) const
{
    std::int64_t value = 0;
    if (!FHandle || mpv_get_property(FHandle.get(), name, MPV_FORMAT_INT64, &value) < 0)
        return 0;
    return value;
}

void TMpvCore::Command(const char *command)
{
    if (FHandle)
        mpv_command_string(FHandle.get(), command);
}

void TMpvCore::Wakeup(void *self)
{
    // On mpv's thread: only hand over to the GUI thread, once per batch of events.
    auto *core = static_cast<TMpvCore *>(self);
    if (!core->FDrainQueued.exchange(true))
        QMetaObject::invokeMethod(core, &TMpvCore::Drain, Qt::QueuedConnection);
}

void TMpvCore::Drain()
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

TStatus TMpvCore::PlayFile(const QString &fileName)
{
    FPreparing = false;
    return Load(fileName);
}

bool TMpvCore::PrepareFile(const QString &fileName)
{
    FPreparing = true;
    return bool(Load(fileName));
}

QString TMpvCore::PreparedFile() const
{
    return FPreparing && FEntryState != TEntryState::None ? FEntryFile : QString();
}

bool TMpvCore::Activate()
{
    // Nothing waits to be let play: activated, it would sit unpaused with nothing to end it.
    if (!FPreparing || FEntryState == TEntryState::None)
        return false;
    FPreparing = false;
    SetPause(false);
    if (FEntryState == TEntryState::Playing) {
        // Ready before it was asked for: its first frame is told as any other, from the event
        // loop, unless something cut it off meanwhile.
        const std::uint64_t activation = ++FActivation;
        QMetaObject::invokeMethod(
                this,
                [this, activation] {
                    if (activation == FActivation && FEntryState == TEntryState::Playing)
                        ShowFirstFrame();
                },
                Qt::QueuedConnection);
    } else if (FStartTimeoutMSecs > 0) {
        FStartTimer.start(FStartTimeoutMSecs);
    }
    return true;
}

TStatus TMpvCore::Load(const QString &fileName)
{
    // Whatever played before is cut off: from here on its events are dropped.
    ForgetEntry();
    if (!FHandle)
        return TStatus::Fail(tr("Видеосистема не запустилась: не могу воспроизвести %1")
                                     .arg(QDir::toNativeSeparators(fileName)));
    switch (FileKindOf(fileName)) {
    case TFileKind::Missing:
    case TFileKind::Folder:
        return TStatus::Fail(FailureText(fileName, tr("файл не найден")));
    case TFileKind::Other:
        // mpv would open a FIFO and wait for a writer, or play a device for ever.
        return TStatus::Fail(FailureText(fileName, tr("не является обычным файлом")));
    case TFileKind::Regular:
        break;
    }

    // Nothing here waits for mpv's player thread: its video output may be waiting for a
    // picture to be drawn on this very thread, and a wait would stall both. The entry's id
    // comes back with the command's reply; opening the file and its first frame are answered
    // by PlaybackFailed or FirstFrameShown.
    mpv_handle *h = FHandle.get();
    const QByteArray path = QFileInfo(fileName).absoluteFilePath().toUtf8();
    // A file made ready waits paused on its first frame.
    SetPause(FPreparing);
    FLoadReply = ObservationID(++FGeneration, std::uint64_t(TProperty::LoadReply));
    const char *command[] = {"loadfile", path.constData(), "replace", nullptr};
    const int error = mpv_command_async(h, FLoadReply, command);
    if (error < 0) {
        FLoadReply = 0;
        return TStatus::Fail(FailureText(fileName, ErrorText(error)));
    }
    FEntryFile = fileName;
    FEntryState = TEntryState::Queued;
    FLogLines = 0;
    if (FStartTimeoutMSecs > 0 && !FPreparing)
        FStartTimer.start(FStartTimeoutMSecs);
    return OkStatus();
}

void TMpvCore::StartTimedOut()
{
    if (FPreparing)
        return;
    if (FEntryState == TEntryState::Queued || FEntryState == TEntryState::Started
        || FEntryState == TEntryState::Loaded) {
        const QString file = FEntryFile;
        // mpv may still be stuck opening it; stopping lets the next file replace it at once.
        Stop();
        emit PlaybackFailed(FailureText(
                file,
                tr("файл не начал воспроизводиться за %1 с").arg(FStartTimeoutMSecs / 1000.0)));
    }
}

void TMpvCore::Stop()
{
    ForgetEntry();
    if (!FHandle)
        return;
    const char *command[] = {"stop", nullptr};
    mpv_command_async(FHandle.get(), 0, command);
}

void TMpvCore::SetPause(bool pause)
{
    int flag = pause ? 1 : 0;
    mpv_set_property_async(FHandle.get(), 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void TMpvCore::ForgetEntry()
{
    if (FLogLinesHeld > 0) {
        // Told from the event loop: this may run inside PlayFile or Stop. mpv's lines name no
        // file, and a file let go of may still be heard of after the next one is loaded, so
        // the count names none either.
        const QString line = tr("mpv: … и ещё строк: %1").arg(FLogLinesHeld);
        QMetaObject::invokeMethod(
                this, [this, line] { emit LogMessage(line); }, Qt::QueuedConnection);
        FLogLinesHeld = 0;
    }
    if (FHandle && FObservation != 0)
        mpv_unobserve_property(FHandle.get(), FObservation);
    FObservation = 0;
    FLoadReply = 0;
    FSoundReply = 0;
    FEndReply = 0;
    FEndTimer.stop();
    FEntryID = -1;
    FEntryState = TEntryState::None;
    FEntryFile.clear();
    FStartTimer.stop();
    FShown.invalidate();
    ++FActivation;
}

void TMpvCore::ObserveEntry()
{
    // A new observation reports its first value whatever the last one was. Observing the same
    // property for the whole run could coalesce the end of one clip, the reset at the next
    // load and the end of the next clip into no change at all, and the show would stall.
    FObservation = ObservationID(++FGeneration, std::uint64_t(TProperty::EofReached));
    mpv_observe_property(FHandle.get(), FObservation, "eof-reached", MPV_FORMAT_FLAG);
}

void TMpvCore::HandleEvent(const mpv_event &event)
{
    // A slot of a signal emitted here may call PlayFile or Stop, which forget the entry this
    // event was matched to, so nothing of the event or the entry is used after an emit.
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY: {
        if (FLoadReply == 0 || event.reply_userdata != FLoadReply)
            break;
        FLoadReply = 0;
        if (event.error < 0) {
            FailStart(FailureText(FEntryFile, ErrorText(event.error)));
            break;
        }
        const auto *reply = static_cast<const mpv_event_command *>(event.data);
        if (reply->result.format == MPV_FORMAT_NODE_MAP) {
            const mpv_node_list *map = reply->result.u.list;
            for (int i = 0; i < map->num; ++i) {
                if (qstrcmp(map->keys[i], "playlist_entry_id") == 0
                    && map->values[i].format == MPV_FORMAT_INT64)
                    FEntryID = map->values[i].u.int64;
            }
        }
        if (FEntryID < 0)
            FailStart(FailureText(FEntryFile, ErrorText(MPV_ERROR_GENERIC)));
        break;
    }
    case MPV_EVENT_START_FILE: {
        // The reply to loadfile comes before the file starts.
        const auto *start = static_cast<const mpv_event_start_file *>(event.data);
        if (FEntryID >= 0 && start->playlist_entry_id == FEntryID
            && FEntryState == TEntryState::Queued)
            FEntryState = TEntryState::Started;
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        // Carries no entry id, but follows the START_FILE of the entry it belongs to.
        if (FEntryState == TEntryState::Started) {
            FEntryState = TEntryState::Loaded;
            // Paused or unpaused again now that the old file is gone: the old one, held at its
            // end, may have paused the core after the load set it, and the new file would then
            // sit on its first frame for ever.
            SetPause(FPreparing);
            ObserveEntry();
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (FEntryState == TEntryState::Loaded) {
            FEntryState = TEntryState::Playing;
            FStartTimer.stop();
            if (!FPreparing) {
                ShowFirstFrame();
            } else if (FSoundExpected) {
                // Its sound output was opened with its first frame, before this.
                FSoundReply = ObservationID(++FGeneration, std::uint64_t(TProperty::AudioOutput));
                mpv_get_property_async(FHandle.get(), FSoundReply, "current-ao", MPV_FORMAT_STRING);
            }
        }
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (FSoundReply != 0 && event.reply_userdata == FSoundReply)
            CheckPreparedSound(event);
        else if (FEndReply != 0 && event.reply_userdata == FEndReply)
            CheckEnd(event);
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (FEntryID < 0 || end->playlist_entry_id != FEntryID || FEntryState == TEntryState::Done)
            break;
        if (FEntryState == TEntryState::Playing) {
            // An error in the middle of a clip ends it like its end would: the show goes on.
            Complete();
        } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
            FailStart(FailureText(FEntryFile, ErrorText(end->error)));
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
        case TProperty::LoadReply:
        case TProperty::AudioOutput:
        case TProperty::EndCheck:
            break;
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        // The silent output complains of every file loaded paused, which is how a file is made
        // ready; nothing is wrong then, and a line per clip would bury the log.
        if (qstrcmp(message->prefix, "ao/null") == 0
            && std::strstr(message->text, "while paused") != nullptr)
            break;
        LogLine(QStringLiteral("mpv/%1: %2")
                        .arg(QString::fromUtf8(message->prefix),
                             QString::fromUtf8(message->text).trimmed()));
        break;
    }
    default:
        break;
    }
}

void TMpvCore::Complete()
{
    // A file made ready waits paused; should it end anyway, it is simply not ready any more.
    if (FPreparing) {
        ForgetEntry();
        return;
    }
    FEntryState = TEntryState::Done;
    FStartTimer.stop();
    FEndTimer.stop();
    const int shown = FShown.isValid() ? int(std::min<qint64>(FShown.elapsed(), INT_MAX)) : -1;
    emit GraphComplete(shown);
}

void TMpvCore::ShowFirstFrame()
{
    FShown.start();
    FEndTimer.start();
    emit FirstFrameShown();
}

void TMpvCore::CheckEnd(const mpv_event &reply)
{
    FEndReply = 0;
    const auto *property = static_cast<const mpv_event_property *>(reply.data);
    if (reply.error >= 0 && property->format == MPV_FORMAT_FLAG
        && *static_cast<int *>(property->data) != 0 && FEntryState == TEntryState::Playing
        && !FPreparing)
        Complete();
}

void TMpvCore::LogLine(const QString &line)
{
    if (FLogLines < LogLinesPerFile) {
        ++FLogLines;
        emit LogMessage(line);
    } else {
        ++FLogLinesHeld;
    }
}

void TMpvCore::CheckPreparedSound(const mpv_event &reply)
{
    FSoundReply = 0;
    // A file without sound has no output to look at.
    const auto *property = static_cast<const mpv_event_property *>(reply.data);
    if (!FPreparing || reply.error < 0 || property->format != MPV_FORMAT_STRING
        || qstrcmp(*static_cast<char **>(property->data), "null") != 0)
        return;
    if (!FSilentPrepareLogged) {
        FSilentPrepareLogged = true;
        emit LogMessage(tr("mpv/ao: звук клипа, подготовленного заранее, не открылся (звуковое "
                           "устройство занято), и клипы открываются в свой черёд"));
    }
    Stop();
}

void TMpvCore::FailStart(const QString &text)
{
    const bool preparing = FPreparing;
    ForgetEntry();
    // A file only made ready fails quietly: PlayFile of it then opens it again and tells.
    if (!preparing)
        emit PlaybackFailed(text);
}

QString TMpvCore::FailureText(const QString &fileName, const QString &reason)
{
    return tr("Не могу воспроизвести \"%1\": %2").arg(QDir::toNativeSeparators(fileName), reason);
}

QString TMpvCore::ErrorText(int error)
{
    switch (error) {
    case MPV_ERROR_LOADING_FAILED:
        return tr("файл не открывается");
    case MPV_ERROR_UNKNOWN_FORMAT:
        return tr("неизвестный формат");
    case MPV_ERROR_NOTHING_TO_PLAY:
        return tr("нет ни изображения, ни звука, которые можно воспроизвести");
    case MPV_ERROR_VO_INIT_FAILED:
        return tr("не удалось вывести изображение");
    case MPV_ERROR_AO_INIT_FAILED:
        return tr("не удалось вывести звук");
    default:
        return QString::fromUtf8(mpv_error_string(error));
    }
}
