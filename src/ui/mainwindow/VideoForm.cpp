#include "ui/mainwindow/VideoForm.h"

#include "engine/MpvVideoWidget.h"
#include "ui/mainwindow/WindowLayout.h"
#include "ui/mainwindow/WindowLayoutX11.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// How often a show that waits asks whether the window manager has withdrawn the window.
constexpr int WithdrawPollMs = 10;

// A picture on top of everything, not a place to type: neither showing it nor a click on it
// takes the keys from the main window. (icewm focuses a newly shown tool window even when asked
// to show it without activating it.)
Qt::WindowFlags FlagsFor(TVideoBorderStyle style)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    if (style == TVideoBorderStyle::None)
        flags |= Qt::FramelessWindowHint;
    return flags;
}

} // namespace

TVideoForm::TVideoForm(TMpvGraph *graph, const QString &iniFileName, QWidget *parent)
    : QWidget(parent, FlagsFor(TVideoBorderStyle::SizeToolWin))
    , FVideo(new TMpvVideoWidget(graph, this))
    , FLayout(new TWindowLayout(*this, VideoSection, iniFileName))
    , FWithdrawWait(new QTimer(this))
{
    setObjectName(QStringLiteral("VideoForm"));
    setWindowTitle(QStringLiteral("Видео"));
    // Closing this window must never end the program; it only hides.
    setAttribute(Qt::WA_QuitOnClose, false);
    setGeometry(394, 283, 351, 236);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    FVideo->setObjectName(QStringLiteral("Panel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FVideo);

    FLayout->GetBorderStyle = [this] {
        return FBorderStyle;
    };
    FLayout->SetBorderStyle = [this](TVideoBorderStyle style) {
        SetBorderStyle(style);
    };
    // The window manager frames the window after it is shown, and reframes it after a toggle,
    // with no resize of the window's own.
    connect(FLayout, &TWindowLayout::OuterGeometryChanged, this, &TVideoForm::UpdateCaption);

    FWithdrawWait->setInterval(WithdrawPollMs);
    connect(FWithdrawWait, &QTimer::timeout, this, &TVideoForm::ShowOnceWithdrawn);

    FVideo->CreateRenderContext();
}

TVideoForm::~TVideoForm()
{
    FLayout->FormDestroy();
}

void TVideoForm::SetBorderStyle(TVideoBorderStyle style)
{
    if (style == FBorderStyle)
        return;
    FBorderStyle = style;
    const Qt::WindowFlags flags = FlagsFor(style);
    QWindow *native = windowHandle();
    if (!native) {
        setWindowFlags(flags);
        return;
    }
    // setWindowFlags would hide the window and build a new native one (and a new GL context
    // for the picture); the native window takes the new flags in place instead. The outer
    // bounds stay: the picture takes the frame's place, and a frame comes back inside them.
    FLayout->KeepBoundsAcross([&] {
        overrideWindowFlags(flags);
        native->setFlags(flags);
    });
}

void TVideoForm::ToggleBorder()
{
    // Reading the stored layout now would undo the change.
    FLayout->Store().SetActive(false);
    SetBorderStyle(FBorderStyle == TVideoBorderStyle::SizeToolWin ? TVideoBorderStyle::None
                                                                  : TVideoBorderStyle::SizeToolWin);
    FLayout->Store().SetActive(true);
}

void TVideoForm::setVisible(bool visible)
{
    if (!visible) {
        FWithdrawWait->stop();
    } else if (!isVisible() && (FWithdrawWait->isActive() || X11WindowManagerHolds(*this))) {
        // A hide unmaps the window and asks the window manager to withdraw it, which it does
        // in its own time: a map before then reaches it as one inside the frame it is about to
        // drop, and the window comes up bare on the root. The client waits, as ICCCM asks.
        if (!FWithdrawWait->isActive()) {
            FWithdrawWaited.start();
            FWithdrawWait->start();
        }
        return;
    }
    QWidget::setVisible(visible);
}

void TVideoForm::ShowOnceWithdrawn()
{
    // A window manager that never answers costs a bare window, not the window.
    if (X11WindowManagerHolds(*this) && FWithdrawWaited.elapsed() < WithdrawPatienceMs)
        return;
    FWithdrawWait->stop();
    QWidget::setVisible(true);
}

void TVideoForm::closeEvent(QCloseEvent *event)
{
    event->ignore();
    FLayout->FormCloseQuery(true);
    hide();
}

void TVideoForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide is a minimise by the window system, not a hide of ours.
    if (!event->spontaneous())
        emit FormHidden();
}

void TVideoForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    UpdateCaption();
}

void TVideoForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateCaption();
}

void TVideoForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    ToggleBorder();
}

void TVideoForm::UpdateCaption()
{
    const QSize outer = FLayout->OuterGeometry().size();
    setWindowTitle(QStringLiteral("Видео (%1x%2)").arg(outer.width()).arg(outer.height()));
}
