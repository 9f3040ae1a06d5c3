// Profile files are edited by hand, so their reader and writer see anything.
// Input: section NUL key NUL value NUL file-contents (missing parts are empty).

#include "core/ProfileFile.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using notara::profile::parseInteger;
using notara::profile::sectionEntries;
using notara::profile::valueIn;
using notara::profile::withValue;

[[noreturn]] void fail(const char* what, const QByteArray& detail = {})
{
    (void)std::fprintf(stderr, "fuzz_profile: %s\n%s\n", what, detail.toHex(' ').constData());
    std::abort();
}

// Written apart from the product's reader on purpose: the two must agree.
std::optional<int> referenceInteger(const QByteArray& text)
{
    const char* p = text.constData();
    const char* const end = p + text.size();
    while (p != end && *p == ' ')
        ++p;
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    bool hex = false;
    if (p != end && *p == '$') {
        hex = true;
        ++p;
    } else if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        hex = true;
        p += 2;
    }
    if (p == end)
        return std::nullopt;
    // Accumulate while small enough to tell; remember that it ever got too big.
    std::uint64_t value = 0;
    bool tooBig = false;
    for (; p != end; ++p) {
        int digit = -1;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (hex && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (hex && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (value > (std::uint64_t(1) << 40))
            tooBig = true, value = std::uint64_t(1) << 40;
    }
    if (tooBig)
        return std::nullopt;
    if (hex) {
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
        const std::uint32_t bits = negative ? std::uint32_t(0) - std::uint32_t(value) : std::uint32_t(value);
        return static_cast<std::int32_t>(bits);
    }
    const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(signedValue);
}

void checkInteger(const QByteArray& text)
{
    const std::optional<int> got = parseInteger(text);
    const std::optional<int> want = referenceInteger(text);
    if (got != want)
        fail("parseInteger disagrees with the reference", text);
}

// Lines as raw bytes between '\n's; a final line break ends a line, it does
// not start an empty one.
QList<QByteArray> rawLines(const QByteArray& contents)
{
    QList<QByteArray> lines = contents.split('\n');
    if (contents.endsWith('\n') || contents.isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray withoutCr(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool isPlainName(const QByteArray& name)
{
    if (name.isEmpty() || name.trimmed() != name || name.startsWith(';'))
        return false;
    for (const char c : name) {
        if (c == '[' || c == ']' || c == '=' || c == '\n' || c == '\r')
            return false;
    }
    return true;
}

bool isPlainValue(const QByteArray& value)
{
    if (value.trimmed() != value || value.contains('\n') || value.contains('\r'))
        return false;
    return !(value.startsWith('"') || value.startsWith('\'') || value.endsWith('"') || value.endsWith('\''));
}

// Every line of the old contents is still there, in order and byte for byte,
// except the one key line that was replaced; anything new is the key line, or
// the key line after a new section header at the end.
void checkLinesKept(const QByteArray& before, const QByteArray& after, const QByteArray& section,
                    const QByteArray& keyLine)
{
    const QList<QByteArray> oldLines = rawLines(before);
    const QList<QByteArray> newLines = rawLines(after);
    const qsizetype n = oldLines.size();
    // An unterminated last line gets the file's line break, which may be CRLF.
    const bool openEnd = !before.isEmpty() && !before.endsWith('\n');
    const auto kept = [&](qsizetype oldIndex, const QByteArray& line) {
        return line == oldLines[oldIndex] || (openEnd && oldIndex == n - 1 && line == oldLines[oldIndex] + '\r');
    };
    const auto keptFrom = [&](qsizetype oldIndex, qsizetype newIndex) {
        if (n - oldIndex != newLines.size() - newIndex)
            return false;
        for (; oldIndex < n; ++oldIndex, ++newIndex) {
            if (!kept(oldIndex, newLines[newIndex]))
                return false;
        }
        return true;
    };
    qsizetype same = 0;
    while (same < n && same < newLines.size() && kept(same, newLines[same]))
        ++same;

    if (newLines.size() == n) {
        // Replaced in place; a line's own CR stays.
        if (same == n)
            return; // the line already read key=value
        if (withoutCr(newLines[same]) != keyLine || !keptFrom(same + 1, same + 1))
            fail("a line other than the key's changed", after);
        return;
    }
    if (newLines.size() == n + 1) {
        if (withoutCr(newLines[same]) != keyLine || !keptFrom(same, same + 1))
            fail("the inserted key line is not the only new line", after);
        return;
    }
    if (newLines.size() == n + 2) {
        if (same != n || withoutCr(newLines[n]) != '[' + section + ']' || withoutCr(newLines[n + 1]) != keyLine)
            fail("the appended section is not header plus key line after the old lines", after);
        return;
    }
    fail("line count changed by more than a new section", after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray parts[3];
    qsizetype at = 0;
    for (QByteArray& part : parts) {
        const qsizetype nul = input.indexOf('\0', at);
        if (nul < 0) {
            part = input.mid(at);
            at = input.size();
            break;
        }
        part = input.mid(at, nul - at);
        at = nul + 1;
    }
    const QByteArray& section = parts[0];
    const QByteArray& key = parts[1];
    const QByteArray& value = parts[2];
    const QByteArray contents = input.mid(at);

    checkInteger(section);
    checkInteger(key);
    checkInteger(value);
    checkInteger(contents.left(64));
    for (const auto& entry : sectionEntries(contents, section))
        checkInteger(entry.name);

    (void)valueIn(contents, section, key);
    const QByteArray written = withValue(contents, section, key, value);

    if (!isPlainName(section) || !isPlainName(key) || !isPlainValue(value))
        return 0;
    const std::optional<QByteArray> readBack = valueIn(written, section, key);
    if (!readBack || *readBack != value)
        fail("the value written does not read back", written);
    checkLinesKept(contents, written, section, key + '=' + value);

    // Settings write several keys of one section in a row: the first survives.
    const QByteArray otherKey = key + "_2";
    const QByteArray both = withValue(written, section, otherKey, value);
    if (valueIn(both, section, key) != value || valueIn(both, section, otherKey) != value)
        fail("a second key written over the first lost a value", both);
    checkLinesKept(written, both, section, otherKey + '=' + value);
    return 0;
}
