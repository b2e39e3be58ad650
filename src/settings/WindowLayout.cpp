#include "WindowLayout.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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
    const QScreen *screen = FWindow ? FWindow->screen() : nullptr;
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

QMargins TWindowLayout::FrameMargins() const
{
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
    return QObject::eventFilter(watched, event);
}

void TWindowLayout::FormShow()
{
    if (!FWindow || !FStore.ReadsOnShow())
        return;
    if (FMainForm) {
        TMainFormLayout layout;
        layout.Bounds = Bounds();
        layout.PixelsPerInch = PixelsPerInch();
        if (GetRecentFiles)
            layout.RecentFiles = GetRecentFiles();
        if (!FStore.ReadSection(layout))
            return;
        SetBounds(layout.Bounds);
        if (SetRecentFiles)
            SetRecentFiles(layout.RecentFiles);
    } else {
        TVideoFormLayout layout;
        layout.Bounds = Bounds();
        layout.PixelsPerInch = PixelsPerInch();
        if (GetBorderStyle)
            layout.BorderStyle = GetBorderStyle();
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

TStatus TWindowLayout::Write()
{
    TStatus status = OkStatus();
    if (FMainForm) {
        TMainFormLayout layout{Bounds(), PixelsPerInch(), {}};
        if (GetRecentFiles)
            layout.RecentFiles = GetRecentFiles();
        status = FStore.WriteSection(layout);
    } else {
        TVideoFormLayout layout;
        layout.Bounds = Bounds();
        layout.PixelsPerInch = PixelsPerInch();
        if (GetBorderStyle)
            layout.BorderStyle = GetBorderStyle();
        status = FStore.WriteSection(layout);
    }
    if (!status)
        emit WriteFailed(status.Error());
    return status;
}
