#pragma once

#include "keyboard/KeyboardLayout.h"

#include <array>
#include <memory>

class QWidget;

namespace notara::drill {
struct DrillState;
}

namespace notara::keyboard {

class PictureButton;
class PianoKey;

// The 61 key controls, the two hidden templates that hold each key colour's
// rest and pressed pictures, and the key-name strip under the keys.
class OnScreenKeyboard {
public:
    OnScreenKeyboard();
    ~OnScreenKeyboard();

    // Loads W, B, WD, BD and NICK of the size class and takes the key sizes
    // from the pictures; throws when a skin is missing.
    static void loadSkins(drill::DrillState& state);
    void createTemplates(const drill::DrillState& state);
    void createStrip(QWidget* parent, const drill::DrillState& state);
    // Creates the keys of notes 36 to 96, black keys in front of white ones.
    void createKeys(QWidget* parent, const drill::DrillState& state);

    // The key of a note, or null outside 36 to 96 or before the keys exist.
    PianoKey* key(int note) const;
    PictureButton* whiteKeyTemplate() const { return m_whiteTemplate.get(); }
    PictureButton* blackKeyTemplate() const { return m_blackTemplate.get(); }
    // The template of the key colour of a note.
    PictureButton* templateFor(int note) const;
    PictureButton* keyNameStrip() const { return m_strip; }
    static KeySizes sizesOf(const drill::DrillState& state);

private:
    std::array<PianoKey*, 97> m_keys{};
    std::unique_ptr<PictureButton> m_whiteTemplate;
    std::unique_ptr<PictureButton> m_blackTemplate;
    PictureButton* m_strip = nullptr;
};

} // namespace notara::keyboard
