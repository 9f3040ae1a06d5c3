/*
 * Reads and edits INI text as bytes. The contents are split into line offsets, the first section
 * of the wanted name is found among them, and its lines are parsed into entries. A read takes the
 * first entry whose name matches; a write splices one key line into a copy by those offsets, which
 * leaves the other bytes as they were. The file functions wrap this: they load the whole file, and
 * writeStrings() puts the edited contents in its place.
 */
#include "core/ProfileFile.h"

#include <QFile>
#include <QSaveFile>

#include <limits>

namespace notara::profile {

namespace {

QByteArray trimmed(QByteArray text)
{
    return text.trimmed();
}

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray unquoted(QByteArray value)
{
    value = trimmed(value);
    // The size check keeps a lone quote from counting as both ends. One pair is removed, and
    // spaces inside it stay.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// One line of the file without its line break, and where it starts.
struct Line {
    qsizetype start;
    qsizetype length;     // without the line break
    qsizetype fullLength; // with it
};

// Lines are offsets into the contents, so they hold only until the contents change. A final line
// break starts no further empty line.
std::vector<Line> splitLines(const QByteArray& contents)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < contents.size()) {
        qsizetype end = contents.indexOf('\n', start);
        const qsizetype next = end < 0 ? contents.size() : end + 1;
        if (end < 0)
            end = contents.size();
        qsizetype length = end - start;
        // A CR before the break belongs to the break: "a\r\n" has length 1 and full length 3.
        if (length > 0 && contents[start + length - 1] == '\r')
            --length;
        lines.push_back({start, length, next - start});
        start = next;
    }
    return lines;
}

std::optional<QByteArray> sectionNameOf(const QByteArray& line)
{
    const QByteArray text = trimmed(line);
    if (!text.startsWith('['))
        return std::nullopt;
    const qsizetype close = text.indexOf(']');
    // Text after the bracket is ignored, and without a closing bracket the rest of the line is the
    // name.
    return trimmed(close < 0 ? text.mid(1) : text.mid(1, close - 1));
}

std::optional<Entry> entryOf(const QByteArray& line)
{
    const QByteArray text = trimmed(line);
    if (text.isEmpty() || text.startsWith(';'))
        return std::nullopt;
    // The first equals sign splits the line, so a=b=c has the name a and the value b=c.
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return Entry{trimmed(text.left(equals)), unquoted(text.mid(equals + 1))};
}

QByteArray lineText(const QByteArray& contents, const Line& line)
{
    return contents.mid(line.start, line.length);
}

// The lines of the first section with that name: [first, last) after its header.
struct SectionSpan {
    // cppcheck-suppress unusedStructMember ; read through the optional findSection returns
    std::size_t header;
    // cppcheck-suppress unusedStructMember ; read through the optional findSection returns
    std::size_t end;
};

// A later section of the same name is not looked at, by reads or by writes.
std::optional<SectionSpan> findSection(const QByteArray& contents, const std::vector<Line>& lines,
                                       const QByteArray& section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionNameOf(lineText(contents, lines[i]));
        if (!name || !sameName(*name, section))
            continue;
        std::size_t end = i + 1;
        // The section runs to the next header of whatever name, or to the end of the file; end is
        // one past its last line.
        while (end < lines.size() && !sectionNameOf(lineText(contents, lines[end])))
            ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

} // namespace

std::vector<Entry> sectionEntries(const QByteArray& contents, const QByteArray& section)
{
    std::vector<Entry> entries;
    const std::vector<Line> lines = splitLines(contents);
    const auto span = findSection(contents, lines, section);
    if (!span)
        return entries;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        if (auto entry = entryOf(lineText(contents, lines[i])))
            entries.push_back(*entry);
    }
    return entries;
}

std::optional<QByteArray> valueIn(const QByteArray& contents, const QByteArray& section, const QByteArray& key)
{
    // Of duplicate keys the first wins, the same one that withValue() replaces.
    for (const Entry& entry : sectionEntries(contents, section)) {
        if (sameName(entry.name, key))
            return entry.value;
    }
    return std::nullopt;
}

std::optional<QByteArray> readString(const QString& path, const QByteArray& section, const QByteArray& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return valueIn(file.readAll(), section, key);
}

QByteArray withValue(const QByteArray& contents, const QByteArray& section, const QByteArray& key,
                     const QByteArray& value)
{
    const std::vector<Line> lines = splitLines(contents);
    // The first line decides for the file: a CR LF makes the full length two more than the length,
    // a plain LF one more. Empty contents get LF.
    const bool crlf = !lines.empty() && lines.front().fullLength > lines.front().length + 1;
    const QByteArray newline = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    // The value is written as given; outer spaces survive a later read only when the caller has
    // put quotes around them.
    const QByteArray keyLine = key + '=' + value;

    const auto span = findSection(contents, lines, section);
    if (!span) {
        QByteArray result = contents;
        // Without this break the new header would join the last line and not be seen as a section.
        if (!result.isEmpty() && !result.endsWith('\n'))
            result += newline;
        return result + '[' + section + ']' + newline + keyLine + newline;
    }
    // Tracks the last line that is not blank, so a new key goes above the blank lines that
    // separate the next section. In an empty section it follows the header.
    std::size_t insertAfter = span->header;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        const QByteArray text = lineText(contents, lines[i]);
        const auto entry = entryOf(text);
        if (entry && sameName(entry->name, key)) {
            QByteArray result = contents;
            // The length leaves out the line break, so the old break stays. Returning here leaves
            // later duplicates alone.
            return result.replace(lines[i].start, lines[i].length, keyLine);
        }
        if (!trimmed(text).isEmpty())
            insertAfter = i;
    }
    const Line& after = lines[insertAfter];
    QByteArray result = contents;
    // With "[s]", "a=1" and a blank line, each ended by LF, a new key goes in at 4 + 4 = 8, before
    // the blank line.
    qsizetype at = after.start + after.fullLength;
    QByteArray insert = keyLine + newline;
    // The file ends without a line break; a bare CR there is none either.
    if (contents[at - 1] != '\n')
        insert.prepend(newline);
    return result.insert(at, insert);
}

bool writeStrings(const QString& path, const QByteArray& section,
                  const std::vector<std::pair<QByteArray, QByteArray>>& values)
{
    QByteArray contents;
    QFile existing(path);
    if (existing.exists()) {
        // A missing file starts out empty, but one that exists and cannot be read stops the write,
        // or its other settings would be lost.
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        contents = existing.readAll();
        existing.close();
    }
    // Each pass splits the contents anew, since the last one moved the offsets. A key given twice
    // ends with its later value.
    for (const auto& [key, value] : values)
        contents = withValue(contents, section, key, value);
    // A temporary file renamed over the old one: a failure or a kill never
    // leaves half a file. The flush must succeed before the rename, or a full
    // disk would put an empty file in the old one's place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(contents) != contents.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeString(const QString& path, const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    return writeStrings(path, section, {{key, value}});
}

std::optional<int> parseInteger(const QByteArray& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    // The sign comes before the base prefix, so -$10 is -16.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it is not a number.
    if (i == text.size())
        return std::nullopt;
    // Hexadecimal covers the 32 bits and wraps, so $FFFFFFFF is -1.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull
                                           : std::uint64_t(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    // Checked against the limit after each digit, so 64 bits cannot overflow: the largest step is
    // 16 times 0xFFFFFFFF plus 15.
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    // Negating in unsigned arithmetic covers the lowest int too: 2147483648 becomes the bits
    // 0x80000000, which read as -2147483648.
    const auto bits = static_cast<std::uint32_t>(negative ? (~magnitude + 1) : magnitude);
    return static_cast<int>(bits);
}

} // namespace notara::profile
