/*
 * Draws and measures the two headers of a grid. The row header paints its usual section and then
 * adds a triangle on the view's current row, which it reads from its parent widget at paint time.
 * The title header works out heights from the wrapped text at the present column width, and
 * separately offers the width a title needs to stay on one line.
 */
#include "ui/grid/GridHeaders.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionHeader>

TRowIndicator::TRowIndicator(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("RowIndicator"));
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize TRowIndicator::sizeHint() const
{
    return {qMax(12, fontMetrics().height()), defaultSectionSize()};
}

void TRowIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const auto *view = qobject_cast<const QAbstractItemView *>(parentWidget());
    // Without a current cell the row is -1, which matches no section.
    if (!view || view->currentIndex().row() != logicalIndex)
        return;
    // A section of 16 by 20 gives size 8: the triangle is 8 wide and 8 high and points right.
    const int size = qMax(4, qMin(rect.width(), rect.height()) / 2);
    const QPointF centre = QRectF(rect).center();
    const QPointF points[] = {
            centre + QPointF(-size / 3.0, -size / 2.0),
            centre + QPointF(-size / 3.0, size / 2.0),
            centre + QPointF(size * 2 / 3.0, 0),
    };
    painter->save();
    // The base class leaves the painter clipped to nothing.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::ButtonText));
    painter->drawPolygon(points, 3);
    painter->restore();
}

TGridTitles::TGridTitles(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("Titles"));
}

int TGridTitles::OneLineWidth(int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.text = model()->headerData(logicalIndex, orientation()).toString();
    option.fontMetrics = fontMetrics();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, {}, this).width();
}

QSize TGridTitles::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (!model())
        return size;
    constexpr int VerticalMargin = 5;
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    // The margins are taken off both sides, and the minimum of 1 keeps the wrapping rectangle
    // valid for a very narrow column.
    const int width = qMax(1, sectionSize(logicalIndex) - 2 * margin);
    const QString text = model()->headerData(logicalIndex, orientation()).toString();
    const QRect lines = fontMetrics().boundingRect(
            QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap | Qt::AlignHCenter, text);
    // The larger height wins, so a short title keeps the height the base class gives.
    size.setHeight(qMax(size.height(), lines.height() + 2 * VerticalMargin));
    return size;
}
