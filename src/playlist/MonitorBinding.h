#pragma once

#include <QString>

#include <vector>

// A monitor as the system names it: its connector ("HDMI-1"), and the panel's model and serial
// from its EDID (empty when it has none).
struct TMonitorId
{
    QString Name;
    QString Model;
    QString Serial;
    bool operator==(const TMonitorId &) const = default;
};

// The monitor among `present` that a window bound to `bound` belongs on, -1 for none: the same
// serial first (the same panel, whatever it is plugged into), then the same model (the panel
// swapped for another of its kind; of several, the one on the same connector), then the same
// connector (a panel of another model in its place). Model and serial are compared without
// blanks and trailing dashes at their ends, which some versions of Qt add to short EDID texts.
int MatchMonitor(const TMonitorId &bound, const std::vector<TMonitorId> &present);
