#include "ui/dialogs/DialogStacking.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

class TModalStacking final : public QObject
{
public:
    using QObject::QObject;

protected:
    // The native window exists when a window is shown, and is not mapped yet: its flags are set
    // on it directly, which keeps the widget and its native window as they are.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow() || !widget->isModal())
            return false;
        if (QWindow *window = widget->windowHandle();
            window && !(window->flags() & Qt::WindowStaysOnTopHint))
            window->setFlags(window->flags() | Qt::WindowStaysOnTopHint);
        return false;
    }
};

} // namespace

void KeepModalWindowsOnTop(QApplication &app)
{
    app.installEventFilter(new TModalStacking(&app));
}
