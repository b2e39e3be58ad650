/*
 * Builds a throwaway folder tree for each table row, points ProbeMediaOutputs at it and compares
 * the two answers, so the result does not depend on the machine's own devices or sound servers.
 */
#include "engine/MediaOutputs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(MediaOutputs, AreTakenFromTheDevicesAndSoundServersThatAreThere)
{
    struct
    {
        const char *Name;
        QStringList Files; // below a fresh folder holding dev/ and run/
        bool ServerNamed;
        bool HardwareDecoding;
        bool Sound;
    } cases[] = {
            {"a bare box", {}, false, false, false},
            {"a GPU render node", {"dev/dri/renderD128"}, false, true, false},
            {"only a display node", {"dev/dri/card0"}, false, false, false},
            {"a sound card", {"dev/snd/pcmC0D0p"}, false, false, true},
            {"only a capture device", {"dev/snd/pcmC0D0c", "dev/snd/controlC0"}, false, false,
             false},
            {"PipeWire", {"run/pipewire-0"}, false, false, true},
            {"PulseAudio", {"run/pulse/native"}, false, false, true},
            {"a named sound server", {}, true, false, true},
            {"both", {"dev/dri/renderD129", "dev/snd/pcmC1D3p"}, false, true, true},
    };
    for (const auto &c : cases) {
        // Fresh for each row and removed at its end, so one row's files cannot count for the next.
        QTemporaryDir root;
        QDir folder(root.path());
        for (const QString &file : c.Files) {
            folder.mkpath(QFileInfo(file).path());
            // Opening for writing creates an empty ordinary file, so the expected answers rest on
            // names and places, not on working devices.
            QFile(folder.filePath(file)).open(QIODevice::WriteOnly);
        }
        TMediaOutputPlaces places;
        // With no files listed, neither folder exists: "a bare box" also covers missing paths.
        places.DeviceFolder = folder.filePath("dev");
        places.RuntimeFolder = folder.filePath("run");
        places.SoundServerNamed = c.ServerNamed;
        const TMediaOutputs outputs = ProbeMediaOutputs(places);
        EXPECT_EQ(outputs.HardwareDecoding, c.HardwareDecoding) << c.Name;
        EXPECT_EQ(outputs.Sound, c.Sound) << c.Name;
    }
}
