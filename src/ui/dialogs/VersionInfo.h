#pragma once

#include <QByteArray>
#include <QString>

// The three texts the executable carries about itself.
struct TVersionInfo
{
    QString ProductName;
    QString FileVersion;
    QString LegalCopyright;

    friend bool operator==(const TVersionInfo &, const TVersionInfo &) = default;
};

// Where the build embeds the executable's version data.
inline constexpr char OwnVersionInfoPath[] = ":/version/VersionInfo.txt";

// Turns the embedded version data into its texts. The data are UTF-8 lines "Key=Value"; the
// keys are "ProductName", "FileVersion", "LegalCopyright" and "FixedFileVersion", the last
// being four numbers from 0 to 65535 separated by commas. An absent key gives an empty text,
// except that an empty file version is spelt out from the fixed one. Empty data mean that the
// executable has no version data at all: every text is empty.
TVersionInfo ParseVersionInfo(const QByteArray &data);

// Reads and parses the version data at `path`; data that cannot be read give empty texts.
TVersionInfo ReadVersionInfo(const QString &path = QString::fromLatin1(OwnVersionInfoPath));
