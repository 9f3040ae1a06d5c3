#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Profile (INI) files as the program's settings and key map use them:
// sections in brackets, name=value lines, names compared without regard to
// letter case. A write replaces only its key's line and keeps every other
// byte of the file, and replaces the file atomically.
namespace notara::profile {

// The value of a key in a section, spaces and enclosing quotes removed;
// nothing when the file, the section or the key is missing.
std::optional<QByteArray> readString(const QString& path, const QByteArray& section, const QByteArray& key);

// The same over a file's contents already read.
std::optional<QByteArray> valueIn(const QByteArray& contents, const QByteArray& section, const QByteArray& key);

// The name=value lines of a section, in file order.
struct Entry {
    QByteArray name;
    QByteArray value;
};
std::vector<Entry> sectionEntries(const QByteArray& contents, const QByteArray& section);

// The contents with the key set: its line replaced in place, or added at the
// end of its section, or a new section appended.
QByteArray withValue(const QByteArray& contents, const QByteArray& section, const QByteArray& key,
                     const QByteArray& value);

// Writes the key into the file, creating file, section or key as needed.
// Returns false when the file cannot be written; the old file is then intact.
bool writeString(const QString& path, const QByteArray& section, const QByteArray& key, const QByteArray& value);
// Several keys of one section in one replacement of the file, in order.
bool writeStrings(const QString& path, const QByteArray& section,
                  const std::vector<std::pair<QByteArray, QByteArray>>& values);

// A signed 32-bit integer: leading spaces, an optional sign, then decimal
// digits, or hexadecimal digits after "0x", "0X" or "$". Anything else,
// trailing characters included, gives nothing.
std::optional<int> parseInteger(const QByteArray& text);

} // namespace notara::profile
