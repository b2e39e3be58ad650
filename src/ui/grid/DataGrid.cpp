#include "ui/grid/DataGrid.h"

#include "ui/grid/GridCellDelegate.h"
#include "ui/grid/GridFindBar.h"
#include "ui/grid/GridHeaders.h"
#include "ui/grid/TableModels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <set>
#include <utility>

namespace {

QString RowDragFormat()
{
    return QStringLiteral("application/x-seansor-grid-rows");
}

} // namespace

// The line under the rows, its cells under the columns wherever they are moved or scrolled.
class TGridFooter final : public QWidget
{
public:
    explicit TGridFooter(TDataGrid *grid)
        : QWidget(grid)
        , FGrid(grid)
    {
        setObjectName(QStringLiteral("Footer"));
    }

    QSize sizeHint() const override { return {0, fontMetrics().height() + 6}; }

    // Where the columns begin, past the row indicator.
    int ColumnsLeft() const { return FGrid->horizontalHeader()->x() - x(); }

    QRect CellRect(int column) const
    {
        const QHeaderView *header = FGrid->horizontalHeader();
        if (column < 0 || column >= header->count() || header->isSectionHidden(column))
            return {};
        const QRect cell(ColumnsLeft() + header->sectionViewportPosition(column),
                         0,
                         header->sectionSize(column),
                         height());
        return cell.intersected(QRect(ColumnsLeft(), 0, header->width(), height()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QHeaderView *header = FGrid->horizontalHeader();
        const int left = ColumnsLeft();
        painter.fillRect(rect(), palette().color(QPalette::Base));
        painter.fillRect(QRect(0, 0, left, height()), palette().color(QPalette::Button));

        QStyleOptionViewItem option;
        option.initFrom(FGrid);
        const QColor lines = QColor::fromRgba(
                QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, FGrid)));
        painter.setPen(lines);
        painter.drawLine(0, 0, width() - 1, 0);
        painter.setClipRect(QRect(left, 0, header->width(), height()));
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (header->isSectionHidden(column))
                continue;
            const QRect cell(left + header->sectionViewportPosition(column),
                             0,
                             header->sectionSize(column),
                             height());
            if (cell.right() < left || cell.left() > left + header->width())
                continue;
            painter.setPen(lines);
            painter.drawLine(cell.right(), 0, cell.right(), height() - 1);
            const QString text = FGrid->FooterText(column);
            if (text.isEmpty())
                continue;
            const QRect textRect = cell.adjusted(3, 1, -4, 0);
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(textRect,
                             Qt::AlignLeft | Qt::AlignVCenter,
                             fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        }
    }

private:
    TDataGrid *FGrid;
};

TDataGrid::TDataGrid(QWidget *parent)
    : QTableView(parent)
{
    // QTableView's corner button is its only button child; it is placed with the headers.
    FCorner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);

    setVerticalHeader(new TRowIndicator(this));
    setHorizontalHeader(new TGridTitles(this));
    setItemDelegate(new TCellDelegate(this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    setSortingEnabled(false);

    // Titles never sort nor select: the rows keep the order their table gives them.
    QHeaderView *titles = horizontalHeader();
    titles->setSectionsClickable(false);
    titles->setSortIndicatorShown(false);
    titles->setHighlightSections(false);
    titles->setSectionsMovable(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));

    FFooter = new TGridFooter(this);
    FFindBar = new TGridFindBar(this, this);
    FFindBar->hide();
    connect(FFindBar, &TGridFindBar::CloseRequested, this, &TDataGrid::HideFindBar);

    const auto repaintFooter = [this] {
        FFooter->update();
    };
    connect(titles, &QHeaderView::sectionResized, FFooter, repaintFooter);
    connect(titles, &QHeaderView::sectionResized, this, [this](int column) {
        if (!FFitting)
            FResizedColumns.insert(column);
    });
    connect(titles, &QHeaderView::sectionMoved, FFooter, repaintFooter);
    connect(titles, &QHeaderView::geometriesChanged, FFooter, repaintFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, FFooter, repaintFooter);

    verticalHeader()->viewport()->installEventFilter(this);
    ApplyFont();
}

void TDataGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    FResizedColumns.clear();
    if (!model)
        return;
    FitColumns();
    const auto repaintFooter = [this] {
        FFooter->update();
    };
    connect(model, &QAbstractItemModel::rowsInserted, FFooter, repaintFooter);
    connect(model, &QAbstractItemModel::rowsRemoved, FFooter, repaintFooter);
    connect(model, &QAbstractItemModel::modelReset, FFooter, repaintFooter);
    connect(model, &QAbstractItemModel::layoutChanged, FFooter, repaintFooter);
}

int TDataGrid::DesignedWidth(int column) const
{
    const QVariant designed
            = model()->headerData(column, Qt::Horizontal, TGridModel::ColumnWidthRole);
    return designed.isValid() ? designed.toInt() : horizontalHeader()->defaultSectionSize();
}

int TDataGrid::TitleWidth(int column) const
{
    if (const auto *titles = dynamic_cast<const TGridTitles *>(horizontalHeader()))
        return titles->OneLineWidth(column);
    return horizontalHeader()->sectionSizeHint(column);
}

int TDataGrid::FittedWidth(int column) const
{
    int width = qMax(DesignedWidth(column), TitleWidth(column));
    const QString widest
            = model()->headerData(column, Qt::Horizontal, TGridModel::WidestTextRole).toString();
    if (!widest.isEmpty()) {
        QStyleOptionViewItem cell;
        initViewItemOption(&cell);
        cell.features |= QStyleOptionViewItem::HasDisplay;
        cell.text = widest;
        const int text
                = style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, {}, this).width();
        width = qMax(width, text + (showGrid() ? 1 : 0));
    }
    return width;
}

void TDataGrid::FitColumns()
{
    if (!model())
        return;
    const int count = model()->columnCount();
    std::vector<int> widths(size_t(count), 0);
    std::vector<int> freeText;
    int gained = 0;
    for (int column = 0; column < count; ++column) {
        if (FResizedColumns.contains(column))
            continue;
        widths[size_t(column)] = FittedWidth(column);
        if (model()->headerData(column, Qt::Horizontal, TGridModel::FreeTextRole).toBool())
            freeText.push_back(column);
        else
            gained += widths[size_t(column)] - DesignedWidth(column);
    }
    // Free text is cut where it is long anyway: those columns, widest first, give back what the
    // others gained, down to their titles, so that the grid keeps its designed width where it
    // can and the schedule's times stay in its panel.
    std::stable_sort(freeText.begin(), freeText.end(), [this](int a, int b) {
        return DesignedWidth(a) > DesignedWidth(b);
    });
    for (const int column : freeText) {
        int &width = widths[size_t(column)];
        const int given = qBound(0, width - TitleWidth(column), gained);
        width -= given;
        gained -= given;
    }
    const QScopedValueRollback guard(FFitting, true);
    for (int column = 0; column < count; ++column) {
        if (!FResizedColumns.contains(column))
            setColumnWidth(column, widths[size_t(column)]);
    }
}

void TDataGrid::QueueFitColumns()
{
    // The headers take a new font or style in their own events, which may come after the
    // grid's: the fit waits until all have theirs.
    if (std::exchange(FFitQueued, true))
        return;
    QMetaObject::invokeMethod(
            this,
            [this] {
                FFitQueued = false;
                FitColumns();
            },
            Qt::QueuedConnection);
}

std::vector<int> TDataGrid::SelectedRows() const
{
    std::set<int> rows;
    if (selectionModel()) {
        for (const QItemSelectionRange &range : selectionModel()->selection()) {
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows.insert(row);
        }
    }
    return {rows.begin(), rows.end()};
}

void TDataGrid::SetFooterText(int column, const QString &text)
{
    FFooterCells[column] = {text, false};
    FFooter->update();
}

void TDataGrid::SetFooterRowCount(int column)
{
    FFooterCells[column] = {QString(), true};
    FFooter->update();
}

QString TDataGrid::FooterText(int column) const
{
    const auto cell = FFooterCells.constFind(column);
    if (cell == FFooterCells.constEnd())
        return {};
    if (cell->RowCount)
        return QString::number(model() ? model()->rowCount() : 0);
    return cell->Text;
}

QRect TDataGrid::FooterCellRect(int column) const
{
    const QRect cell = FFooter->CellRect(column);
    return cell.isEmpty() ? QRect() : cell.translated(FFooter->pos());
}

QWidget *TDataGrid::Footer() const
{
    return FFooter;
}

void TDataGrid::ShowFindBar()
{
    FFindBar->show();
    updateGeometries();
    FFindBar->Activate();
}

void TDataGrid::HideFindBar()
{
    if (FFindBar->isHidden())
        return;
    FFindBar->hide();
    updateGeometries();
    setFocus(Qt::OtherFocusReason);
}

void TDataGrid::ApplyFont()
{
    // One line of text per row, whatever the style would make of a header section.
    const int line = fontMetrics().height();
    verticalHeader()->setMinimumSectionSize(qMax(4, line / 2));
    verticalHeader()->setDefaultSectionSize(line + 6);
    updateGeometries();
}

void TDataGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ApplyFont();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        QueueFitColumns();
}

void TDataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    verticalHeader()->viewport()->update();
}

void TDataGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Find)) {
        ShowFindBar();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && !FFindBar->isHidden()) {
        HideFindBar();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// QTableView lays the headers around its viewport and keeps nothing below it; this does the
// same and keeps the footer and the find bar under the rows.
void TDataGrid::updateGeometries()
{
    if (FLayingOut)
        return;
    {
        const QScopedValueRollback guard(FLayingOut, true);
        QHeaderView *rows = verticalHeader();
        QHeaderView *titles = horizontalHeader();
        const int left = rows->isHidden()
                                 ? 0
                                 : qMin(qMax(rows->minimumWidth(), rows->sizeHint().width()),
                                        rows->maximumWidth());
        const int top = titles->isHidden()
                                ? 0
                                : qMin(qMax(titles->minimumHeight(), titles->sizeHint().height()),
                                       titles->maximumHeight());
        const int footerHeight = FFooter ? FFooter->sizeHint().height() : 0;
        const int findHeight
                = FFindBar && !FFindBar->isHidden() ? FFindBar->sizeHint().height() : 0;
        setViewportMargins(left, top, 0, footerHeight + findHeight);

        const QRect area = viewport()->geometry();
        rows->setGeometry(area.left() - left, area.top(), left, area.height());
        titles->setGeometry(area.left(), area.top() - top, area.width(), top);
        if (FCorner) {
            FCorner->setVisible(left > 0 && top > 0);
            FCorner->setGeometry(area.left() - left, area.top() - top, left, top);
        }
        if (FFooter)
            FFooter->setGeometry(
                    area.left() - left, area.bottom() + 1, left + area.width(), footerHeight);
        if (findHeight > 0)
            FFindBar->setGeometry(area.left() - left,
                                  area.bottom() + 1 + footerHeight,
                                  left + area.width(),
                                  findHeight);

        // When everything fits without scroll bars, the ranges are those of the whole area.
        QSize size = viewport()->size();
        const QSize most = maximumViewportSize();
        if (most.width() >= titles->length() && most.height() >= rows->length())
            size = most;
        UpdateScrollBar(horizontalScrollBar(),
                        titles,
                        size.width(),
                        horizontalScrollMode() == ScrollPerItem);
        UpdateScrollBar(
                verticalScrollBar(), rows, size.height(), verticalScrollMode() == ScrollPerItem);
        if (FFooter)
            FFooter->update();
    }
    QAbstractItemView::updateGeometries();
}

void TDataGrid::UpdateScrollBar(QScrollBar *bar,
                                QHeaderView *header,
                                int viewportLength,
                                bool perItem)
{
    // How many sections, counted from the end, fit in the viewport: the last page.
    int fitting = 0;
    for (int visual = header->count() - 1, used = 0; visual >= 0; --visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        used += header->sectionSize(logical);
        if (used > viewportLength)
            break;
        ++fitting;
    }
    fitting = qMax(fitting, 1);
    if (perItem) {
        const int shown = header->count() - header->hiddenSectionCount();
        bar->setRange(0, qMax(0, shown - fitting));
        bar->setPageStep(fitting);
        bar->setSingleStep(1);
        if (fitting >= shown)
            header->setOffset(0);
    } else {
        bar->setPageStep(viewportLength);
        bar->setRange(0, qMax(0, header->length() - viewportLength));
        bar->setSingleStep(qMax(viewportLength / (fitting + 1), 2));
    }
}

void TDataGrid::SetMoveRows(TMoveRowsFunc moveRows)
{
    FMoveRows = std::move(moveRows);
    viewport()->setAcceptDrops(bool(FMoveRows));
    verticalHeader()->viewport()->setAcceptDrops(bool(FMoveRows));
}

QMimeData *TDataGrid::CreateRowDragData() const
{
    auto *data = new QMimeData;
    data->setData(RowDragFormat(), QByteArray::number(quintptr(this)));
    return data;
}

bool TDataGrid::IsOwnRowDrag(const QMimeData *data) const
{
    return FMoveRows && data && data->data(RowDragFormat()) == QByteArray::number(quintptr(this));
}

int TDataGrid::DropTarget(const QPoint &viewportPos) const
{
    if (!model() || model()->rowCount() == 0)
        return -1;
    const int row = rowAt(viewportPos.y());
    // Below the last row is the end of the list.
    return row >= 0 ? row : model()->rowCount() - 1;
}

bool TDataGrid::HoverDrop(QDropEvent *event, const QPoint &viewportPos)
{
    const std::vector<int> rows = SelectedRows();
    const int target = IsOwnRowDrag(event->mimeData()) ? DropTarget(viewportPos) : -1;
    const bool allowed = target >= 0 && !rows.empty() && FMoveRows(rows, target, true);
    const int shown = allowed ? target : -1;
    if (shown != FDropTarget) {
        FDropTarget = shown;
        viewport()->update();
    }
    if (allowed) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    return allowed;
}

void TDataGrid::EndDropHover()
{
    stopAutoScroll();
    if (state() == DraggingState)
        setState(NoState);
    if (FDropTarget >= 0) {
        FDropTarget = -1;
        viewport()->update();
    }
}

bool TDataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Rows dragged over the indicator land on the row they are over, as over the cells.
    if (watched == verticalHeader()->viewport() && FMoveRows) {
        const auto atCells = [this](const QDropEvent *drop) {
            return viewport()->mapFrom(
                    this, verticalHeader()->viewport()->mapTo(this, drop->position().toPoint()));
        };
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto *drag = static_cast<QDragEnterEvent *>(event);
            DragEnter(drag, atCells(drag));
            return true;
        }
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            DragMove(drag, atCells(drag));
            return true;
        }
        case QEvent::DragLeave:
            EndDropHover();
            event->accept();
            return true;
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            Drop(drop, atCells(drop));
            return true;
        }
        default:
            break;
        }
    }
    // A press on the indicator of a selected row may begin a drag of the whole selection, so
    // the header must not reduce the selection to that row before the mouse moves or comes up.
    if (watched != verticalHeader()->viewport() || !FMoveRows || !model() || !selectionModel())
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        const int row = verticalHeader()->logicalIndexAt(pos);
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier && row >= 0
            && selectionModel()->isRowSelected(row)) {
            FPressedRow = row;
            FPressPos = pos;
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        if (FPressedRow < 0)
            break;
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        if ((pos - FPressPos).manhattanLength() < QApplication::startDragDistance())
            return true;
        FPressedRow = -1;
        auto *drag = new QDrag(this);
        drag->setMimeData(CreateRowDragData());
        drag->exec(Qt::MoveAction);
        EndDropHover();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (FPressedRow < 0)
            break;
        // No drag after all: a plain click, which selects that row alone.
        const int row = std::exchange(FPressedRow, -1);
        const QModelIndex current = currentIndex();
        setCurrentIndex(model()->index(row, current.isValid() ? current.column() : 0));
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}

void TDataGrid::dragEnterEvent(QDragEnterEvent *event)
{
    DragEnter(event, event->position().toPoint());
}

void TDataGrid::dragMoveEvent(QDragMoveEvent *event)
{
    DragMove(event, event->position().toPoint());
}

void TDataGrid::dragLeaveEvent(QDragLeaveEvent *event)
{
    EndDropHover();
    event->accept();
}

void TDataGrid::dropEvent(QDropEvent *event)
{
    Drop(event, event->position().toPoint());
}

void TDataGrid::DragEnter(QDragEnterEvent *event, const QPoint &viewportPos)
{
    if (!IsOwnRowDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    setState(DraggingState);
    HoverDrop(event, viewportPos);
    // Entering is always welcome: the rows may be droppable a little further on.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TDataGrid::DragMove(QDragMoveEvent *event, const QPoint &viewportPos)
{
    if (!IsOwnRowDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    HoverDrop(event, viewportPos);
    const int margin = autoScrollMargin();
    if (hasAutoScroll()
        && (viewportPos.y() < margin || viewportPos.y() > viewport()->height() - margin))
        startAutoScroll();
}

void TDataGrid::Drop(QDropEvent *event, const QPoint &viewportPos)
{
    const std::vector<int> rows = SelectedRows();
    const int target = IsOwnRowDrag(event->mimeData()) ? DropTarget(viewportPos) : -1;
    EndDropHover();
    // Asked first whether the rows may go there, as while hovering, then moved.
    if (target >= 0 && !rows.empty() && FMoveRows(rows, target, true)
        && FMoveRows(rows, target, false)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TDataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    PaintSelectionFrames(painter);
    if (FDropTarget < 0)
        return;
    // A line where the rows would land: above the target row when they come from below it,
    // under it when they all come from above.
    const std::vector<int> rows = SelectedRows();
    const bool below = !rows.empty() && FDropTarget > rows.back();
    const int y = rowViewportPosition(FDropTarget) + (below ? rowHeight(FDropTarget) - 1 : 0);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
}

// A selected row with a colour of its own is framed in the selection colour across all its
// columns, over the grid lines that the cells leave to the view.
void TDataGrid::PaintSelectionFrames(QPainter &painter)
{
    if (!model() || !selectionModel() || !selectionModel()->hasSelection())
        return;
    const int first = rowAt(0);
    if (first < 0)
        return;
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = model()->rowCount() - 1;
    const int left = -horizontalOffset();
    const int right = horizontalHeader()->length() - horizontalOffset() - 1;
    const int gridLine = showGrid() ? 1 : 0;
    const QColor colour = palette().color(QPalette::Highlight);
    for (int row = first; row <= last; ++row) {
        if (isRowHidden(row) || !selectionModel()->isRowSelected(row, rootIndex())
            || !model()->index(row, 0, rootIndex()).data(Qt::BackgroundRole).isValid())
            continue;
        const QRect box(QPoint(left, rowViewportPosition(row)),
                        QPoint(right, rowViewportPosition(row) + rowHeight(row) - 1 - gridLine));
        const int w = qMin(SelectionFrameWidth, box.height() / 2);
        painter.fillRect(QRect(box.left(), box.top(), box.width(), w), colour);
        painter.fillRect(QRect(box.left(), box.bottom() - w + 1, box.width(), w), colour);
        painter.fillRect(QRect(box.left(), box.top(), w, box.height()), colour);
        painter.fillRect(QRect(box.right() - w + 1, box.top(), w, box.height()), colour);
    }
}
