#include "app/ReportFolder.h"

#include "engine/MpvVideoWidget.h"
#include "playlist/PlayListFormat.h"
#include "playlist/Settings.h"
#include "schedule/Show.h"
#include "ui/mainwindow/VideoForm.h"

#include <QBuffer>
#include <QDir>
#include <QScreen>

#include <algorithm>

namespace {

// The first frame is told as mpv has it ready; the widget draws it a frame or two later.
constexpr int FirstPictureDelayMSecs = 500;

TStatusReporter::TOptions StatusOptions(const TReportFolder::TOptions &o, TVideoForm *video)
{
    TStatusReporter::TOptions s;
    s.Version = o.Version;
    s.PlayListFile = o.PlayListFile;
    s.Now = o.Now;
    s.StatusMSecs = o.StatusMSecs;
    s.HeartbeatMSecs = o.HeartbeatMSecs;
    if (video) {
        s.VideoPlace = [video] {
            TStatusReporter::TVideoPlace place;
            if (const QScreen *screen = video->screen())
                place.Screen = screen->name();
            place.Geometry = video->frameGeometry();
            place.Visible = video->isVisible();
            return place;
        };
    }
    return s;
}

// Where reports go when `folder` is one the player follows for this list; nothing when it is
// not. A folder below a followed one is not followed itself.
std::optional<QString> Elsewhere(const TReportFolder::TOptions &o,
                                 const QString &list,
                                 const QStringList &clips)
{
    if (!IsFollowedFolder(o.Folder, list, clips))
        return std::nullopt;
    return IsFollowedFolder(o.FallbackFolder, list, clips)
                   ? QDir(o.FallbackFolder).filePath(QStringLiteral("seansor-report"))
                   : o.FallbackFolder;
}

// The folder to start in: the start list's clips are read by name only (no file is probed).
QString StartFolder(const TReportFolder::TOptions &o)
{
    if (o.StartList.isEmpty())
        return o.Folder;
    QStringList clips;
    if (const TPlayListLoadResult loaded = LoadPlayListFile(o.StartList); loaded.Ok()) {
        for (const TClip &clip : loaded.PlayList->Clips)
            clips << clip.FileName;
    }
    return Elsewhere(o, o.StartList, clips).value_or(o.Folder);
}

} // namespace

TReportFolder::TReportFolder(TShow &show, TVideoForm *video, TOptions options)
    : FShow(show)
    , FVideo(video)
    , FOptions(std::move(options))
    , FStartFolder(StartFolder(FOptions))
    , FWriter(FStartFolder, FOptions.KeepDays)
    , FRecorder(show, FWriter, FOptions.Now)
    , FStatus(show, FRecorder, FWriter, StatusOptions(FOptions, video))
{
    connect(&FWriter, &TReportWriter::Problem, this, &TReportFolder::Problem);
    connect(&FWriter, &TReportWriter::Problem, &FStatus, &TStatusReporter::NoteProblem);

    // A list comes in or changes: checked once the document has its new name too.
    const TClipList &list = show.FileList();
    const auto later = [this] { QTimer::singleShot(0, this, &TReportFolder::CheckFolder); };
    connect(&list, &TClipList::Replaced, this, later);
    connect(&list, &TClipList::RowsInserted, this, later);
    connect(&list, &TClipList::RowChanged, this, later);
    if (FStartFolder != FOptions.Folder) {
        // Told once whoever listens is connected.
        QTimer::singleShot(0, this, [this] { Move(FStartFolder); });
    }

    if (!FVideo || FOptions.ScreenMinutes <= 0)
        return;
    FVideo->Video().SetPictureWidth(ScreenWidth);
    // At least once a day, whatever the setting says.
    FPictures.setInterval(std::min(FOptions.ScreenMinutes, 24 * 60) * 60000);
    connect(&FPictures, &QTimer::timeout, this, [this] { SavePicture(); });
    FFirstPicture.setSingleShot(true);
    FFirstPicture.setInterval(FirstPictureDelayMSecs);
    connect(&FFirstPicture, &QTimer::timeout, this, [this] {
        SavePicture();
        FPictures.start();
    });
    // The show's first frame after a start, then every few minutes while it runs.
    connect(&show, &TShow::ClipFirstFrame, this, [this] {
        if (!FPictures.isActive() && !FFirstPicture.isActive())
            FFirstPicture.start();
    });
    connect(&show.Sequencer(), &TSequencer::Stopped, this, [this] {
        FFirstPicture.stop();
        FPictures.stop();
    });
}

void TReportFolder::Close()
{
    FRecorder.Close();
    FStatus.Close();
}

void TReportFolder::NoteProblem(const QString &text)
{
    FStatus.NoteProblem(text);
}

void TReportFolder::SavePicture(std::function<void(bool)> done)
{
    if (!FVideo) {
        if (done)
            done(false);
        return;
    }
    FVideo->Video().RequestPicture([this, done = std::move(done)](const QImage &picture) {
        if (!picture.isNull()) {
            FWriter.ReplaceFile(ScreenFileName(), [picture] {
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                picture.save(&buffer, "PNG");
                return bytes;
            });
        }
        if (done)
            done(!picture.isNull());
    });
}

void TReportFolder::CheckFolder()
{
    if (FMoved)
        return;
    QStringList clips;
    for (int row = 0; row < FShow.FileList().Count(); ++row)
        clips << FShow.FileList().At(row).FileName;
    const QString list = FOptions.PlayListFile ? FOptions.PlayListFile() : QString();
    if (const std::optional<QString> elsewhere = Elsewhere(FOptions, list, clips))
        Move(*elsewhere);
}

void TReportFolder::Move(const QString &folder)
{
    if (FMoved)
        return;
    FMoved = true;
    FWriter.MoveTo(folder);
    const QString message = QStringLiteral("Папка отчетов \"%1\" — папка списка или роликов, за "
                                           "которой следит проигрыватель; отчеты пишутся в "
                                           "\"%2\".")
                                    .arg(FOptions.Folder, folder);
    emit Problem(message);
    FStatus.NoteProblem(message);
}
