#include "MpvVideoWidget.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace {

void *ProcAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

} // namespace

TMpvVideoWidget::TMpvVideoWidget(mpv_handle *handle, QWidget *parent)
    : QOpenGLWidget(parent)
    , FHandle(handle)
{}

TMpvVideoWidget::~TMpvVideoWidget()
{
    ReleaseRenderContext();
    // QOpenGLWidget destroys the context after this destructor has run.
    if (QOpenGLContext *gl = context())
        disconnect(gl, nullptr, this, nullptr);
}

void TMpvVideoWidget::CreateRenderContext()
{
    if (FRender || !FHandle)
        return;
    // The GL context needs the top-level's native window; grabbing the picture then makes it
    // and runs initializeGL, as a first show would.
    window()->winId();
    grabFramebuffer();
}

void TMpvVideoWidget::ReleaseRenderContext()
{
    if (!FRender)
        return;
    // mpv deletes its GL objects here, so the context they belong to must be current.
    makeCurrent();
    mpv_render_context_set_update_callback(FRender, nullptr, nullptr);
    mpv_render_context_free(FRender);
    FRender = nullptr;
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
    if (!FHandle || FRender)
        return;

    mpv_opengl_init_params glInit{&ProcAddress, nullptr};
    mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
            {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&FRender, FHandle, params) < 0) {
        FRender = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(FRender, &TMpvVideoWidget::RenderUpdate, this);
}

void TMpvVideoWidget::paintGL()
{
    if (!FRender) {
        QOpenGLFunctions *gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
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
    mpv_render_context_render(FRender, params);
    if (FFrameProbe && fbo.w > 0 && fbo.h > 0) {
        unsigned char pixel[4] = {};
        QOpenGLFunctions *gl = context()->functions();
        // mpv may leave another framebuffer bound.
        gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        gl->glReadPixels(fbo.w / 2, fbo.h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        FFrameProbe(qRgb(pixel[0], pixel[1], pixel[2]));
    }
}

void TMpvVideoWidget::RenderUpdate(void *self)
{
    // On one of mpv's threads: only hand over to the GUI thread.
    auto *widget = static_cast<TMpvVideoWidget *>(self);
    if (!widget->FUpdateQueued.exchange(true))
        QMetaObject::invokeMethod(widget, &TMpvVideoWidget::RenderRequested, Qt::QueuedConnection);
}

void TMpvVideoWidget::RenderRequested()
{
    FUpdateQueued = false;
    if (!FRender)
        return;
    // mpv wants to hear after each of its calls what there is to do; work it queued for this
    // thread is done in here too.
    if (!(mpv_render_context_update(FRender) & MPV_RENDER_UPDATE_FRAME))
        return;
    if (isVisible() && !window()->isMinimized()) {
        update();
        return;
    }
    // Nothing paints a hidden widget, and mpv holds back the next frame (and the next clip)
    // until the last one was rendered: render it here, where nobody sees it.
    RenderNow();
}

void TMpvVideoWidget::RenderNow()
{
    if (!FRender)
        return;
    makeCurrent();
    paintGL();
    doneCurrent();
    // The frame went into the widget's own buffer; a shown widget still has to compose it.
    if (isVisible())
        update();
}
