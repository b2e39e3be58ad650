/*
 * Feeds arbitrary bytes to the playlist reader and aborts when text it accepts cannot be written,
 * read and written again with the same bytes.
 */
#include "playlist/PlayListFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char *what, const QByteArray &text)
{
    std::fprintf(stderr, "%s\n%s\n", what, text.constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // fromRawData wraps the bytes without copying them, so input is valid only while data is.
    const QByteArray input
            = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    auto read = ReadPlayListText(input);
    if (!read)
        return 0;

    // A playlist the reader accepts must survive a save and a load unchanged.
    const QByteArray written = WritePlayListText(*read.Value());
    auto reread = ReadPlayListText(written);
    if (!reread)
        Fail(qPrintable(reread.Error()), written);
    // The two written texts are compared, never the input itself.
    if (WritePlayListText(*reread.Value()) != written)
        Fail("written again differently", written);
    return 0;
}
