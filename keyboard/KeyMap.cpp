/*
 * Turns a virtual-key code into the index of a piano key by way of a table of texts. The
 * constructor fills the table with defaults, a map file's entries then overwrite single slots, and
 * keyIndexFor parses the slot's text afresh on each lookup. Unusable text is therefore not
 * rejected while loading; it shows up later as a code that plays nothing.
 */
#include "keyboard/KeyMap.h"

#include "core/ProfileFile.h"
#include "core/Pitch.h"

#include <QFile>

namespace notara::keyboard {

namespace {

struct DefaultEntry {
    int code;
    int keyIndex;
};

constexpr DefaultEntry Defaults[] = {
    {90, 0},   {83, 1},   {88, 2},   {68, 3},   {67, 4},   {86, 5},   {71, 6},   {66, 7},
    {72, 8},   {78, 9},   {74, 10},  {77, 11},  {188, 12}, {76, 13},  {190, 14}, {186, 15},
    {191, 16}, {81, 12},  {50, 13},  {87, 14},  {51, 15},  {69, 16},  {82, 17},  {53, 18},
    {84, 19},  {54, 20},  {89, 21},  {55, 22},  {85, 23},  {73, 24},  {57, 25},  {79, 26},
    {48, 27},  {80, 28},  {219, 29}, {187, 30}, {221, 31},
};
static_assert(std::size(Defaults) == 37);

} // namespace

KeyMap::KeyMap()
    : m_slots(BaseSlots)
{
    // Stored as decimal text, the form a file's value has, so one parser serves both: {81, 12}
    // puts "12" in slot 81, which keyIndexFor reads back as index 12, note 48.
    for (const DefaultEntry& entry : Defaults)
        m_slots[entry.code] = QByteArray::number(entry.keyIndex);
}

void KeyMap::load(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    loadContents(file.readAll());
}

void KeyMap::loadContents(const QByteArray& contents)
{
    const std::vector<profile::Entry> entries = profile::sectionEntries(contents, "Map");
    m_slots.resize(m_slots.size() + BaseSlots);
    int lines = 0;
    for (const profile::Entry& entry : entries) {
        // Entries that map nothing count towards the limit too.
        if (++lines > MaxFileLines)
            break;
        const std::optional<int> code = profile::parseInteger(entry.name);
        // A name outside the slots would write past the table; it maps nothing.
        if (!code || *code == -1 || *code < 0 || *code >= slotCount())
            continue;
        // A name given twice reads the value of its first line.
        QByteArray value = entry.value;
        for (const profile::Entry& earlier : entries) {
            if (earlier.name.compare(entry.name, Qt::CaseInsensitive) == 0) {
                value = earlier.value;
                break;
            }
        }
        // Replaces a default outright, even with text that is no number, which silences that code.
        // Codes the file does not name keep their defaults.
        m_slots[*code] = value;
    }
}

std::optional<QByteArray> KeyMap::slot(int code) const
{
    if (code < 0 || code >= slotCount())
        return std::nullopt;
    return m_slots[code];
}

std::optional<int> KeyMap::keyIndexFor(int code) const
{
    const std::optional<QByteArray> text = slot(code);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int index = text->toInt(&ok, 10);
    // A failed toInt returns 0, which is itself a valid index, so ok has to be tested besides the
    // range.
    if (!ok || index < 0 || index >= KeyCount)
        return std::nullopt;
    return index;
}

} // namespace notara::keyboard
