#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLWidget>
#include <qopengl.h>
#include <QRgb>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

struct mpv_handle;
struct mpv_render_context;
class QOpenGLFramebufferObject;
class TMpvGraph;

// The picture of a playback graph, drawn through mpv's render API. mpv scales the picture with
// its own proportions and fills the rest with its background, so letterboxing happens there.
//
// Made for a graph, the widget draws both of its cores: the second makes the next file ready
// out of sight, and the picture follows whichever core the graph shows; at the end of a clip
// the graph's switch to the prepared core waits for the last frame's time on screen here. One
// widget per graph.
//
// A render context is tied to this widget's GL context: it is made in initializeGL and freed
// before that context goes away, before the widget does, and before the graph's cores go,
// whichever comes first. Without its graph the widget stays black.
class TMpvVideoWidget final : public QOpenGLWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMpvVideoWidget)
public:
    // `graph` may be null (no engine): the widget then stays black.
    explicit TMpvVideoWidget(TMpvGraph *graph, QWidget *parent = nullptr);
    ~TMpvVideoWidget() override;

    bool HasRenderContext() const { return FCores[0].Render != nullptr; }
    // Makes the GL context and the render context now, without showing anything. A
    // QOpenGLWidget otherwise waits for its first show, but mpv's video output fails at once
    // without a render context, and playback starts whether the window was shown or not.
    void CreateRenderContext();
    void ReleaseRenderContext();
    // Renders the frame mpv holds right away, shown or not. For code that keeps the GUI thread
    // busy while mpv waits for its frames to be taken.
    void RenderNow();
    // Pictures are to be taken at most `maxWidth` pixels wide (0: none); what the renderer
    // needs for them is made ready now and at every change of the widget's size.
    void SetPictureWidth(int maxWidth);
    // Calls `done`, once, from the event loop, with the picture drawn last, scaled down on the
    // GPU and read back: the picture as the engine rendered it, whatever covers the window on
    // the desktop. Read as the next frame is about to be drawn over it (so the renderer has
    // finished it and nobody waits), or after PictureWaitMSecs when no frame comes. A null
    // image before anything was drawn, or without a picture width. A later request replaces one
    // still waiting.
    static constexpr int PictureWaitMSecs = 100;
    void RequestPicture(std::function<void(const QImage &)> done);
    // What the last picture cost this thread (the copy, handed to the reader), in nanoseconds;
    // for measuring.
    qint64 LastPictureNSecs() const { return FPictureNSecs; }
    // Called with the colour at the centre of every picture mpv draws here, for watching
    // that no black frame ever shows. Costs one pixel read per frame; none when unset.
    void SetFrameProbe(std::function<void(QRgb centre)> probe) { FFrameProbe = std::move(probe); }

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;

private:
    struct TCore
    {
        TMpvVideoWidget *Widget = nullptr;
        size_t Index = 0;
        mpv_handle *Handle = nullptr;
        mpv_render_context *Render = nullptr;
        // One queued RenderRequested at a time, however often mpv asks.
        std::atomic_bool UpdateQueued = false;
        // A new frame of it is to be drawn by the next paint.
        bool FramePending = false;
        // mpv's display time of its last new frame (mpv_get_time_us), and the interval between
        // its last two: the clip's frame interval.
        std::int64_t LastTargetUSecs = 0;
        int FrameMSecs = 40;
    };

    // The core whose picture the widget draws from now on: 0 the first, 1 the second.
    void SetShowingCore(int core);
    // Calls `cut`, once, when the frame the showing core handed over last has had its time on
    // screen: one frame interval of its clip after it was drawn, counted from its drawing when
    // that is still to come. A later call replaces a cut still waiting.
    void PaceCut(std::function<void()> cut);
    // The graph's cores go: their render contexts are freed, and nothing is drawn of them again.
    void ForgetCores();

    static void RenderUpdate(void *core);
    void RenderRequested(size_t core);
    void CreateRender(TCore &core);
    // A frame of the core out of sight, taken so that mpv goes on: drawn where nobody sees it.
    void RenderAside(TCore &core);
    void NoteFrameTime(TCore &core);
    // The widget's last picture scaled from `from` into FPicture of `to`, upside down.
    void BlitPicture(const QSize &from, const QSize &to);
    QImage ReadPicture();
    QSize DrawnSize() const;
    QSize PictureSize(const QSize &drawn) const;
    void PreparePicture();
    // With the GL context current: the picture drawn last copied at its size, and read back on
    // the reader's thread, which hands it over.
    void StartPictureRead();
    void StopPictureReader();
    void TakePictureNow();
    void HandOverPicture(const QImage &picture);
    // Starts the wait of a paced cut from the last drawing of a new frame.
    void ArmCut();
    void FireCut();

    std::function<void(QRgb)> FFrameProbe;
    std::array<TCore, 2> FCores;
    size_t FShowing = 0;
    std::unique_ptr<QOpenGLFramebufferObject> FAside;
    std::unique_ptr<QOpenGLFramebufferObject> FPicture;
    int FPictureWidth = 0;
    std::function<void(const QImage &)> FPictureDone;
    QTimer FPictureWait;
    class TPictureReader;
    std::unique_ptr<TPictureReader> FPictureReader;
    // The reader has the buffer: it is neither drawn into nor replaced meanwhile.
    bool FPictureReading = false;
    qint64 FPictureNSecs = 0;
    QElapsedTimer FClock;
    // When the showing core's last new frame was drawn, by FClock; -1 for not yet.
    std::int64_t FFrameDrawnMSecs = -1;
    std::function<void()> FCut;
    // The cut waits for a frame still to be drawn before its interval starts.
    bool FCutAwaitsFrame = false;
    QTimer FCutTimer;
};
