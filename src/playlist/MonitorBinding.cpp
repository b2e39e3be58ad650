/*
 * Finds the screen a window belongs on by trying serial, model and connector name in turn, each
 * only when the binding has one. The answer is an index into the list given, so it holds only
 * while that list stays unchanged.
 */
#include "playlist/MonitorBinding.h"

namespace {

QString Clean(QString text)
{
    text = text.trimmed();
    // The blank before a trailing dash goes only in the second trim: "AB --" becomes "AB " and
    // then "AB".
    while (text.endsWith(u'-'))
        text.chop(1);
    return text.trimmed();
}

} // namespace

int MatchMonitor(const TMonitorId &bound, const std::vector<TMonitorId> &present)
{
    const QString serial = Clean(bound.Serial), model = Clean(bound.Model);
    const int count = int(present.size());
    // Without this check an empty serial would match the first panel that has none.
    if (!serial.isEmpty()) {
        for (int i = 0; i < count; ++i)
            if (Clean(present[size_t(i)].Serial) == serial)
                return i;
    }
    if (!model.isEmpty()) {
        int found = -1;
        for (int i = 0; i < count; ++i) {
            if (Clean(present[size_t(i)].Model) != model)
                continue;
            if (present[size_t(i)].Name == bound.Name)
                return i;
            // The first of the model is kept while the search goes on for one on the same
            // connector.
            if (found < 0)
                found = i;
        }
        if (found >= 0)
            return found;
    }
    if (!bound.Name.isEmpty()) {
        for (int i = 0; i < count; ++i)
            if (present[size_t(i)].Name == bound.Name)
                return i;
    }
    return -1;
}
