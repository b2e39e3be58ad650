/*
 * Makes a row's caption from the text of a file name alone.
 */
#include "playlist/ListEditing.h"

#include <algorithm>

QString CaptionOfFileName(const QString &fileName)
{
    // With neither separator both are -1, keeping everything.
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')),
                                     fileName.lastIndexOf(QLatin1Char('\\')));
    const QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}
