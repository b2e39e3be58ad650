/*
 * Builds a search bar for a table view and runs its searches directly on the view's model, keeping
 * no list of matches. Typing, the two arrow buttons and Enter lead to Find. Find collects the
 * visible columns anew, numbers their cells in one sequence and walks it from the current cell
 * until a text matches. The match becomes the view's current cell, which is where the next search
 * starts. Escape and the close button emit CloseRequested and leave the closing to the receiver.
 */
#include "ui/grid/GridFindBar.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace {

// Visible columns, left to right as the operator sees them.
std::vector<int> VisibleColumns(const QTableView *view)
{
    // Holds logical column numbers, which the model needs, in visual order, so dragging a column
    // changes the search order.
    std::vector<int> columns;
    const QHeaderView *header = view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.push_back(logical);
    }
    return columns;
}

QString WrappedToStart()
{
    return QStringLiteral("Достигнут конец, поиск продолжен с начала");
}

QString WrappedToEnd()
{
    return QStringLiteral("Достигнуто начало, поиск продолжен с конца");
}

} // namespace

TGridFindBar::TGridFindBar(QTableView *view, QWidget *parent)
    : QWidget(parent)
    , FView(view)
{
    setObjectName(QStringLiteral("FindBar"));
    setAutoFillBackground(true);

    auto *label = new QLabel(QStringLiteral("Найти:"), this);
    eText = new QLineEdit(this);
    eText->setObjectName(QStringLiteral("eText"));
    eText->setClearButtonEnabled(true);
    label->setBuddy(eText);

    bNext = new QToolButton(this);
    bNext->setObjectName(QStringLiteral("bNext"));
    bNext->setText(QStringLiteral("Далее"));
    bNext->setToolTip(QStringLiteral("Найти следующее (Enter)"));
    bPrior = new QToolButton(this);
    bPrior->setObjectName(QStringLiteral("bPrior"));
    bPrior->setText(QStringLiteral("Назад"));
    bPrior->setToolTip(QStringLiteral("Найти предыдущее (Shift+Enter)"));
    bClose = new QToolButton(this);
    bClose->setObjectName(QStringLiteral("bClose"));
    bClose->setText(QStringLiteral("✕"));
    bClose->setToolTip(QStringLiteral("Закрыть (Esc)"));
    bClose->setAutoRaise(true);

    lStatus = new QLabel(this);
    lStatus->setObjectName(QStringLiteral("lStatus"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(eText, 1);
    layout->addWidget(bNext);
    layout->addWidget(bPrior);
    layout->addWidget(lStatus, 1);
    layout->addWidget(bClose);

    eText->installEventFilter(this);
    // textEdited comes from the user's editing and not from setText, so SetText fills the field
    // without starting a search. The current cell is tried first here, so a text being typed stays
    // on its cell while it still matches.
    connect(eText, &QLineEdit::textEdited, this, [this] { Find(false, true); });
    connect(bNext, &QToolButton::clicked, this, [this] { Find(false); });
    connect(bPrior, &QToolButton::clicked, this, [this] { Find(true); });
    connect(bClose, &QToolButton::clicked, this, &TGridFindBar::CloseRequested);
}

void TGridFindBar::Activate()
{
    eText->setFocus(Qt::ShortcutFocusReason);
    eText->selectAll();
}

QString TGridFindBar::Text() const
{
    return eText->text();
}

void TGridFindBar::SetText(const QString &text)
{
    eText->setText(text);
}

QString TGridFindBar::Status() const
{
    return lStatus->text();
}

QModelIndex TGridFindBar::CellAt(const std::vector<int> &columns, int position) const
{
    const int width = int(columns.size());
    // With columns {2, 0, 3}, position 7 is row 2 and the second visible column, logical column 0.
    // The list must not be empty, as its size is the divisor; Find returns earlier when there are
    // no cells.
    return FView->model()->index(position / width, columns[size_t(position % width)]);
}

bool TGridFindBar::Find(bool backward, bool fromCurrent)
{
    lStatus->clear();
    const QString text = eText->text();
    const QAbstractItemModel *model = FView->model();
    if (text.isEmpty() || !model)
        return false;
    const std::vector<int> columns = VisibleColumns(FView);
    const int cells = model->rowCount() * int(columns.size());
    if (cells == 0) {
        lStatus->setText(QStringLiteral("Не найдено"));
        return false;
    }

    // Cells are numbered row by row in the order the operator reads them.
    const QModelIndex current = FView->currentIndex();
    int start = -1;
    if (current.isValid()) {
        // A current cell in a hidden column has no position of its own, so the first visible cell
        // of its row stands in for it.
        const auto column = std::find(columns.begin(), columns.end(), current.column());
        if (column != columns.end())
            start = current.row() * int(columns.size()) + int(column - columns.begin());
        else
            start = current.row() * int(columns.size());
    }
    const int step = backward ? -1 : 1;
    // With fromCurrent the start moves one step back, so that the first try lands on the current
    // cell itself.
    if (start < 0)
        start = backward ? 0 : cells - 1; // the first cell tried is then the first (last) one
    else if (fromCurrent)
        start -= step;

    for (int tried = 1; tried <= cells; ++tried) {
        // raw may run past an end and position folds it back: with 12 cells, raw -1 gives 11 and
        // raw 12 gives 0. Adding cells is needed because % keeps the sign of a negative raw.
        const int raw = start + step * tried;
        const int position = (raw % cells + cells) % cells;
        const QModelIndex cell = CellAt(columns, position);
        if (FView->isRowHidden(cell.row()))
            continue;
        if (!cell.data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive))
            continue;
        // A raw value out of range means the walk passed an end. Without a current cell the very
        // first step does so by construction, so no message is shown then.
        if (current.isValid() && (raw < 0 || raw >= cells))
            lStatus->setText(backward ? WrappedToEnd() : WrappedToStart());
        FView->setCurrentIndex(cell);
        FView->scrollTo(cell);
        return true;
    }
    lStatus->setText(QStringLiteral("Не найдено"));
    return false;
}

bool TGridFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == eText && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Find(key->modifiers().testFlag(Qt::ShiftModifier));
            // Returning true stops the key here, before the line edit handles it.
            return true;
        case Qt::Key_Escape:
            emit CloseRequested();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
