#pragma once

#include <QString>

class QFontMetrics;

// A file path cut to `width` pixels with an ellipsis in the middle, keeping its start and its
// file name: the operator sees both which share and which playlist. When even that does not
// fit, the file name itself is cut in its middle.
QString ElidePath(const QString &path, const QFontMetrics &metrics, int width);
