/*
 * Converts window layouts to object text and back, and keeps that text as numbered lines in one
 * section of the settings file. A write goes from the layout through RenderLayoutText to
 * WriteLayoutLines, which runs on the loaded file inside UpdateIniFile. A read goes the other way,
 * through ReadLayoutLines and ParseObjectText to ApplyLayoutText, which overlays what it finds on
 * the layout it is given. TLayoutStore's FWritten links the two: a read clears it, a successful
 * write sets it, and WritesOnDestroy asks for it.
 */
#include "base/LayoutStore.h"

#include "base/ObjectText.h"
#include "base/Windows1251.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// The chain of components that leads from the main window to its recent-files list.
struct TComponentStep
{
    QByteArrayView Name;
    QByteArrayView ClassName;
};

// Outermost component first. Rendering opens the objects in this order and RecentFiles descends in
// it, so changing a name here also makes the list in files already saved unreachable.
constexpr TComponentStep RecentFilesPath[] = {
        {"DockTop", "TTBXDock"},
        {"TBXToolbar", "TTBXToolbar"},
        {"mFile", "TTBXSubmenuItem"},
        {"mfOpen", "TTBXSubmenuItem"},
        {"mfReopenStr", "TTBXStringList"},
};

constexpr QByteArrayView RecentFilesProperty = "Strings.Strings";

struct TBorderStyleName
{
    TVideoBorderStyle Style;
    QByteArrayView Ident;
};

// Used for both directions. Rendering uses the row it finds without checking for the end of the
// table, so each TVideoBorderStyle value needs a row.
constexpr TBorderStyleName BorderStyleNames[] = {
        {TVideoBorderStyle::SizeToolWin, "bsSizeToolWin"},
        {TVideoBorderStyle::None, "bsNone"},
};

void WriteBounds(TObjectTextWriter &writer, const TWindowBounds &bounds, int pixelsPerInch)
{
    writer.WriteIntegerProperty("Height", bounds.Height);
    writer.WriteIntegerProperty("Left", bounds.Left);
    writer.WriteIntegerProperty("PixelsPerInch", pixelsPerInch);
    writer.WriteIntegerProperty("Top", bounds.Top);
    writer.WriteIntegerProperty("Width", bounds.Width);
}

// The parser delivers 64-bit integers; one outside the int range, such as 3000000000, counts as
// not stored instead of being cut to its low bits.
std::optional<int> IntegerValue(const TObjectValue &value)
{
    if (value.Kind() != TObjectValueKind::Integer)
        return std::nullopt;
    const qint64 v = value.Integer();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

// Applies the bounds the properties hold, converted to the density the layout refers to.
// A stored density that is missing or not positive is taken to be that density already.
void ApplyBounds(const TObjectProperties &properties, TWindowBounds &bounds, int pixelsPerInch)
{
    int storedPixelsPerInch = pixelsPerInch;
    if (const TObjectProperty *p = FindProperty(properties, "PixelsPerInch")) {
        const std::optional<int> stored = IntegerValue(p->Value);
        if (stored && *stored > 0)
            storedPixelsPerInch = *stored;
    }
    const struct
    {
        QByteArrayView Name;
        int TWindowBounds::*Member;
    } boundProperties[] = {
            {"Left", &TWindowBounds::Left},
            {"Top", &TWindowBounds::Top},
            {"Width", &TWindowBounds::Width},
            {"Height", &TWindowBounds::Height},
    };
    // Each bound stands alone: one that is absent or of the wrong kind keeps its current value
    // while the others are still applied.
    for (const auto &bound : boundProperties) {
        const TObjectProperty *p = FindProperty(properties, bound.Name);
        const std::optional<int> stored = p ? IntegerValue(p->Value) : std::nullopt;
        if (!stored)
            continue;
        // With 96 stored and 144 wanted, a Left of 100 becomes 100 * 144 / 96 = 150. A target
        // density that is not positive cannot scale anything, so the stored number is then taken
        // as it is.
        const std::optional<int> scaled
                = pixelsPerInch > 0 ? MulDiv(*stored, pixelsPerInch, storedPixelsPerInch) : stored;
        if (scaled)
            bounds.*bound.Member = *scaled;
    }
}

// Compares the name only, so a child of another class still matches; the first match in text order
// is taken.
const TObjectNode *FindChild(const TObjectNode &node, const TComponentStep &step)
{
    const auto it = std::find_if(
            node.Children.begin(), node.Children.end(), [&](const TObjectNode &child) {
                return SameIdent(child.Name, step.Name);
            });
    return it == node.Children.end() ? nullptr : &*it;
}

// All or nothing: a missing step or a single element that is no string gives no list, and the
// caller keeps its own. An empty list is a valid result and does replace the caller's.
std::optional<QStringList> RecentFiles(const TObjectNode &root)
{
    const TObjectNode *node = &root;
    for (const TComponentStep &step : RecentFilesPath) {
        node = FindChild(*node, step);
        if (!node)
            return std::nullopt;
    }
    const TObjectProperty *p = FindProperty(node->Properties, RecentFilesProperty);
    if (!p || p->Value.Kind() != TObjectValueKind::List)
        return std::nullopt;
    QStringList files;
    for (const TObjectValue &value : p->Value.Values()) {
        if (value.Kind() != TObjectValueKind::String)
            return std::nullopt;
        files.append(value.Text());
    }
    return files;
}

// The parser's message is dropped here, since ApplyLayoutText reports only success or failure.
std::optional<TObjectNode> ParseLayout(const QByteArray &text)
{
    TResult<TObjectNode> root = ParseObjectText(text);
    if (!root)
        return std::nullopt;
    return root.TakeValue();
}

QString LineKey(qsizetype index)
{
    return QStringLiteral("Line") + QString::number(index);
}

} // namespace

std::optional<int> MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return std::nullopt;
    // The product of two 32-bit numbers fits in 64 bits, so only the quotient needs a range check.
    const qint64 product = qint64(value) * numerator;
    qint64 quotient = product / denominator;
    const qint64 remainder = product % denominator;
    // Integer division cuts toward zero, so a remainder of half the denominator or more moves the
    // quotient one step away from zero. 5 * 1 / 2 gives 2 remainder 1 and becomes 3; -5 * 1 / 2
    // gives -2 remainder -1 and becomes -3. The direction comes from the operands' signs because
    // the quotient itself may be 0.
    if (2 * qAbs(remainder) >= qAbs(qint64(denominator)))
        quotient += (product < 0) == (denominator < 0) ? 1 : -1;
    if (quotient < std::numeric_limits<int>::min() || quotient > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(quotient);
}

QByteArray RenderLayoutText(const TMainFormLayout &layout)
{
    TObjectTextWriter writer;
    writer.BeginObject("TMainForm", "MainForm");
    WriteBounds(writer, layout.Bounds, layout.PixelsPerInch);
    for (const TComponentStep &step : RecentFilesPath)
        writer.BeginObject(step.ClassName, step.Name);
    writer.WriteTextListProperty(RecentFilesProperty, layout.RecentFiles);
    // Closes one object for each step of the path; the form opened before them gets its own
    // EndObject below.
    for (std::size_t i = 0; i < std::size(RecentFilesPath); ++i)
        writer.EndObject();
    writer.EndObject();
    return writer.Text();
}

QByteArray RenderLayoutText(const TVideoFormLayout &layout)
{
    TObjectTextWriter writer;
    writer.BeginObject("TVideoForm", "VideoForm");
    const auto name = std::find_if(
            std::begin(BorderStyleNames),
            std::end(BorderStyleNames),
            [&](const TBorderStyleName &n) { return n.Style == layout.BorderStyle; });
    writer.WriteIdentProperty("BorderStyle", name->Ident);
    WriteBounds(writer, layout.Bounds, layout.PixelsPerInch);
    writer.EndObject();
    return writer.Text();
}

bool ApplyLayoutText(const QByteArray &text, TMainFormLayout &layout)
{
    const std::optional<TObjectNode> root = ParseLayout(text);
    if (!root)
        return false;
    ApplyBounds(root->Properties, layout.Bounds, layout.PixelsPerInch);
    // Reached only with a parsed text, so a failure above has not touched the layout. The bounds
    // stay applied even when no list is found.
    if (std::optional<QStringList> files = RecentFiles(*root))
        layout.RecentFiles = std::move(*files);
    return true;
}

bool ApplyLayoutText(const QByteArray &text, TVideoFormLayout &layout)
{
    const std::optional<TObjectNode> root = ParseLayout(text);
    if (!root)
        return false;
    ApplyBounds(root->Properties, layout.Bounds, layout.PixelsPerInch);
    if (const TObjectProperty *p = FindProperty(root->Properties, "BorderStyle")) {
        // An identifier that is not in the table matches no row and leaves the current style.
        for (const TBorderStyleName &name : BorderStyleNames) {
            if (p->Value.Kind() == TObjectValueKind::Ident
                && SameIdent(p->Value.Ident(), name.Ident))
                layout.BorderStyle = name.Style;
        }
    }
    return true;
}

void WriteLayoutLines(TIniFile &ini, QStringView section, const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    // A text that ends in a line feed splits into one empty piece too many: "a\r\nb\r\n" gives
    // "a\r", "b\r" and "". Without this step the last piece would become a key of its own.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    qsizetype index = 0;
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Reading removes just one enclosing pair of quotes, so a line that itself starts or ends
        // with an apostrophe comes back whole.
        ini.WriteString(section, LineKey(index++), u'\'' + Windows1251::Decode(line) + u'\'');
    }
    // ReadLayoutLines takes its line count from the number of keys, so leftovers would lengthen
    // the text. When 10 lines replace 12, Line10 and Line11 go and the loop stops at Line12; it
    // relies on the numbering having no gaps.
    while (ini.ValueExists(section, LineKey(index)))
        ini.DeleteKey(section, LineKey(index++));
}

std::optional<QByteArray> ReadLayoutLines(const TIniFile &ini, QStringView section)
{
    if (!ini.SectionExists(section))
        return std::nullopt;
    const qsizetype count = ini.ReadSectionKeys(section).size();
    QByteArray text;
    for (qsizetype i = 0; i < count; ++i) {
        // A number without a key reads as an empty line, which the parser skips as blank.
        text += Windows1251::Encode(ini.ReadString(section, LineKey(i), {}));
        text += "\r\n";
    }
    return text;
}

bool TLayoutStore::ReadSection(TMainFormLayout &layout)
{
    const std::optional<QByteArray> text = ReadText();
    return text && ApplyLayoutText(*text, layout);
}

bool TLayoutStore::ReadSection(TVideoFormLayout &layout)
{
    const std::optional<QByteArray> text = ReadText();
    return text && ApplyLayoutText(*text, layout);
}

TStatus TLayoutStore::WriteSection(const TMainFormLayout &layout)
{
    return WriteText(RenderLayoutText(layout));
}

TStatus TLayoutStore::WriteSection(const TVideoFormLayout &layout)
{
    return WriteText(RenderLayoutText(layout));
}

// FWritten is left alone because the section is so far only in memory.
void TLayoutStore::PutSection(TIniFile &ini, const TMainFormLayout &layout) const
{
    WriteLayoutLines(ini, FSection, RenderLayoutText(layout));
}

void TLayoutStore::PutSection(TIniFile &ini, const TVideoFormLayout &layout) const
{
    WriteLayoutLines(ini, FSection, RenderLayoutText(layout));
}

std::optional<QByteArray> TLayoutStore::ReadText()
{
    // Cleared before loading, so even a read that fails makes the next destroy event write the
    // section again.
    FWritten = false;
    const TResult<TIniFile> ini = TIniFile::Load(FFileName);
    // A missing file loads as an empty one and ends up with no section below; this branch is for
    // files that cannot be read.
    if (!ini)
        return std::nullopt;
    return ReadLayoutLines(ini.Value(), FSection);
}

TStatus TLayoutStore::WriteText(const QByteArray &text)
{
    TStatus status = UpdateIniFile(FFileName,
                                   [&](TIniFile &ini) { WriteLayoutLines(ini, FSection, text); });
    // A failed write does not set the flag, so if the write at close query fails, the one at
    // destroy still takes place.
    if (status)
        FWritten = true;
    return status;
}
