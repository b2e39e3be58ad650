#include "MainFormRig.h"
#include "playlist/ScriptedProbe.h"
#include "QtPrinters.h"
#include "base/IniFile.h"
#include "base/LayoutStore.h"
#include "ui/mainwindow/WindowLayout.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <memory>

// The settings file as the main window's close writes it, with the video window's place, and
// the settings file's problems as the operator is told them.

namespace {

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Counts the times a file in a folder is put in place whole by a rename, as every save does.
class TReplacements final
{
public:
    TReplacements(const QString &folder, const QString &name)
        : FFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        , FName(QFile::encodeName(name))
    {
        // A save renames a new file over an old one, or links a new one in place.
        ::inotify_add_watch(FFd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CREATE);
    }
    ~TReplacements() { ::close(FFd); }
    TReplacements(const TReplacements &) = delete;
    TReplacements &operator=(const TReplacements &) = delete;

    int Count()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(FFd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len && FName == event->name)
                    ++FCount;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return FCount;
    }

private:
    int FFd;
    QByteArray FName;
    int FCount = 0;
};

// The video window as far as its place goes: a plain window with the layout store of the real
// one, which is given to the main window as the program gives it.
class MainFormSettingsTest : public MainFormTest
{
protected:
    void Configure(TMainForm::TOptions &options) override
    {
        options.VideoForm = Video.get();
        options.VideoLayout = VideoLayout;
        if (SlowProbe) {
            FileProbe.Answer = [this](const QString &) {
                ++Probed;
                QThread::msleep(50);
                return TScriptedProbe::Result(TProbeVerdict::Ok);
            };
            options.Probe = &FileProbe;
        }
    }

    void MakeVideo()
    {
        Video = std::make_unique<QWidget>();
        Video->setGeometry(394, 283, 351, 236);
        VideoLayout = new TWindowLayout(*Video, VideoSection, IniFileName());
        VideoLayout->GetBorderStyle = [this] {
            return VideoBorder;
        };
        VideoLayout->SetBorderStyle = [this](TVideoBorderStyle style) {
            VideoBorder = style;
        };
    }

    // The program's end: the main window closes, then the windows go, the video window last.
    void CloseAndEnd()
    {
        Form->CloseWithoutQuestions();
        Form.reset();
        if (Video)
            VideoLayout->FormDestroy();
        Video.reset();
    }

    bool SlowProbe = false;
    std::atomic<int> Probed{0};
    TScriptedProbe FileProbe;
    std::unique_ptr<QWidget> Video;
    TWindowLayout *VideoLayout = nullptr;
    TVideoBorderStyle VideoBorder = TVideoBorderStyle::SizeToolWin;
};

TEST_F(MainFormSettingsTest, TheCloseWritesTheSettingsAndBothPlacesInOneWrite)
{
    MakeVideo();
    Make(Video.get());
    Video->show();
    Video->setGeometry(500, 120, 320, 200);
    const TWindowBounds videoBounds = VideoLayout->Bounds();
    TReplacements replacements(Dir.path(), "seansor.ini");
    CloseAndEnd();
    // A close cut short anywhere leaves the old file or the new one.
    EXPECT_EQ(replacements.Count(), 1);
    EXPECT_EQ(IniSections(), QStringList({"[MainForm]", "[Setup]", "[Video]"}));
    TVideoFormLayout stored;
    TLayoutStore store(VideoSection);
    store.SetFileName(IniFileName());
    ASSERT_TRUE(store.ReadSection(stored));
    EXPECT_EQ(stored.Bounds, videoBounds);
}

TEST_F(MainFormSettingsTest, ASessionThatNeverShowsTheVideoWindowLeavesItsPlaceByteForByte)
{
    // A first run places the video window and leaves a settings file as the program writes it.
    MakeVideo();
    Make(Video.get());
    Video->show();
    CloseAndEnd();
    // The operator made it borderless on the second half of the screen.
    TResult<TIniFile> ini = TIniFile::Load(IniFileName());
    ASSERT_TRUE(ini);
    WriteLayoutLines(
            ini.Value(),
            VideoSection,
            RenderLayoutText(TVideoFormLayout{TVideoBorderStyle::None, {640, 300, 410, 329}, 96}));
    ASSERT_TRUE(ini.Value().Save(IniFileName()));
    const QByteArray stored = ReadAll(IniFileName());

    // Next day a list is edited; the video window is never shown.
    MakeVideo();
    Make(Video.get());
    const QString list = PlayList("a.apl", {{"red"}});
    ASSERT_TRUE(Form->Document().LoadPlayList(list));
    Form->Document().NewPlayList();
    CloseAndEnd();
    // The recent list changed; the video window's section did not.
    const QByteArray after = ReadAll(IniFileName());
    const auto videoSection = [](const QByteArray &bytes) {
        return bytes.mid(bytes.indexOf("[Video]"));
    };
    EXPECT_EQ(videoSection(after), videoSection(stored));

    // And a session that changes nothing else leaves the whole file as it was.
    MakeVideo();
    Make(Video.get());
    CloseAndEnd();
    EXPECT_EQ(ReadAll(IniFileName()), after);
}

TEST_F(MainFormSettingsTest, ASettingsFileThatIsAFolderIsToldOnceByItsName)
{
    ASSERT_TRUE(QDir().mkpath(IniFileName()));
    MakeVideo();
    Make(Video.get());
    QSignalSpy logged(Form.get(), &TMainForm::Logged);
    // Made before the spy: the load at the first show has told it already.
    const QString told = Form->StatusPanel(2).toolTip();
    EXPECT_EQ(told, "Файл настроек \"" + IniFileName() + "\" не является обычным файлом!");
    // The video window writes its place as it closes.
    Video->show();
    EXPECT_FALSE(VideoLayout->FormCloseQuery(true));
    Video->hide();
    Form->Action(TMainForm::afExit)->trigger();
    EXPECT_EQ(logged.count(), 0) << logged[0][0].toString().toStdString();
    EXPECT_TRUE(Asked.empty()) << Asked.front().Text.toStdString();
    CloseAndEnd();
    EXPECT_TRUE(QFileInfo(IniFileName()).isDir());
}

TEST_F(MainFormSettingsTest, ASettingsFileOfNoTextIsSetAsideToldOnceAndReplacedByACleanOne)
{
    QByteArray garbage(10 * 1024, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 40503 + 7) % 256);
    WriteAll(IniFileName(), garbage);
    MakeVideo();
    Make(Video.get());
    EXPECT_EQ(Form->StatusPanel(2).toolTip(),
              "Файл настроек \"" + IniFileName() + "\" испорчен и сохранён как \"" + IniFileName()
                      + ".bad\"; настройки взяты по умолчанию.");
    QSignalSpy logged(Form.get(), &TMainForm::Logged);
    Video->show();
    Form->Action(TMainForm::afExit)->trigger();
    EXPECT_EQ(logged.count(), 0);
    EXPECT_TRUE(Asked.empty());
    CloseAndEnd();

    EXPECT_EQ(ReadAll(IniFileName() + ".bad"), garbage);
    const QByteArray clean = ReadAll(IniFileName());
    EXPECT_EQ(IniSections(), QStringList({"[Setup]", "[MainForm]", "[Video]"}));
    EXPECT_EQ(clean.count("\r\n"), clean.count('\n')) << clean.toStdString();
    EXPECT_FALSE(clean.contains("\r[")) << "no lone CR";
    EXPECT_TRUE(IsIniText(clean));
}

TEST_F(MainFormSettingsTest, ACloseDuringTheUnattendedLoadEndsItWithoutStartingTheShow)
{
    SlowProbe = true;
    MakeVideo();
    Make(Video.get());
    std::vector<TItem> items;
    for (int i = 0; i < 80; ++i)
        items.push_back({QStringLiteral("clip%1").arg(i)});
    const QString list = PlayList("long.apl", items);
    // The system asks the program to end while the files are being probed (80 × 50 ms on four
    // workers: a second).
    QTimer::singleShot(200, Form.get(), [this] { Form->CloseWithoutQuestions(); });
    EXPECT_FALSE(Form->StartUnattended(list));
    EXPECT_LT(Probed, 40) << "the load went on to its end";
    EXPECT_TRUE(Form->Closed());
    EXPECT_FALSE(Show.Sequencer().Playing());
    EXPECT_FALSE(Video->isVisible());
    EXPECT_EQ(Show.FileList().Count(), 0) << "nothing of the stopped load is kept";
    EXPECT_TRUE(Asked.empty());
    CloseAndEnd();
}

} // namespace
