#include "playlist/PlayListFormat.h"

#include "base/ObjectText.h"
#include "base/RegularFile.h"
#include "playlist/PlayListLoad.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace {

constexpr QByteArrayView PlayListClass = "TPlayList";
constexpr QByteArrayView ItemClass = "TAVIItem";

// The published properties of an item, in the order a playlist file lists them. Each is
// written and read through its member of TClip.

void WriteValue(TObjectTextWriter &writer, QByteArrayView name, bool value)
{
    writer.WriteBooleanProperty(name, value);
}

void WriteValue(TObjectTextWriter &writer, QByteArrayView name, const QString &value)
{
    writer.WriteTextProperty(name, value);
}

void WriteValue(TObjectTextWriter &writer, QByteArrayView name, qint32 value)
{
    writer.WriteIntegerProperty(name, value);
}

void WriteValue(TObjectTextWriter &writer, QByteArrayView name, double value)
{
    writer.WriteDateTimeProperty(name, value);
}

// Reading: the syntax tree is matched to the playlist property by property, in file order,
// so the first fault in the file is the one reported.

QString InvalidValue()
{
    return QStringLiteral("Invalid property value");
}

QString ReadingError(const QString &object, QByteArrayView path, const QString &message)
{
    return QStringLiteral("Error reading %1.%2: %3")
            .arg(object, QString::fromLatin1(path.data(), path.size()), message);
}

std::optional<bool> AsBoolean(const TObjectValue &value)
{
    // Only True and False are booleans: a typo must not switch a file on.
    if (SameIdent(value.Ident(), "True"))
        return true;
    if (SameIdent(value.Ident(), "False"))
        return false;
    return std::nullopt;
}

std::optional<QString> AsText(const TObjectValue &value)
{
    if (value.Kind() != TObjectValueKind::String)
        return std::nullopt;
    return value.Text();
}

std::optional<qint32> AsInteger(const TObjectValue &value)
{
    if (value.Kind() != TObjectValueKind::Integer
        || value.Integer() < std::numeric_limits<qint32>::min()
        || value.Integer() > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value.Integer());
}

// A suffix letter makes a single, currency or date value, none of which a date-time property
// takes.
std::optional<double> AsDateTime(const TObjectValue &value)
{
    if (value.Kind() == TObjectValueKind::Integer)
        return double(value.Integer());
    if (value.Kind() == TObjectValueKind::Float && value.FloatSuffix() == 0)
        return value.Float();
    return std::nullopt;
}

// Each property reader returns the message of a fault, empty when the value was taken.
template<class T>
struct TPropertyReader
{
    QByteArrayView Name;
    QString (*Read)(T &target, const TObjectValue &value);
};

template<class T, auto Convert, auto Member>
QString Store(T &target, const TObjectValue &value)
{
    const auto converted = Convert(value);
    if (!converted)
        return InvalidValue();
    target.*Member = *converted;
    return {};
}

template<class T, auto Convert>
QString Check(T &, const TObjectValue &value)
{
    return Convert(value) ? QString() : InvalidValue();
}

struct TClipProperty
{
    QByteArrayView Name;
    QString (*Read)(TClip &target, const TObjectValue &value);
    void (*Write)(TObjectTextWriter &writer, QByteArrayView name, const TClip &clip);
};

template<auto Member>
void WriteMember(TObjectTextWriter &writer, QByteArrayView name, const TClip &clip)
{
    WriteValue(writer, name, clip.*Member);
}

template<auto Convert, auto Member>
constexpr TClipProperty Property(QByteArrayView name)
{
    return {name, Store<TClip, Convert, Member>, WriteMember<Member>};
}

constexpr TClipProperty ClipProperties[] = {
        Property<AsBoolean, &TClip::Active>("Active"),
        Property<AsText, &TClip::Caption>("Caption"),
        Property<AsText, &TClip::FileName>("FileName"),
        Property<AsBoolean, &TClip::Schedule>("Schedule"),
        Property<AsDateTime, &TClip::FirstRun>("FirstRun"),
        Property<AsInteger, &TClip::RepCount>("RepCount"),
        Property<AsInteger, &TClip::Interval>("Interval"),
        Property<AsDateTime, &TClip::Duration>("Duration"),
};

void WriteItem(TObjectTextWriter &writer, const TClip &clip)
{
    writer.BeginItem();
    for (const TClipProperty &property : ClipProperties)
        property.Write(writer, property.Name, clip);
    writer.EndItem();
}

QString ReadAVIList(TPlayList &playList, const TObjectValue &value);

constexpr TPropertyReader<TPlayList> PlayListProperties[] = {
        {"AVIList", ReadAVIList},
        {"FileName", Store<TPlayList, AsText, &TPlayList::FileName>},
        // A name, a tag and a position that files may carry: accepted; only the name is kept.
        {"Name", Store<TPlayList, AsText, &TPlayList::Name>},
        {"Tag", Check<TPlayList, AsInteger>},
        {"Left", Check<TPlayList, AsInteger>},
        {"Top", Check<TPlayList, AsInteger>},
};

QString ObjectName(const TClip &)
{
    return QString::fromLatin1(ItemClass.data(), ItemClass.size());
}

QString ObjectName(const TPlayList &playList)
{
    return playList.Name.isEmpty() ? QString::fromLatin1(PlayListClass.data(), PlayListClass.size())
                                   : playList.Name;
}

template<class T, class TReaders>
QString ReadProperties(T &target, const TObjectProperties &properties, const TReaders &readers)
{
    for (const TObjectProperty &property : properties) {
        const auto reader
                = std::find_if(std::begin(readers), std::end(readers), [&](const auto &r) {
                      return SameIdent(r.Name, property.Name);
                  });
        const QString error = reader == std::end(readers)
                                      ? QStringLiteral("Property %1 does not exist")
                                                .arg(QString::fromLatin1(property.Name))
                                      : reader->Read(target, property.Value);
        if (!error.isEmpty())
            return ReadingError(ObjectName(target), property.Name, error);
    }
    return {};
}

QString ReadAVIList(TPlayList &playList, const TObjectValue &value)
{
    if (value.Kind() != TObjectValueKind::Collection)
        return InvalidValue();
    // An empty collection leaves the items read so far and a non-empty one replaces them, so
    // that a file with the list given twice reads as earlier versions read it.
    if (value.Items().empty())
        return {};
    std::vector<TClip> clips(value.Items().size());
    for (size_t i = 0; i < clips.size(); ++i) {
        const QString error = ReadProperties(clips[i], value.Items()[i].Properties, ClipProperties);
        if (!error.isEmpty())
            return error;
    }
    playList.Clips = std::move(clips);
    return {};
}

} // namespace

namespace {
void WritePlayList(TObjectTextWriter &writer, const TPlayList &playList)
{
    writer.BeginObject(PlayListClass);
    writer.BeginCollectionProperty("AVIList");
    for (const TClip &clip : playList.Clips)
        WriteItem(writer, clip);
    writer.EndCollection();
    writer.WriteTextProperty("FileName", playList.FileName);
    writer.EndObject();
}
} // namespace

QByteArray WritePlayListText(const TPlayList &playList)
{
    TObjectTextWriter writer;
    writer.Reserve(64 + qsizetype(playList.Clips.size()) * 400);
    WritePlayList(writer, playList);
    return writer.Text();
}

bool WritePlayListText(const TPlayList &playList, QIODevice &device)
{
    TObjectTextWriter writer;
    writer.SetSink([&device](QByteArrayView piece) {
        return device.write(piece.data(), piece.size()) == piece.size();
    });
    WritePlayList(writer, playList);
    return writer.Flush();
}

TResult<std::unique_ptr<TPlayList>> ReadPlayListText(const QByteArray &text)
{
    using TReadResult = TResult<std::unique_ptr<TPlayList>>;
    // The whole text is parsed before any property is looked at: a file with a syntax fault
    // is refused for that fault, whatever its properties hold.
    auto tree = ParseObjectText(text);
    if (!tree)
        return TReadResult::Fail(tree.Error());
    const TObjectNode &root = tree.Value();
    if (!SameIdent(root.ClassName, PlayListClass))
        return TReadResult::Fail(
                QStringLiteral("Class %1 not found").arg(QString::fromLatin1(root.ClassName)));

    auto playList = std::make_unique<TPlayList>();
    playList->Name = QString::fromLatin1(root.Name);
    const QString error = ReadProperties(*playList, root.Properties, PlayListProperties);
    if (!error.isEmpty())
        return TReadResult::Fail(error);
    // Nested objects (root.Children) never occur in our files; they have passed the syntax
    // check and are otherwise ignored rather than failing an otherwise good playlist.
    return TReadResult::Ok(std::move(playList));
}

TPlayListSaveResult SavePlayListFile(const QString &fileName, const TPlayList &playList)
{
    if (FileKindOf(fileName) == TFileKind::Other)
        return {TPlayListSaveError::NotRegular, PlayListLoadText::NotRegular(fileName)};
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        const QString path = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
        return {TPlayListSaveError::CannotCreate,
                QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString())};
    }
    if (!WritePlayListText(playList, file) || !file.commit())
        return {TPlayListSaveError::WriteFailed, file.errorString()};
    return {};
}

TPlayListLoadResult LoadPlayListFile(const QString &fileName)
{
    TPlayListLoadResult result;
    const TFileReadResult file = ReadRegularFile(fileName, MaxPlayListBytes);
    switch (file.Error) {
    case TFileReadError::None:
        break;
    case TFileReadError::Missing:
        result.Error = TPlayListLoadError::NotFound;
        return result;
    case TFileReadError::Folder:
    case TFileReadError::NotRegular:
        result.Error = TPlayListLoadError::NotRegular;
        return result;
    case TFileReadError::TooLarge:
        result.Error = TPlayListLoadError::TooLarge;
        return result;
    case TFileReadError::Failed:
        result.Error = TPlayListLoadError::CannotOpen;
        result.Message = file.Reason;
        return result;
    }
    auto read = ReadPlayListText(file.Bytes);
    if (!read) {
        result.Error = TPlayListLoadError::Format;
        result.Message = read.Error();
        return result;
    }
    result.PlayList = read.TakeValue();
    return result;
}
