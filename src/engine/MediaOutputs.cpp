/*
 * Judges from directory entries and environment variables alone whether there is a GPU to decode
 * on and a way to play sound; no device or socket is opened, so a hit proves only that the entry
 * exists.
 */
#include "engine/MediaOutputs.h"

#include <QDir>
#include <QFileInfo>

TMediaOutputPlaces SystemMediaOutputPlaces()
{
    TMediaOutputPlaces places;
    places.RuntimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    places.SoundServerNamed = !qEnvironmentVariableIsEmpty("PULSE_SERVER")
                              || !qEnvironmentVariableIsEmpty("PIPEWIRE_REMOTE");
    return places;
}

TMediaOutputs ProbeMediaOutputs(const TMediaOutputPlaces &places)
{
    const QDir devices(places.DeviceFolder);
    TMediaOutputs outputs;
    // Device nodes are listed only under QDir::System; QDir::Files lets plain files match too. A
    // missing folder lists nothing and so counts as no GPU.
    outputs.HardwareDecoding
            = !QDir(devices.filePath(QStringLiteral("dri")))
                       .entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files)
                       .isEmpty();
    // A playback device of ALSA: pcmC<card>D<device>p.
    const bool soundCard
            = !QDir(devices.filePath(QStringLiteral("snd")))
                       .entryList({QStringLiteral("pcmC*D*p")}, QDir::System | QDir::Files)
                       .isEmpty();
    bool soundServer = places.SoundServerNamed;
    // An empty path would make QDir look in the working directory.
    if (!places.RuntimeFolder.isEmpty()) {
        const QDir runtime(places.RuntimeFolder);
        soundServer = soundServer || QFileInfo::exists(runtime.filePath(QStringLiteral("pipewire-0")))
                      || QFileInfo::exists(runtime.filePath(QStringLiteral("pulse/native")));
    }
    outputs.Sound = soundCard || soundServer;
    return outputs;
}
