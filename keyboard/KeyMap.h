#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace notara::keyboard {

// The computer keyboard's map: one slot per virtual-key code, each empty or
// holding the text that names an on-screen key's index (0 for note 36).
class KeyMap {
public:
    static constexpr int BaseSlots = 223;
    static constexpr int MaxFileLines = 222;

    // The 223 slots with the 37 default entries: the bottom letter row plays
    // notes 36 to 52, the top row 48 to 67, with the rows above as black keys.
    KeyMap();

    // Reads the section "Map" of a map file; a missing file keeps the defaults.
    void load(const QString& path);
    // The same over a file's contents already read.
    void loadContents(const QByteArray& contents);

    int slotCount() const { return static_cast<int>(m_slots.size()); }
    std::optional<QByteArray> slot(int code) const;

    // The key index a key code plays, or nothing: an empty slot, a code beyond
    // the slots, and a slot whose text is not a key index 0 to 60 play no key.
    std::optional<int> keyIndexFor(int code) const;

private:
    std::vector<std::optional<QByteArray>> m_slots;
};

} // namespace notara::keyboard
