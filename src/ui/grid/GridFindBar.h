#pragma once

#include <QModelIndex>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

// A one-line search over the text a grid shows: its visible columns in the order the operator
// sees them, row by row from the current cell, wrapping at either end. Typing searches from
// the current cell on, Enter finds the next cell, Shift+Enter the previous one and Escape
// closes the bar. A cell found becomes the grid's current cell.
class TGridFindBar final : public QWidget
{
    Q_OBJECT

public:
    explicit TGridFindBar(QTableView *view, QWidget *parent = nullptr);

    // Puts the keyboard into the search text, all of it selected for typing over.
    void Activate();

    QString Text() const;
    void SetText(const QString &text);
    // The last search's outcome for the operator: empty, "Не найдено", or that the search
    // went round past an end of the grid.
    QString Status() const;

    // Finds the next (or previous) cell whose text contains the search text, ignoring case,
    // and makes it current. The current cell is tried too, last, or first when `fromCurrent`.
    bool Find(bool backward, bool fromCurrent = false);

signals:
    void CloseRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QModelIndex CellAt(const std::vector<int> &columns, int position) const;

    QTableView *FView;
    QLineEdit *eText = nullptr;
    QToolButton *bNext = nullptr;
    QToolButton *bPrior = nullptr;
    QToolButton *bClose = nullptr;
    QLabel *lStatus = nullptr;
};
