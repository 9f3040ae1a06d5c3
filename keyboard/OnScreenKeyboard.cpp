/*
 * Builds the keyboard as separate child widgets, one for each note, with the key-name strip below
 * them. loadSkins comes first: it puts the pictures, and the sizes measured from them, into the
 * shared DrillState, which the create methods then only read. createTemplates makes one button per
 * colour for templateFor to hand out, and createKeys fills the table that key looks up by note.
 */
#include "keyboard/OnScreenKeyboard.h"

#include "core/Resources.h"
#include "drill/DrillState.h"
#include "drill/Pitch.h"
#include "keyboard/PianoKey.h"

namespace notara::keyboard {

OnScreenKeyboard::OnScreenKeyboard() = default;
OnScreenKeyboard::~OnScreenKeyboard() = default;

void OnScreenKeyboard::loadSkins(drill::DrillState& state)
{
    const QString sizeClass = QString::number(state.sizeClass);
    auto load = [&](const char* prefix) {
        return loadImageResource(QStringLiteral("PNGFILE"), QLatin1String(prefix) + sizeClass);
    };
    state.whiteKeyPicture = load("W");
    state.blackKeyPicture = load("B");
    state.whiteKeyDownPicture = load("WD");
    state.blackKeyDownPicture = load("BD");
    state.keyNamePicture = load("NICK");
    state.keyTop = KeyTopPosition;
    // The key sizes come from the rest pictures, so the layout follows the artwork of the size
    // class. They must be set before createStrip and createKeys, which place their widgets by
    // them.
    state.whiteKeyWidth = state.whiteKeyPicture.width();
    state.blackKeyWidth = state.blackKeyPicture.width();
    state.whiteKeyHeight = state.whiteKeyPicture.height();
    state.blackKeyHeight = state.blackKeyPicture.height();
}

KeySizes OnScreenKeyboard::sizesOf(const drill::DrillState& state)
{
    return {state.whiteKeyWidth, state.whiteKeyHeight, state.blackKeyWidth, state.blackKeyHeight};
}

void OnScreenKeyboard::createTemplates(const drill::DrillState& state)
{
    // The button has no parent, so it never appears within the window and the template member owns
    // it. Its pointer-over picture is the rest picture, so hovering does not change its look.
    auto make = [](const QImage& rest, const QImage& down) {
        auto button = std::make_unique<PictureButton>();
        button->resize(rest.size());
        button->setImageNormal(rest);
        button->setImageDown(down);
        button->setImageOver(rest);
        return button;
    };
    m_whiteTemplate = make(state.whiteKeyPicture, state.whiteKeyDownPicture);
    m_blackTemplate = make(state.blackKeyPicture, state.blackKeyDownPicture);
}

void OnScreenKeyboard::createStrip(QWidget* parent, const drill::DrillState& state)
{
    m_strip = new PictureButton(parent);
    m_strip->setObjectName(QStringLiteral("keyNameStrip"));
    m_strip->setImageNormal(state.keyNamePicture);
    m_strip->setImageDown(state.keyNamePicture);
    m_strip->setImageOver(state.keyNamePicture);
    // The strip starts right where the white keys end: with keyTop at 330 and white keys 100 high,
    // its top would be at 430.
    m_strip->setGeometry(0, state.keyTop + state.whiteKeyHeight, state.keyNamePicture.width(),
                         state.keyNamePicture.height());
    m_strip->setButtonStyle(ButtonStyle::Flat);
    // A child added to a window that is already visible stays hidden until it is shown.
    m_strip->show();
}

void OnScreenKeyboard::createKeys(QWidget* parent, const drill::DrillState& state)
{
    const KeySizes sizes = sizesOf(state);
    for (int note = drill::LowestNote; note <= drill::HighestNote; ++note) {
        // cppcheck-suppress shadowFunction ; the key being made; the lookup key(note) is not used here
        auto* key = new PianoKey(parent);
        // Indexed by the note itself, not by its distance from the lowest note.
        m_keys[note] = key;
        key->setObjectName(QStringLiteral("key%1").arg(note));
        key->setVisible(true);
        key->setTag(note);
        key->setGeometry(keyRect(note, sizes, state.keyTop));
        if (drill::keyColourOf(note) == drill::KeyColour::White) {
            // Black keys overlap their white neighbours, so stacking decides which one is seen and
            // gets the mouse. Sending each white key to the back and each black key to the front
            // gives the right order in one pass, whatever the order of the notes.
            key->lower();
            key->setImageNormal(state.whiteKeyPicture);
            key->setImageOver(state.whiteKeyPicture);
            key->setImageDown(state.whiteKeyDownPicture);
        } else {
            key->raise();
            key->setImageNormal(state.blackKeyPicture);
            key->setImageOver(state.blackKeyPicture);
            key->setImageDown(state.blackKeyDownPicture);
        }
    }
}

PictureButton* OnScreenKeyboard::templateFor(int note) const
{
    return drill::keyColourOf(note) == drill::KeyColour::White ? m_whiteTemplate.get() : m_blackTemplate.get();
}

PianoKey* OnScreenKeyboard::key(int note) const
{
    // The range check comes before the table access, so a note off the keyboard yields null
    // instead of reading outside the table.
    return drill::isKeyboardNote(note) ? m_keys[note] : nullptr;
}

} // namespace notara::keyboard
