#pragma once

#include <QString>

// What this box offers the playback engine, looked at once when the engine is made. Asking
// per clip costs nothing on a box that has a GPU and a sound card, but on one without them
// every clip start tries each hardware decoder and each sound system again, and their libraries
// print their failures on stderr: a screenful per clip, which buries the reports that matter.
struct TMediaOutputs
{
    bool HardwareDecoding = false; // a GPU render node to decode on
    bool Sound = false;            // a sound card, or a sound server to play through
};

// Where to look; tests point it at folders of their own.
struct TMediaOutputPlaces
{
    QString DeviceFolder = QStringLiteral("/dev");
    QString RuntimeFolder;      // $XDG_RUNTIME_DIR, where sound servers put their sockets
    bool SoundServerNamed = false; // $PULSE_SERVER or $PIPEWIRE_REMOTE names one
};

TMediaOutputPlaces SystemMediaOutputPlaces();
TMediaOutputs ProbeMediaOutputs(const TMediaOutputPlaces &places);
