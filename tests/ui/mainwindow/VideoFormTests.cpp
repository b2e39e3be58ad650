#include "QtPrinters.h"
#include "XGeometry.h"
#include "engine/MpvGraph.h"
#include "engine/MpvVideoWidget.h"
#include "engine/TestClips.h"
#include "ui/mainwindow/VideoForm.h"
#include "ui/mainwindow/WindowLayout.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

class VideoFormTest : public ::testing::Test
{
protected:
    QString IniFileName() const { return FDir.filePath("seansor.ini"); }
    QByteArray IniText() const
    {
        QFile f(IniFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void ShowAndWait(QWidget &w)
    {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 10000));
    }

    // QTRY_COMPARE reports to QTest, not to GoogleTest, where a timeout would pass unseen.
    template<class TGet, class TValue>
    static ::testing::AssertionResult Becomes(TGet get, const TValue &expected)
    {
        if (QTest::qWaitFor([&] { return get() == expected; }, 5000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "still " << ::testing::PrintToString(get())
                                             << ", not " << ::testing::PrintToString(expected);
    }

    // Whether the caption gives the outer size the window has on the server, once both settle.
    static ::testing::AssertionResult CaptionGivesTheOuterSize(const QWidget &w)
    {
        std::optional<TXGeometry> x;
        if (WaitUntilSteady([&] {
                x = XGeometry(w);
                return x && w.windowTitle() == Caption(x->Frame.size());
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "caption " << w.windowTitle().toStdString() << ", on the server "
               << (x ? ::testing::PrintToString(*x) : "no window");
    }

    static QString Caption(QSize outer)
    {
        return QStringLiteral("Видео (%1x%2)").arg(outer.width()).arg(outer.height());
    }

    // Where a new window's client area goes.
    static inline const QRect DesignedClient{394, 283, 351, 236};

    QTemporaryDir FDir;
};

TEST_F(VideoFormTest, StartsHiddenFramedOnTopAtTheDesignedClientSize)
{
    TVideoForm form(nullptr, IniFileName());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.BorderStyle(), TVideoBorderStyle::SizeToolWin);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.geometry(), DesignedClient);
}

TEST_F(VideoFormTest, CaptionGivesTheOuterSizeAfterEveryResize)
{
    TVideoForm form(nullptr, IniFileName());
    ShowAndWait(form);
    EXPECT_TRUE(CaptionGivesTheOuterSize(form));
    for (const QSize size : {QSize(640, 480), QSize(200, 150), QSize(801, 333)}) {
        form.resize(size);
        ASSERT_TRUE(Becomes([&] { return form.size(); }, size));
        EXPECT_TRUE(CaptionGivesTheOuterSize(form));
    }
}

TEST_F(VideoFormTest, DoubleClickOnThePictureTogglesTheFrameInPlace)
{
    TVideoForm form(nullptr, IniFileName());
    ShowAndWait(form);
    ASSERT_TRUE(WaitUntilPlacedFramed(form, DesignedClient));
    const QRect client(150, 120, 480, 270);
    form.setGeometry(client);
    const std::optional<TXGeometry> placed
            = WaitForX(form, [&](const TXGeometry &x) { return x.Client == client; });
    ASSERT_TRUE(placed);
    const QRect outer = placed->Frame;
    const auto outerIsKept = [&] {
        return WaitUntilSteady([&] {
            const std::optional<TXGeometry> x = XGeometry(form);
            return x && x->Frame == outer && form.Layout().OuterGeometry() == outer;
        });
    };

    QTest::mouseDClick(&form.Video(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(form.BorderStyle(), TVideoBorderStyle::None);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(outerIsKept());
    EXPECT_TRUE(Becomes([&] { return form.geometry(); }, outer));
    // The store is back on, so the next show reads the section again.
    EXPECT_TRUE(form.Layout().Store().Active());

    QTest::mouseDClick(&form.Video(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(form.BorderStyle(), TVideoBorderStyle::SizeToolWin);
    EXPECT_FALSE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(outerIsKept());
}

TEST_F(VideoFormTest, CloseHidesWritesTheSectionAndAnnouncesIt)
{
    TVideoForm form(nullptr, IniFileName());
    QSignalSpy hidden(&form, &TVideoForm::FormHidden);
    ShowAndWait(form);
    form.ToggleBorder();

    EXPECT_TRUE(form.close() || !form.isVisible());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_TRUE(IniText().contains("bsNone")) << IniText().toStdString();

    // Shown again it reads the section back.
    ShowAndWait(form);
    EXPECT_EQ(form.BorderStyle(), TVideoBorderStyle::None);
    EXPECT_EQ(hidden.count(), 1);
}

TEST_F(VideoFormTest, ABorderlessWindowComesBackBorderlessInItsPlaceAfterARestart)
{
    QRect outer;
    {
        TVideoForm form(nullptr, IniFileName());
        ShowAndWait(form);
        ASSERT_TRUE(WaitUntilPlacedFramed(form, DesignedClient));
        const QRect client(100, 90, 400, 300);
        form.setGeometry(client);
        const std::optional<TXGeometry> placed
                = WaitForX(form, [&](const TXGeometry &x) { return x.Client == client; });
        ASSERT_TRUE(placed);
        // Borderless, the picture takes the whole place of the framed window.
        outer = placed->Frame;
        form.ToggleBorder();
        ASSERT_TRUE(Becomes([&] { return form.geometry(); }, outer));
        // The program ends with the window shown: the destructor writes the section.
    }
    EXPECT_TRUE(IniText().contains("bsNone")) << IniText().toStdString();

    TVideoForm form(nullptr, IniFileName());
    ShowAndWait(form);
    EXPECT_EQ(form.BorderStyle(), TVideoBorderStyle::None);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(Becomes([&] { return form.geometry(); }, outer));
    EXPECT_EQ(form.frameGeometry(), form.geometry());
}

TEST_F(VideoFormTest, WithoutAnEngineThePictureIsBlack)
{
    TVideoForm form(nullptr, IniFileName());
    ShowAndWait(form);
    const QImage image = form.Video().grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::black));
}

// A red 4:3 picture with no sound, long enough to be caught playing.
QString RedClip()
{
    return TestClips::RunFfmpeg("red.avi",
                                {"-f",
                                 "lavfi",
                                 "-i",
                                 "color=red:size=160x120:rate=25",
                                 "-t",
                                 "3",
                                 "-c:v",
                                 "mpeg4",
                                 "-q:v",
                                 "2"});
}

bool IsRed(const QColor &c)
{
    return c.red() > 180 && c.green() < 80 && c.blue() < 80;
}

bool IsBlack(const QColor &c)
{
    return c.red() < 30 && c.green() < 30 && c.blue() < 30;
}

TEST_F(VideoFormTest, APictureOfOtherProportionsIsLetterboxedOnBlack)
{
    const QString clip = RedClip();
    TMpvGraph graph(TMpvGraph::TOptions{});
    ASSERT_TRUE(graph.IsValid());
    TVideoForm form(&graph, IniFileName());
    form.resize(640, 240);
    ShowAndWait(form);
    ASSERT_TRUE(form.Video().HasRenderContext());

    ASSERT_TRUE(graph.PlayFile(clip));
    // The picture is 320 wide at this height, centred: x = 160..480.
    QImage image;
    const auto letterboxed = [&] {
        image = form.Video().grabFramebuffer();
        return !image.isNull() && IsRed(image.pixelColor(320, 120))
               && IsRed(image.pixelColor(170, 120)) && IsRed(image.pixelColor(470, 120))
               && IsBlack(image.pixelColor(5, 120)) && IsBlack(image.pixelColor(150, 120))
               && IsBlack(image.pixelColor(490, 120)) && IsBlack(image.pixelColor(634, 120));
    };
    EXPECT_TRUE(QTest::qWaitFor(letterboxed, 10000))
            << "centre " << image.pixelColor(320, 120).name().toStdString() << ", edge "
            << image.pixelColor(5, 120).name().toStdString();
}

// mpv wants a core's render contexts freed before the core goes: the window may outlive the
// graph, and then turns black.
TEST_F(VideoFormTest, TheGraphMayGoBeforeTheWindow)
{
    const QString clip = RedClip();
    auto graph = std::make_unique<TMpvGraph>(TMpvGraph::TOptions{});
    ASSERT_TRUE(graph->IsValid());
    TVideoForm form(graph.get(), IniFileName());
    ShowAndWait(form);
    ASSERT_TRUE(graph->PlayFile(clip));
    const auto centre = [&] {
        const QImage image = form.Video().grabFramebuffer();
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsRed(centre()); }, 10000));

    graph.reset();
    EXPECT_FALSE(form.Video().HasRenderContext());
    EXPECT_TRUE(IsBlack(centre())) << centre().name().toStdString();
}

// Nothing paints a hidden widget, yet the window is created hidden and playback runs whether it
// is shown or not: without a render context mpv's video output fails, and without renders it
// holds the clips back.
void PlayThreeClips(TMpvGraph &graph, const char *what = "")
{
    const QString clip = TestClips::RunFfmpeg(
            "short.avi",
            {"-f", "lavfi", "-i", "color=blue:size=64x48:rate=25", "-t", "0.6", "-c:v", "mpeg4"});
    QSignalSpy complete(&graph, &TMpvGraph::GraphComplete);
    QSignalSpy restart(&graph, &TMpvGraph::FirstFrameShown);
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer started;
        started.start();
        ASSERT_TRUE(graph.PlayFile(clip)) << "clip " << i;
        ASSERT_TRUE(restart.wait(10000)) << "clip " << i;
        // A figure for the log, not a check: timing asserts fail on a busy machine.
        std::printf("PlayFile to first frame %s: %lld ms\n",
                    what,
                    static_cast<long long>(started.elapsed()));
        ASSERT_TRUE(complete.wait(10000)) << "clip " << i;
        EXPECT_EQ(complete.count(), i + 1);
    }
}

TEST_F(VideoFormTest, PlaybackRunsBeforeTheWindowWasEverShown)
{
    TMpvGraph graph(TMpvGraph::TOptions{});
    ASSERT_TRUE(graph.IsValid());
    TVideoForm form(&graph, IniFileName());
    ASSERT_TRUE(form.Video().HasRenderContext());
    PlayThreeClips(graph);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(VideoFormTest, PlaybackRunsWithThePictureShown)
{
    TMpvGraph graph(TMpvGraph::TOptions{});
    ASSERT_TRUE(graph.IsValid());
    TVideoForm form(&graph, IniFileName());
    ShowAndWait(form);
    PlayThreeClips(graph, "shown");
}

TEST_F(VideoFormTest, PlaybackGoesOnWhileTheWindowIsHidden)
{
    TMpvGraph graph(TMpvGraph::TOptions{});
    ASSERT_TRUE(graph.IsValid());
    TVideoForm form(&graph, IniFileName());
    ShowAndWait(form);
    form.close();
    ASSERT_TRUE(form.Video().HasRenderContext());
    PlayThreeClips(graph);
}

// A 25 fps clip of one colour with frame `marked` in another, so that a picture shows where
// the clip began or ended. With `sound`, silence beside it: a clip with sound ends when both its
// picture and its sound have.
QString MarkedClip(const char *name,
                   const char *rest,
                   const char *mark,
                   int marked,
                   int frames,
                   bool sound = false)
{
    QStringList args{"-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("color=%1:size=160x120:rate=25").arg(QLatin1String(rest))};
    if (sound)
        args << "-f"
             << "lavfi"
             << "-i"
             << "anullsrc=channel_layout=stereo:sample_rate=44100"
             << "-c:a"
             << "mp2";
    args << "-t" << QString::number(frames / 25.0) << "-vf"
         << QStringLiteral("drawbox=c=%1:t=fill:enable='eq(n,%2)'")
                    .arg(QLatin1String(mark))
                    .arg(marked)
         << "-c:v"
         << "mpeg4"
         << "-q:v"
         << "2";
    return TestClips::RunFfmpeg(name, args);
}

// The colour of a drawn picture's centre, as a letter; '?' for anything else.
char Hue(const QColor &c)
{
    if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
        return 'w';
    if (c.red() > 180 && c.green() > 180 && c.blue() < 80)
        return 'y';
    if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
        return 'r';
    if (c.green() > 90 && c.red() < 80 && c.blue() < 80)
        return 'g';
    if (c.blue() > 180 && c.red() < 80 && c.green() < 80)
        return 'b';
    return '?';
}

// The colours drawn since `from`, each run of one colour once.
std::string Runs(const std::vector<QColor> &drawn, size_t from)
{
    std::string seen;
    for (size_t i = from; i < drawn.size(); ++i) {
        const char h = Hue(drawn[i]);
        if (seen.empty() || seen.back() != h)
            seen += h;
    }
    return seen;
}

// A graph with both cores drawn in the form's video, as the player shows them.
class PreparedVideoTest : public VideoFormTest
{
protected:
    PreparedVideoTest()
        : Form(&Graph, IniFileName())
    {
        Form.Video().SetFrameProbe([this](QRgb centre) { Drawn.emplace_back(centre); });
    }

    void SetUp() override
    {
        ASSERT_TRUE(Graph.IsValid());
        ShowAndWait(Form);
    }
    // Waits until the colours drawn since `from` took the turns `runs`.
    bool WaitForRuns(const std::string &runs, size_t from)
    {
        return QTest::qWaitFor([&] { return Runs(Drawn, from).find(runs) != std::string::npos; },
                               10000);
    }

    TMpvGraph Graph{TMpvGraph::TOptions{}};
    TVideoForm Form;
    std::vector<QColor> Drawn;
    QSignalSpy Complete{&Graph, &TMpvGraph::GraphComplete};
    QSignalSpy Restart{&Graph, &TMpvGraph::FirstFrameShown};
};

// What the prepared core shows when the show switches to it: its clip from the first frame,
// and after it the interrupted clip from its beginning again.
TEST_F(PreparedVideoTest, APreparedClipShowsFromItsFirstFrameAndTheInterruptedOneFromItsStart)
{
    const QString loop = MarkedClip("loop-marked.avi", "green", "yellow", 0, 50);
    const QString news = MarkedClip("news-marked.avi", "blue", "red", 0, 25);

    ASSERT_TRUE(Graph.PlayFile(loop));
    ASSERT_TRUE(Restart.wait(10000));
    Graph.PrepareFile(news);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Drawn.empty() && Hue(Drawn.back()) == 'g'; }, 10000));
    QTest::qWait(500);
    ASSERT_EQ(Graph.PreparedFile(), news);
    // The alarm: the scheduled clip, from its first frame.
    const size_t beforeNews = Drawn.size();
    ASSERT_TRUE(Graph.PlayFile(news));
    ASSERT_TRUE(Restart.wait(10000));
    ASSERT_TRUE(WaitForRuns("b", beforeNews));
    // Nothing of the loop is drawn again once it is asked for, and no frame of it is skipped.
    EXPECT_EQ(Runs(Drawn, beforeNews).substr(0, 2), "rb") << Runs(Drawn, beforeNews);
    // Meanwhile the interrupted clip is made ready, and after the scheduled one it starts from
    // its beginning.
    Graph.PrepareFile(loop);
    ASSERT_TRUE(Complete.wait(10000));
    const size_t beforeLoop = Drawn.size();
    ASSERT_TRUE(Graph.PlayFile(loop));
    ASSERT_TRUE(WaitForRuns("g", beforeLoop));
    // The scheduled clip's last frame, which its end came with, may still be drawn first.
    std::string runs = Runs(Drawn, beforeLoop);
    if (runs.front() == 'b')
        runs.erase(0, 1);
    EXPECT_EQ(runs.substr(0, 2), "yg") << Runs(Drawn, beforeLoop);
}

// At a cut from one clip to the prepared next one, the first clip's last frame is drawn before
// the next clip's first: mpv tells the clip's end as it hands that frame over, and a switch at
// once would skip it.
TEST_F(PreparedVideoTest, AtACutToAPreparedClipTheLastFrameIsDrawn)
{
    const QString first = MarkedClip("ends-white.avi", "green", "white", 24, 25, true);
    const QString next = MarkedClip("next-marked.avi", "blue", "red", 0, 25);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const size_t before = Drawn.size();
        ASSERT_TRUE(Graph.PlayFile(first));
        Graph.PrepareFile(next);
        // As the show does: the next clip is asked for from the end's own signal.
        QString prepared;
        QMetaObject::Connection atEnd;
        atEnd = QObject::connect(&Graph, &TMpvGraph::GraphComplete, [&] {
            QObject::disconnect(atEnd);
            prepared = Graph.PreparedFile();
            EXPECT_TRUE(Graph.PlayFile(next));
        });
        ASSERT_TRUE(WaitForRuns("rb", before)) << Runs(Drawn, before);
        EXPECT_EQ(prepared, next);
        EXPECT_NE(Runs(Drawn, before).find("gwrb"), std::string::npos) << Runs(Drawn, before);
    }
}

} // namespace
