/*
 * Turns a verdict into its enumerator's name, which PrintTo writes out when an assertion fails.
 */
#pragma once

#include "playlist/MediaProbe.h"

#include <ostream>

// The probe's verdicts by name in GoogleTest's failure messages.
inline const char *Name(TProbeVerdict verdict)
{
    switch (verdict) {
    case TProbeVerdict::Ok:
        return "Ok";
    case TProbeVerdict::Partial:
        return "Partial";
    case TProbeVerdict::NoAnswer:
        return "NoAnswer";
    // A value outside the enumeration also ends as "Fail".
    case TProbeVerdict::Fail:
        break;
    }
    return "Fail";
}

inline void PrintTo(TProbeVerdict verdict, std::ostream *os)
{
    *os << Name(verdict);
}
