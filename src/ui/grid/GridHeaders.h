#pragma once

#include <QHeaderView>

// The two headers of TDataGrid.

// The header column left of the rows: a triangle marks the current row.
class TRowIndicator final : public QHeaderView
{
public:
    explicit TRowIndicator(QWidget *parent);

    // Only the width counts, and it does not depend on the rows: the header's own hint would
    // measure every row's title each time a row comes or goes.
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

// Titles wrap onto more lines when their column is too narrow for them, and the title row
// grows to show every line.
class TGridTitles final : public QHeaderView
{
public:
    explicit TGridTitles(QWidget *parent);

    // The width that shows a title on one line. The header's own hint measures titles in bold,
    // which these never are.
    int OneLineWidth(int logicalIndex) const;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
