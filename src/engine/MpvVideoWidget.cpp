#include "engine/MpvVideoWidget.h"

#include "engine/MpvGraph.h"

#include <QMetaObject>
#include <QCoreApplication>
#include <QThread>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QSysInfo>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

void *ProcAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// The picture of `size` in the framebuffer bound in `context`, which is current. Desktop GL
// reads in the order the renderer most likely keeps its pixels in (and QImage's RGB32 stores on
// this machine), so that nothing is swizzled on the way; OpenGL ES only promises RGBA.
QImage ReadBoundPicture(QOpenGLContext *context, QSize size)
{
    const bool bgra = !context->isOpenGLES() && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    QImage picture(size, bgra ? QImage::Format_RGB32 : QImage::Format_RGBX8888);
    QOpenGLFunctions *gl = context->functions();
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, size.width(), size.height(), bgra ? GL_BGRA : GL_RGBA,
                     GL_UNSIGNED_BYTE, picture.bits());
    return picture;
}

} // namespace

// Reads pictures back on a thread of its own, through a GL context that shares the widget's
// textures, so that the GUI thread only has the copy made and never waits for the read.
class TMpvVideoWidget::TPictureReader final
{
public:
    // On the GUI thread, with the widget's context: its surface and context are made here, as
    // Qt wants, and the context is handed to the reading thread.
    explicit TPictureReader(QOpenGLContext *share)
    {
        FSurface.setFormat(share->format());
        FSurface.create();
        FContext.setFormat(share->format());
        FContext.setShareContext(share);
        FValid = FSurface.isValid() && FContext.create();
        FThread.start();
        FContext.moveToThread(&FThread);
        FWorker.moveToThread(&FThread);
    }
    // Waits for a read under way (bounded by its fence's wait).
    ~TPictureReader()
    {
        if (FValid) {
            QMetaObject::invokeMethod(
                    &FWorker,
                    [this] {
                        if (FFramebuffer && FContext.makeCurrent(&FSurface)) {
                            FContext.extraFunctions()->glDeleteFramebuffers(1, &FFramebuffer);
                            FContext.doneCurrent();
                        }
                    },
                    Qt::BlockingQueuedConnection);
        }
        FThread.quit();
        FThread.wait();
    }

    bool IsValid() const { return FValid; }

    // The texture as it stands once `fence` is passed, read on the reading thread; `done` is
    // called with it on the thread of `receiver`, unless that is gone. The reader deletes the
    // fence.
    void Read(GLsync fence,
              GLuint texture,
              QSize size,
              QPointer<QObject> receiver,
              std::function<void(const QImage &)> done)
    {
        QMetaObject::invokeMethod(&FWorker, [=, this] {
            QImage picture = ReadNow(fence, texture, size);
            QMetaObject::invokeMethod(
                    qApp,
                    [receiver, done, picture] {
                        if (receiver)
                            done(picture);
                    },
                    Qt::QueuedConnection);
        });
    }

private:
    QImage ReadNow(GLsync fence, GLuint texture, QSize size)
    {
        if (!FContext.makeCurrent(&FSurface))
            return {};
        QOpenGLExtraFunctions *gl = FContext.extraFunctions();
        // The GUI thread flushed its copy before handing the fence over.
        const GLenum state = gl->glClientWaitSync(fence, 0, 1000000000);
        gl->glDeleteSync(fence);
        QImage picture;
        if (state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED) {
            if (!FFramebuffer)
                gl->glGenFramebuffers(1, &FFramebuffer);
            gl->glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
            gl->glFramebufferTexture2D(
                    GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            picture = ReadBoundPicture(&FContext, size);
            gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        FContext.doneCurrent();
        return picture;
    }

    QOffscreenSurface FSurface;
    QOpenGLContext FContext;
    QThread FThread;
    // Lives on the reading thread: what is queued to it runs there.
    QObject FWorker;
    GLuint FFramebuffer = 0;
    bool FValid = false;
};

TMpvVideoWidget::TMpvVideoWidget(TMpvGraph *graph, QWidget *parent)
    : QOpenGLWidget(parent)
{
    for (size_t i = 0; i < FCores.size(); ++i) {
        FCores[i].Widget = this;
        FCores[i].Index = i;
    }
    if (graph) {
        FCores[0].Handle = graph->Handle();
        FCores[1].Handle = graph->SpareHandle();
        connect(graph, &TMpvGraph::ShowingCoreChanged, this, &TMpvVideoWidget::SetShowingCore);
        connect(graph, &TMpvGraph::CoresClosing, this, &TMpvVideoWidget::ForgetCores);
        // Without the picture there is no last frame to wait for.
        graph->SetCutPacer([video = QPointer<TMpvVideoWidget>(this)](std::function<void()> cut) {
            if (video)
                video->PaceCut(std::move(cut));
            else
                cut();
        });
    }
    FClock.start();
    FCutTimer.setSingleShot(true);
    FCutTimer.setTimerType(Qt::PreciseTimer);
    connect(&FCutTimer, &QTimer::timeout, this, [this] {
        // A frame awaited that never came: the interval runs from the last one drawn.
        if (FCutAwaitsFrame)
            ArmCut();
        else
            FireCut();
    });
    // The last picture stays in the buffer until the next is drawn over it, where a picture
    // asked for is read (mpv draws the whole buffer every time, so keeping it costs nothing).
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    FPictureWait.setSingleShot(true);
    FPictureWait.setInterval(PictureWaitMSecs);
    connect(&FPictureWait, &QTimer::timeout, this, &TMpvVideoWidget::TakePictureNow);
}

void TMpvVideoWidget::SetShowingCore(int core)
{
    if (core < 0 || size_t(core) >= FCores.size() || !FCores[size_t(core)].Handle)
        return;
    FShowing = size_t(core);
    FCores[FShowing].FramePending = false;
    FFrameDrawnMSecs = -1;
    // Its first frame is waiting already: drawn at once, before the core, let go, moves on
    // to its next one.
    RenderNow();
}

void TMpvVideoWidget::PaceCut(std::function<void()> cut)
{
    FCut = std::move(cut);
    const TCore &core = FCores[FShowing];
    // The frame mpv handed over just before the clip's end is usually still on its way here.
    FCutAwaitsFrame = core.FramePending || core.UpdateQueued;
    if (FCutAwaitsFrame)
        FCutTimer.start(2 * core.FrameMSecs);
    else
        ArmCut();
}

void TMpvVideoWidget::ArmCut()
{
    FCutAwaitsFrame = false;
    const std::int64_t wait = FFrameDrawnMSecs < 0 ? 0
                                                   : FFrameDrawnMSecs + FCores[FShowing].FrameMSecs
                                                             - FClock.elapsed();
    if (wait <= 0)
        FireCut();
    else
        FCutTimer.start(int(wait));
}

void TMpvVideoWidget::FireCut()
{
    FCutTimer.stop();
    FCutAwaitsFrame = false;
    if (std::function<void()> cut = std::exchange(FCut, nullptr))
        cut();
}

TMpvVideoWidget::~TMpvVideoWidget()
{
    ReleaseRenderContext();
    // QOpenGLWidget destroys the context after this destructor has run.
    if (QOpenGLContext *gl = context())
        disconnect(gl, nullptr, this, nullptr);
}

void TMpvVideoWidget::CreateRenderContext()
{
    if (FCores[0].Render || !FCores[0].Handle)
        return;
    // The GL context needs the top-level's native window; grabbing the picture then makes it
    // and runs initializeGL, as a first show would.
    window()->winId();
    grabFramebuffer();
}

void TMpvVideoWidget::ForgetCores()
{
    ReleaseRenderContext();
    for (TCore &core : FCores)
        core.Handle = nullptr;
    FShowing = 0;
    // A cut waiting for its frame is the graph's, which goes with it.
    FCutTimer.stop();
    FCut = nullptr;
    FCutAwaitsFrame = false;
    update();
}

void TMpvVideoWidget::ReleaseRenderContext()
{
    // Its context shares the widget's, which may be about to go.
    StopPictureReader();
    if (!FCores[0].Render && !FCores[1].Render)
        return;
    // mpv deletes its GL objects here, so the context they belong to must be current.
    makeCurrent();
    for (TCore &core : FCores) {
        if (!core.Render)
            continue;
        mpv_render_context_set_update_callback(core.Render, nullptr, nullptr);
        mpv_render_context_free(core.Render);
        core.Render = nullptr;
    }
    FAside.reset();
    FPicture.reset();
    doneCurrent();
}

void TMpvVideoWidget::initializeGL()
{
    // A new top-level window brings a new GL context; the old one announces its end first.
    connect(context(),
            &QOpenGLContext::aboutToBeDestroyed,
            this,
            &TMpvVideoWidget::ReleaseRenderContext,
            Qt::UniqueConnection);
    for (TCore &core : FCores)
        CreateRender(core);
    PreparePicture();
}

void TMpvVideoWidget::CreateRender(TCore &core)
{
    if (!core.Handle || core.Render)
        return;
    mpv_opengl_init_params glInit{&ProcAddress, nullptr};
    mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
            {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&core.Render, core.Handle, params) < 0) {
        core.Render = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(core.Render, &TMpvVideoWidget::RenderUpdate, &core);
}

void TMpvVideoWidget::paintGL()
{
    mpv_render_context *render = FCores[FShowing].Render;
    if (!render) {
        QOpenGLFunctions *gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // The picture asked for is the one drawn last: copied before it is drawn over, and read
    // back once the renderer has done the copy, so that nobody waits for it here.
    if (FPictureDone && !FPictureReading)
        StartPictureRead();
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()),
                       qRound(width() * ratio),
                       qRound(height() * ratio),
                       0};
    int flipY = 1;
    // By default mpv waits in here for the frame's display time, which would stall the GUI
    // thread on every frame.
    int blockForTargetTime = 0;
    mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
            {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(render, params);
    if (TCore &core = FCores[FShowing]; core.FramePending) {
        core.FramePending = false;
        FFrameDrawnMSecs = FClock.elapsed();
        if (FCutAwaitsFrame)
            ArmCut();
    }
    if (FFrameProbe && fbo.w > 0 && fbo.h > 0) {
        unsigned char pixel[4] = {};
        QOpenGLFunctions *gl = context()->functions();
        // mpv may leave another framebuffer bound.
        gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        gl->glReadPixels(fbo.w / 2, fbo.h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        FFrameProbe(qRgb(pixel[0], pixel[1], pixel[2]));
    }
}

void TMpvVideoWidget::RenderUpdate(void *core)
{
    // On one of mpv's threads: only hand over to the GUI thread.
    auto *c = static_cast<TCore *>(core);
    if (!c->UpdateQueued.exchange(true))
        QMetaObject::invokeMethod(
                c->Widget,
                [widget = c->Widget, index = c->Index] { widget->RenderRequested(index); },
                Qt::QueuedConnection);
}

void TMpvVideoWidget::RenderRequested(size_t index)
{
    TCore &core = FCores[index];
    core.UpdateQueued = false;
    if (!core.Render)
        return;
    // mpv wants to hear after each of its calls what there is to do; work it queued for this
    // thread is done in here too.
    if (!(mpv_render_context_update(core.Render) & MPV_RENDER_UPDATE_FRAME))
        return;
    if (index != FShowing) {
        RenderAside(core);
        return;
    }
    NoteFrameTime(core);
    core.FramePending = true;
    if (isVisible() && !window()->isMinimized()) {
        update();
        return;
    }
    // Nothing paints a hidden widget, and mpv holds back the next frame (and the next clip)
    // until the last one was rendered: render it here, where nobody sees it.
    RenderNow();
}

void TMpvVideoWidget::NoteFrameTime(TCore &core)
{
    mpv_render_frame_info info{};
    mpv_render_param param{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
    if (mpv_render_context_get_info(core.Render, param) < 0
        || !(info.flags & MPV_RENDER_FRAME_INFO_PRESENT)
        || (info.flags & (MPV_RENDER_FRAME_INFO_REDRAW | MPV_RENDER_FRAME_INFO_REPEAT))
        || info.target_time <= 0)
        return;
    const std::int64_t interval = info.target_time - core.LastTargetUSecs;
    core.LastTargetUSecs = info.target_time;
    // Seeks, pauses and a new clip's start make gaps that are no frame interval.
    if (interval >= 5000 && interval <= 250000)
        core.FrameMSecs = int((interval + 500) / 1000);
}

void TMpvVideoWidget::RenderAside(TCore &core)
{
    makeCurrent();
    if (!FAside)
        FAside = std::make_unique<QOpenGLFramebufferObject>(16, 16);
    mpv_opengl_fbo fbo{static_cast<int>(FAside->handle()), FAside->width(), FAside->height(), 0};
    int blockForTargetTime = 0;
    mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
            {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(core.Render, params);
    doneCurrent();
}

void TMpvVideoWidget::SetPictureWidth(int maxWidth)
{
    FPictureWidth = std::max(0, maxWidth);
    if (!context())
        return;
    makeCurrent();
    PreparePicture();
    doneCurrent();
}

QSize TMpvVideoWidget::DrawnSize() const
{
    const qreal ratio = devicePixelRatioF();
    return {qRound(width() * ratio), qRound(height() * ratio)};
}

QSize TMpvVideoWidget::PictureSize(const QSize &drawn) const
{
    if (drawn.isEmpty() || FPictureWidth <= 0)
        return {};
    if (drawn.width() <= FPictureWidth)
        return drawn;
    return {FPictureWidth, std::max(1, int(qint64(drawn.height()) * FPictureWidth / drawn.width()))};
}

void TMpvVideoWidget::PreparePicture()
{
    const QSize drawn = DrawnSize();
    const QSize size = PictureSize(drawn);
    if (size.isEmpty() || (FPicture && FPicture->size() == size) || FPictureReading)
        return;
    // The first copy into a new buffer costs a software renderer tens of milliseconds (it
    // builds its code for that size then): paid here, as the window takes its size, rather
    // than by a picture taken while the show plays.
    BlitPicture(drawn, size);
    ReadPicture();
}

void TMpvVideoWidget::RequestPicture(std::function<void(const QImage &)> done)
{
    FPictureDone = std::move(done);
    // A picture that moves is drawn again within a frame; a still one, or a widget not shown,
    // is read as it stands.
    FPictureWait.start();
}

void TMpvVideoWidget::TakePictureNow()
{
    if (!FPictureDone || FPictureReading)
        return;
    if (!context()) {
        HandOverPicture({});
        return;
    }
    makeCurrent();
    StartPictureRead();
    doneCurrent();
}

void TMpvVideoWidget::HandOverPicture(const QImage &picture)
{
    FPictureWait.stop();
    // Told from the event loop, never from inside a paint.
    QTimer::singleShot(0, this, [done = std::move(FPictureDone), picture] { done(picture); });
    FPictureDone = {};
}

void TMpvVideoWidget::StartPictureRead()
{
    FPictureWait.stop();
    const QSize drawn = DrawnSize();
    const QSize size = PictureSize(drawn);
    if (!FCores[FShowing].Render || FFrameDrawnMSecs < 0 || size.isEmpty()) {
        HandOverPicture({});
        return;
    }
    if (!FPictureReader)
        FPictureReader = std::make_unique<TPictureReader>(context());
    QElapsedTimer cost;
    cost.start();
    BlitPicture(drawn, size);
    if (!FPictureReader->IsValid()) {
        // No second context to be had: read here.
        QImage picture = ReadPicture();
        FPictureNSecs = cost.nsecsElapsed();
        HandOverPicture(picture);
        return;
    }
    QOpenGLExtraFunctions *gl = context()->extraFunctions();
    const GLsync fence = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl->glFlush();
    FPictureReading = true;
    FPictureReader->Read(fence,
                         FPicture->texture(),
                         size,
                         this,
                         [this](const QImage &picture) {
                             FPictureReading = false;
                             HandOverPicture(picture);
                         });
    FPictureNSecs = cost.nsecsElapsed();
}

void TMpvVideoWidget::StopPictureReader()
{
    FPictureReader.reset();
    FPictureReading = false;
    if (FPictureDone)
        HandOverPicture({});
}

QImage TMpvVideoWidget::ReadPicture()
{
    QOpenGLFunctions *gl = context()->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, FPicture->handle());
    QImage picture = ReadBoundPicture(context(), FPicture->size());
    gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    return picture;
}

void TMpvVideoWidget::BlitPicture(const QSize &from, const QSize &to)
{
    if (!FPicture || FPicture->size() != to)
        FPicture = std::make_unique<QOpenGLFramebufferObject>(to);
    QOpenGLExtraFunctions *gl = context()->extraFunctions();
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, defaultFramebufferObject());
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FPicture->handle());
    // Turned upside down on the way, so that the rows read back come top first, as an image's.
    gl->glBlitFramebuffer(0, 0, from.width(), from.height(), 0, to.height(), to.width(), 0,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
}

void TMpvVideoWidget::resizeGL(int, int)
{
    PreparePicture();
}

void TMpvVideoWidget::RenderNow()
{
    if (!FCores[FShowing].Render)
        return;
    makeCurrent();
    paintGL();
    doneCurrent();
    // The frame went into the widget's own buffer; a shown widget still has to compose it.
    if (isVisible())
        update();
}
