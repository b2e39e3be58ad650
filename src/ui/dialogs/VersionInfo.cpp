#include "ui/dialogs/VersionInfo.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <array>

namespace {

// A fixed version that is missing or unreadable counts as 0.0.0.0, as the numeric part of a
// version block is always present and zero unless the build set it.
std::array<int, 4> ParseFixedVersion(const QString &text)
{
    const QStringList parts = text.split(u',');
    std::array<int, 4> numbers{};
    if (parts.size() != int(numbers.size()))
        return {};
    for (size_t i = 0; i < numbers.size(); ++i) {
        bool ok = false;
        const int n = parts[qsizetype(i)].trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 0xFFFF)
            return {};
        numbers[i] = n;
    }
    return numbers;
}

} // namespace

TVersionInfo ParseVersionInfo(const QByteArray &data)
{
    if (data.isEmpty())
        return {};

    QHash<QString, QString> values;
    for (const QByteArray &rawLine : data.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Only the first '=' splits, so a value may contain more of them; a repeated name keeps
        // its last value.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }

    TVersionInfo info;
    info.ProductName = values.value(QStringLiteral("ProductName"));
    info.FileVersion = values.value(QStringLiteral("FileVersion"));
    info.LegalCopyright = values.value(QStringLiteral("LegalCopyright"));
    if (info.FileVersion.isEmpty()) {
        const auto v = ParseFixedVersion(values.value(QStringLiteral("FixedFileVersion")));
        info.FileVersion = QString::asprintf("%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
    }
    return info;
}

TVersionInfo ReadVersionInfo(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseVersionInfo(file.readAll());
}
