/*
 * Restores a window's stored bounds and its one extra setting when it is shown, and stores them
 * again when it closes or is destroyed. The event filter sees the show event and calls FormShow,
 * which reads the section and hands the bounds to SetBounds. Bounds include the window frame,
 * whose size may be unknown at that point, so later window events can lead to a second placing. On
 * the way out the store decides whether a write is due, and CurrentLayout gathers what Write
 * saves.
 */
#include "WindowLayout.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <type_traits>

// The layout is a child of the window and goes with it. A section other than MainFormSection is
// treated as the video window's.
TWindowLayout::TWindowLayout(QWidget &window, QStringView section, const QString &iniFileName)
    : QObject(&window)
    , FWindow(&window)
    , FStore(section)
    , FMainForm(section == MainFormSection)
{
    FStore.SetFileName(iniFileName);
    window.installEventFilter(this);
}

TWindowLayout::~TWindowLayout() = default;

int TWindowLayout::PixelsPerInch() const
{
    // Without a window or a screen the density falls back to 96.
    const QScreen *screen = FWindow ? FWindow->screen() : nullptr;
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

QMargins TWindowLayout::FrameMargins() const
{
    // The margins are zero while there is no native window or its frame is not yet known.
    const QWindow *handle = FWindow ? FWindow->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}

TWindowBounds TWindowLayout::Bounds() const
{
    if (!FWindow)
        return {};
    // A maximised or minimised window is stored with the bounds it will take when restored.
    const bool normal = !(FWindow->windowState()
                          & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    // normalGeometry leaves out the frame, so it is added: 800x600 at (100, 130) with margins of 8
    // left, right and bottom and 30 on top gives 816x638 at (92, 100).
    const QRect outer = normal ? FWindow->frameGeometry()
                               : FWindow->normalGeometry().marginsAdded(FrameMargins());
    return {outer.left(), outer.top(), outer.width(), outer.height()};
}

void TWindowLayout::SetBounds(const TWindowBounds &bounds)
{
    if (!FWindow || bounds.Width <= 0 || bounds.Height <= 0)
        return;
    FPendingOuter = QRect(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    PlaceWindow();
}

// Needs FPendingOuter to be set. setGeometry takes the area inside the frame, hence the
// subtraction. Zero margins may mean that the frame is not known yet, so the request is kept for
// another try.
void TWindowLayout::PlaceWindow()
{
    const QMargins margins = FrameMargins();
    const QRect client = FPendingOuter->marginsRemoved(margins);
    FWindow->setGeometry(client);
    FAssumedMargins = margins;
    if (!margins.isNull())
        FPendingOuter.reset();
}

bool TWindowLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FWindow) {
        switch (event->type()) {
        case QEvent::Show:
            FormShow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
            // Placing again only when the margins differ from those last used keeps the window
            // from jumping back when the operator moves it.
            if (FPendingOuter && FrameMargins() != FAssumedMargins)
                PlaceWindow();
            break;
        case QEvent::Hide:
            FPendingOuter.reset();
            break;
        default:
            break;
        }
    }
    // The base filter lets the event through, so the window still handles it after this.
    return QObject::eventFilter(watched, event);
}

// The two layouts have different fields, so `if constexpr` compiles only the branch that fits. An
// unset callback leaves the field at its default.
template<class TLayout>
TLayout TWindowLayout::CurrentLayout() const
{
    TLayout layout;
    layout.Bounds = Bounds();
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

// The layout starts from the window's current values; if the section cannot be read, nothing is
// applied.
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

// A failure is both signalled and returned, so a caller that shows the returned error as well
// would show it twice.
TStatus TWindowLayout::Write()
{
    const TStatus status = FMainForm ? FStore.WriteSection(CurrentLayout<TMainFormLayout>())
                                     : FStore.WriteSection(CurrentLayout<TVideoFormLayout>());
    if (!status)
        emit WriteFailed(status.Error());
    return status;
}
