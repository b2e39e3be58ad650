#pragma once

#include "base/IniFile.h"
#include "base/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Window layouts in the settings file. A section holds the window as object text, one line
// per numbered key: Line0='object MainForm: TMainForm', Line1='  Height = 602', ... The
// quotes keep the indentation, which the profile format would otherwise trim.

inline constexpr QStringView MainFormSection = u"MainForm";
inline constexpr QStringView VideoSection = u"Video";

// A window's outer bounds in its normal (restored) state, in screen pixels.
struct TWindowBounds
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const TWindowBounds &) const = default;
};

struct TMainFormLayout
{
    TWindowBounds Bounds;
    // The pixel density the bounds refer to.
    int PixelsPerInch = 96;
    // The recently used playlists, most recent first.
    QStringList RecentFiles;

    bool operator==(const TMainFormLayout &) const = default;
};

enum class TVideoBorderStyle { SizeToolWin, None };

struct TVideoFormLayout
{
    TVideoBorderStyle BorderStyle = TVideoBorderStyle::SizeToolWin;
    TWindowBounds Bounds;
    int PixelsPerInch = 96;

    bool operator==(const TVideoFormLayout &) const = default;
};

// The object text of a layout, CRLF line ends, ASCII only.
QByteArray RenderLayoutText(const TMainFormLayout &layout);
QByteArray RenderLayoutText(const TVideoFormLayout &layout);

// Reading overlays the text on the window: `layout` holds the window as it is, and each
// property the text stores replaces its part. The stored bounds are scaled from the
// stored PixelsPerInch to `layout.PixelsPerInch`, which itself is left alone. A property of
// an unknown name or the wrong kind is skipped; a text that does not parse changes nothing
// and gives false.
bool ApplyLayoutText(const QByteArray &text, TMainFormLayout &layout);
bool ApplyLayoutText(const QByteArray &text, TVideoFormLayout &layout);

// Writes the text's lines as Line0, Line1, ... and deletes the higher-numbered keys an older,
// longer text left behind.
void WriteLayoutLines(TIniFile &ini, QStringView section, const QByteArray &text);
// The text rebuilt from the section's Line keys, one line for each key of the section; empty
// when the section does not exist.
std::optional<QByteArray> ReadLayoutLines(const TIniFile &ini, QStringView section);

// `value` * `numerator` / `denominator` with a 64-bit product, rounded half away from zero;
// empty when the denominator is 0 or the result leaves the 32-bit range.
std::optional<int> MulDiv(int value, int numerator, int denominator);

// One window's layout store: its section of the settings file and the switches that decide
// when the window's show, close-query and destroy events read or write it. The window keeps
// its own handlers; an adapter calls the store around them:
//   show: if ReadsOnShow(), ReadSection, apply; then the window's own show handler.
//   close query: the window's own handler first; if WritesOnCloseQuery(accepted, hasHandle),
//     WriteSection.
//   destroy: if WritesOnDestroy(), WriteSection; then the window's own destroy handler.
// A failed write is for the caller to show; it never stops what caused the write.
class TLayoutStore final
{
public:
    explicit TLayoutStore(QStringView section)
        : FSection(section.toString())
    {}

    const QString &Section() const { return FSection; }
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &fileName) { FFileName = fileName; }

    // On when the store is created.
    bool Active() const { return FActive; }
    void SetActive(bool active) { FActive = active; }
    // Whether the section was written since the store was created or last read it.
    bool Written() const { return FWritten; }

    bool ReadsOnShow() const { return FActive; }
    bool WritesOnCloseQuery(bool accepted, bool hasHandle) const
    {
        return accepted && FActive && hasHandle;
    }
    bool WritesOnDestroy() const { return FActive && !FWritten; }

    // False when there is no file, no section or a damaged one; `layout` is then unchanged.
    bool ReadSection(TMainFormLayout &layout);
    bool ReadSection(TVideoFormLayout &layout);
    TStatus WriteSection(const TMainFormLayout &layout);
    TStatus WriteSection(const TVideoFormLayout &layout);
    // The section put into `ini`, for a write of the file that takes it along with other
    // sections; the caller saves the file and then calls MarkWritten.
    void PutSection(TIniFile &ini, const TMainFormLayout &layout) const;
    void PutSection(TIniFile &ini, const TVideoFormLayout &layout) const;
    void MarkWritten() { FWritten = true; }

private:
    std::optional<QByteArray> ReadText();
    TStatus WriteText(const QByteArray &text);

    QString FSection;
    QString FFileName;
    bool FActive = true;
    bool FWritten = false;
};
