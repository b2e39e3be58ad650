#include "ui/grid/GridCellDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int MinTextContrast = 100;

// The theme's text colour where it stands out from the row's colour, else black or white,
// whichever does: the operator may choose any colour for the rows.
QColor TextColorOn(const QColor &background, const QPalette &palette)
{
    const QColor text = palette.color(QPalette::Text);
    const int lightness = qGray(background.rgb());
    if (qAbs(lightness - qGray(text.rgb())) >= MinTextContrast)
        return text;
    return lightness < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

bool IsCheckCell(const QModelIndex &index)
{
    return index.data(Qt::CheckStateRole).isValid()
           && index.data(Qt::DisplayRole).toString().isEmpty();
}

QStyle *StyleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

QRect CheckRect(const QStyleOptionViewItem &option)
{
    const QStyle *style = StyleOf(option);
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
}

} // namespace

void TCellDelegate::paint(QPainter *painter,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    if (cell.backgroundBrush.style() != Qt::NoBrush) {
        cell.state &= ~QStyle::State_Selected;
        cell.palette.setColor(QPalette::Text,
                              TextColorOn(cell.backgroundBrush.color(), cell.palette));
    }
    if (!IsCheckCell(index)) {
        QStyledItemDelegate::paint(painter, cell, index);
        return;
    }
    const bool checked = cell.checkState == Qt::Checked;
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle *style = StyleOf(option);
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

    QStyleOptionViewItem box(cell);
    box.rect = CheckRect(option);
    box.state &= ~(QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off);
    box.state |= checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, cell.widget);
}

bool TCellDelegate::editorEvent(QEvent *event,
                                QAbstractItemModel *model,
                                const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    if (!IsCheckCell(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const Qt::ItemFlags flags = model->flags(index);
    if (!flags.testFlag(Qt::ItemIsUserCheckable) || !flags.testFlag(Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton
            || !CheckRect(option).contains(mouse->position().toPoint()))
            return false;
        // The press goes on to the view, which makes the row current and selects it; the
        // box switches when the button comes up. A double click is taken, so that it
        // does not open the row as well.
        if (event->type() == QEvent::MouseButtonPress)
            return false;
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
