/*
 * Cuts a clip's texts to what a list row may hold; a text that already fits is left as it is.
 */
#include "playlist/Clip.h"

namespace {
QString CutText(QString text, qsizetype size)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    // A size of 0 sets no limit, which is how a file name loses only what follows a NUL.
    if (size > 0 && text.size() > size) {
        qsizetype keep = size;
        // Never leave half of a surrogate pair behind.
        if (text[keep - 1].isHighSurrogate())
            --keep;
        text.truncate(keep);
    }
    return text;
}
} // namespace

TClip WithListTextRules(TClip clip)
{
    if (clip.Caption.size() > MaxCaptionLength || clip.Caption.contains(QChar(0)))
        clip.Caption = CutText(std::move(clip.Caption), MaxCaptionLength);
    if (clip.FileName.contains(QChar(0)))
        clip.FileName = CutText(std::move(clip.FileName), 0);
    return clip;
}
