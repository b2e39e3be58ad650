#include "ui/mainwindow/WindowLayout.h"

#include "ui/mainwindow/WindowLayoutX11.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <type_traits>

TWindowLayout::TWindowLayout(QWidget &window, QStringView section, const QString &iniFileName)
    : QObject(&window)
    , FWindow(&window)
    , FStore(section)
    , FMainForm(section == MainFormSection)
    , FX11Watch(std::make_unique<TX11FrameWatch>(window, [this] { QueueCheck(); }))
{
    FStore.SetFileName(iniFileName);
    window.installEventFilter(this);
}

TWindowLayout::~TWindowLayout() = default;

int TWindowLayout::PixelsPerInch() const
{
    const QScreen *screen = FWindow ? FWindow->screen() : nullptr;
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

TWindowLayout::TWindowState TWindowLayout::State() const
{
    if (const std::optional<TX11Window> x11 = QueryX11Window(*FWindow)) {
        TWindowState state;
        state.Client = x11->Client;
        // A window manager frames a window when it maps it, and reframes it some time after its
        // flags change: a frame on the server before the map, or still the one from before the
        // change, is not the window's yet.
        const bool settled
                = x11->Frame && (!x11->Managed || x11->Mapped) && x11->Frame != FStaleFrame;
        if (settled)
            state.Frame = x11->Frame;
        state.Expected = x11->Frame ? *x11->Frame : FSeen ? FSeen->Frame : QMargins();
        state.Mapped = x11->Mapped;
        return state;
    }
    // Off X (the offscreen platform) there is no window manager in between: Qt knows it all.
    const QWindow *handle = FWindow->windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    return {FWindow->geometry(), frame, frame, true};
}

QRect TWindowLayout::Outer(const TWindowState &state, const QMargins &frame) const
{
    // The size is Qt's, the one its resize events carry; the server catches up with it.
    return QRect(state.Client.topLeft(), FWindow->size()).marginsAdded(frame);
}

QRect TWindowLayout::OuterGeometry() const
{
    if (!FWindow)
        return {};
    if (FWindow->isVisible()) {
        const TWindowState state = State();
        return Outer(state, state.Frame.value_or(state.Expected));
    }
    // A hidden window is no longer framed: it is where it was last seen, unless it was moved
    // since.
    if (FSeen && FSeen->QtClient == FWindow->geometry())
        return FSeen->Outer;
    return FWindow->geometry().marginsAdded(FSeen ? FSeen->Frame : QMargins());
}

TWindowBounds TWindowLayout::Bounds() const
{
    if (!FWindow)
        return {};
    // A maximised or minimised window is stored with the bounds it will take when restored.
    const bool normal = !(FWindow->windowState()
                          & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    QRect outer;
    if (FPlacement) {
        outer = FPlacement->Outer;
    } else if (normal) {
        outer = OuterGeometry();
    } else {
        const TWindowState state = State();
        outer = FWindow->normalGeometry().marginsAdded(state.Frame.value_or(state.Expected));
    }
    return {outer.left(), outer.top(), outer.width(), outer.height()};
}

void TWindowLayout::SetBounds(const TWindowBounds &bounds)
{
    if (!FWindow || bounds.Width <= 0 || bounds.Height <= 0)
        return;
    FPlacement = TPlacement{QRect(bounds.Left, bounds.Top, bounds.Width, bounds.Height), {}, false};
    const TWindowState state = State();
    Place(state.Frame.value_or(state.Expected), state.Mapped);
}

void TWindowLayout::KeepBoundsAcross(const std::function<void()> &change)
{
    if (!FWindow)
        return;
    const TWindowBounds bounds = Bounds();
    // The window manager reframes a mapped window some time after its flags change; until it
    // has, the server still reports the old frame.
    const std::optional<TX11Window> x11 = QueryX11Window(*FWindow);
    if (x11 && x11->Managed && x11->Mapped)
        FStaleFrame = x11->Frame;
    change();
    SetBounds(bounds);
}

void TWindowLayout::Place(const QMargins &frame, bool mapped)
{
    const QRect client = FPlacement->Outer.marginsRemoved(frame);
    FPlacement->PlacedFor = frame;
    FPlacement->PlacedMapped = mapped;
    if (FWindow->geometry() != client) {
        FWindow->setGeometry(client);
    } else if (const std::optional<TX11Window> x11 = QueryX11Window(*FWindow);
               x11 && x11->Client != client) {
        // Qt skips a request for the place it believes the window is in, and its belief can be
        // wrong (see TX11Window).
        ConfigureX11Client(*FWindow, client);
    }
    QueueCheck();
}

void TWindowLayout::QueueCheck()
{
    if (FCheckQueued)
        return;
    FCheckQueued = true;
    // After Qt has handled the event that asked for it, so that Qt's view is current.
    QMetaObject::invokeMethod(
            this,
            [this] {
                FCheckQueued = false;
                Check();
            },
            Qt::QueuedConnection);
}

void TWindowLayout::Check()
{
    if (!FWindow || !FWindow->isVisible())
        return;
    const TWindowState state = State();
    if (state.Frame) {
        FStaleFrame.reset();
        if (FPlacement && (FPlacement->PlacedFor != *state.Frame || !FPlacement->PlacedMapped)) {
            Place(*state.Frame, true);
        } else {
            if (FPlacement && state.Client.marginsAdded(*state.Frame) == FPlacement->Outer)
                FPlacement.reset();
            if (!FPlacement)
                FSeen = TSeen{FWindow->geometry(), Outer(state, *state.Frame), *state.Frame};
        }
    }
    emit OuterGeometryChanged();
}

bool TWindowLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FWindow) {
        switch (event->type()) {
        case QEvent::Show:
            FShown = true;
            FormShow();
            QueueCheck();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            QueueCheck();
            break;
        case QEvent::Hide:
            // Shown again, the window is placed anew from the stored section.
            if (FPlacement)
                FSeen = TSeen{FWindow->geometry(), FPlacement->Outer, FPlacement->PlacedFor};
            FPlacement.reset();
            FStaleFrame.reset();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

template<class TLayout>
TLayout TWindowLayout::CurrentLayout() const
{
    TLayout layout;
    layout.Bounds = FShown ? Bounds() : DesignedBounds();
    layout.PixelsPerInch = PixelsPerInch();
    if constexpr (std::is_same_v<TLayout, TMainFormLayout>) {
        if (GetRecentFiles)
            layout.RecentFiles = GetRecentFiles();
    } else {
        if (GetBorderStyle)
            layout.BorderStyle = GetBorderStyle();
    }
    return layout;
}

std::optional<QRect> BoundsOnAMonitor(const QRect &bounds,
                                      const QList<QRect> &monitors,
                                      const QRect &primary)
{
    for (const QRect &monitor : monitors) {
        if (monitor.intersects(bounds))
            return std::nullopt;
    }
    if (primary.isEmpty())
        return std::nullopt;
    QRect moved(QPoint(), bounds.size().boundedTo(primary.size()));
    moved.moveCenter(primary.center());
    return moved;
}

void TWindowLayout::FormShow()
{
    if (!FWindow || !FStore.ReadsOnShow())
        return;
    if (FMainForm) {
        TMainFormLayout layout = CurrentLayout<TMainFormLayout>();
        if (!FStore.ReadSection(layout))
            return;
        SetBounds(layout.Bounds);
        if (SetRecentFiles)
            SetRecentFiles(layout.RecentFiles);
    } else {
        TVideoFormLayout layout = CurrentLayout<TVideoFormLayout>();
        if (!FStore.ReadSection(layout))
            return;
        // The border first: changing it may recreate the native window.
        if (SetBorderStyle)
            SetBorderStyle(layout.BorderStyle);
        // A monitor the window was on may be gone: it opens on the primary one instead.
        QList<QRect> monitors;
        for (const QScreen *screen : QGuiApplication::screens())
            monitors << screen->geometry();
        const TWindowBounds &b = layout.Bounds;
        const QScreen *primary = QGuiApplication::primaryScreen();
        if (const std::optional<QRect> moved
            = BoundsOnAMonitor(QRect(b.Left, b.Top, b.Width, b.Height),
                               monitors,
                               primary ? primary->geometry() : QRect())) {
            layout.Bounds = {moved->left(), moved->top(), moved->width(), moved->height()};
        }
        SetBounds(layout.Bounds);
    }
}

TStatus TWindowLayout::FormCloseQuery(bool accepted)
{
    const bool hasHandle = FWindow && FWindow->windowHandle();
    if (!FStore.WritesOnCloseQuery(accepted, hasHandle))
        return OkStatus();
    return Write();
}

TStatus TWindowLayout::FormDestroy()
{
    if (!FStore.WritesOnDestroy())
        return OkStatus();
    return Write();
}

TWindowBounds TWindowLayout::DesignedBounds() const
{
    const QRect outer = FWindow->geometry().marginsAdded(
            ExpectedX11Frame(FWindow->windowFlags()).value_or(QMargins()));
    return {outer.left(), outer.top(), outer.width(), outer.height()};
}

bool TWindowLayout::Writes(const TIniFile &ini) const
{
    return FWindow && (FShown || !ini.SectionExists(FStore.Section()));
}

void TWindowLayout::PutSection(TIniFile &ini) const
{
    if (FMainForm)
        FStore.PutSection(ini, CurrentLayout<TMainFormLayout>());
    else
        FStore.PutSection(ini, CurrentLayout<TVideoFormLayout>());
}

TStatus TWindowLayout::Write()
{
    if (!FShown) {
        // Whatever stops the file from being read was told when it was read.
        const TResult<TIniFile> ini = TIniFile::Load(FStore.FileName());
        if (!ini || !Writes(ini.Value()))
            return OkStatus();
    }
    const TStatus status = FMainForm ? FStore.WriteSection(CurrentLayout<TMainFormLayout>())
                                     : FStore.WriteSection(CurrentLayout<TVideoFormLayout>());
    if (!status)
        emit WriteFailed(status.Error());
    return status;
}

void TWindowLayout::PutClosingSection(TIniFile &ini)
{
    if (FStore.WritesOnDestroy() && Writes(ini))
        PutSection(ini);
    FStore.MarkWritten();
}
