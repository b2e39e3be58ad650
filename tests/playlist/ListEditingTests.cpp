/*
 * Checks how a caption is derived from a file name and what a new clip starts with.
 */
#include "QtPrinters.h"
#include "playlist/ListEditing.h"

#include <gtest/gtest.h>

namespace {

TEST(ListEditing, TheCaptionIsTheFileNameWithoutFolderAndLastExtension)
{
    // Only a dot in the last part of the path counts, so "/video.d/news" gives "news", and a
    // leading dot starts no extension. A backslash separates folders just as a slash does.
    const std::pair<QString, QString> cases[] = {
            {"/video/promo.avi", "promo"},
            {"/video/clip.final.avi", "clip.final"},
            {"/video/news", "news"},
            {"D:\\Video\\clip.final.avi", "clip.final"},
            {"D:\\Video\\news", "news"},
            {"/video.d/news", "news"},
            {"/video/.hidden", ".hidden"},
            {"/video/name.", "name"},
            {"promo.avi", "promo"},
            {"/видео/Реклама ролик.mp4", "Реклама ролик"},
            {"", ""},
    };
    for (const auto &[fileName, caption] : cases)
        EXPECT_EQ(CaptionOfFileName(fileName), caption) << fileName.toStdString();
}

TEST(ListEditing, ANewClipIsActiveAndOtherwiseEmpty)
{
    TClip expected;
    expected.Active = true;
    EXPECT_EQ(NewClip(), expected);
}

} // namespace
