#pragma once

#include "playlist/Clip.h"

#include <QString>

// A clip as a new row starts: active, its other values empty.
inline TClip NewClip()
{
    TClip clip;
    clip.Active = true;
    return clip;
}

// A row's caption made from its file: the name without its folder and without its last
// extension ("clip.final" for /video/clip.final.avi, "news" for /video/news). A backslash
// counts as a folder separator too, as in names written on Windows; a leading dot does not
// start an extension.
QString CaptionOfFileName(const QString &fileName);
