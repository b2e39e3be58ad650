#include "ui/mainwindow/AppHints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>

namespace {

// No delay before a hint, and none before the next one either.
class THintStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint,
                  const QStyleOption *option,
                  const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay || hint == SH_ToolTip_FallAsleepDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Shows a widget's own hint for a fixed time; hints that views take from their models pass
// through untouched.
class THintFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->toolTip().isEmpty())
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, AppHints::ShowMSecs);
        return true;
    }
};

} // namespace

void InstallAppHints(QApplication &app)
{
    // The proxy wraps the style the application has now; themes change palettes and style
    // sheets, never the style, so it stays in place.
    QApplication::setStyle(new THintStyle(QApplication::style()->name()));
    QPalette palette = QToolTip::palette();
    palette.setColor(
            QPalette::ToolTipBase,
            QColor(AppHints::BackgroundRed, AppHints::BackgroundGreen, AppHints::BackgroundBlue));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(palette);
    app.installEventFilter(new THintFilter(&app));
}
