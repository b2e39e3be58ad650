#pragma once

#include <QStyledItemDelegate>

// The cells of TDataGrid. Check boxes sit in the middle of their cells, switched by a click on
// the box or by Space. A row with a colour of its own (Qt::BackgroundRole) keeps it when
// selected, so that what plays shows under the cursor: the grid frames such a row instead of
// filling it. Its text is dark or light to stand out from that colour.
class TCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event,
                     QAbstractItemModel *model,
                     const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
