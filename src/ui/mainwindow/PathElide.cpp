/*
 * Shortens a path to a pixel width by a binary search for how much of the folder fits before an
 * ellipsis and the file name.
 */
#include "ui/mainwindow/PathElide.h"

#include <QFontMetrics>

QString ElidePath(const QString &path, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const QChar ellipsis(0x2026);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = slash >= 0 ? path.mid(slash) : path;
    const QString head = slash >= 0 ? path.left(slash) : QString();
    // The longest start of the folder that fits before "…/name".
    int keep = 0;
    // With a folder of 10 characters the first try keeps 5; if it fits, 6 to 10 remain to be
    // searched, otherwise 0 to 4.
    for (int lo = 0, hi = int(head.size()); lo <= hi;) {
        const int mid = (lo + hi) / 2;
        if (metrics.horizontalAdvance(head.left(mid) + ellipsis + name) <= width) {
            keep = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (keep > 0 || metrics.horizontalAdvance(ellipsis + name) <= width)
        return head.left(keep) + ellipsis + name;
    return metrics.elidedText(path.left(1) + ellipsis + name, Qt::ElideMiddle, width);
}
