#include "keyboard/OnScreenKeyboard.h"

#include "app/Resources.h"
#include "drill/DrillState.h"
#include "drill/Pitch.h"
#include "keyboard/PianoButton.h"

namespace notara::keyboard {

OnScreenKeyboard::OnScreenKeyboard() = default;
OnScreenKeyboard::~OnScreenKeyboard() = default;

void OnScreenKeyboard::loadSkins(drill::DrillState& state)
{
    const QString sizeClass = QString::number(state.SizeClass);
    auto load = [&](const char* prefix) {
        return loadImageResource(QStringLiteral("PNGFILE"), QLatin1String(prefix) + sizeClass);
    };
    state.WhiteKeyPicture = load("W");
    state.BlackKeyPicture = load("B");
    state.WhiteKeyDownPicture = load("WD");
    state.BlackKeyDownPicture = load("BD");
    state.KeyNamePicture = load("NICK");
    state.KeyTop = KeyTopPosition;
    state.WhiteKeyWidth = state.WhiteKeyPicture.width();
    state.BlackKeyWidth = state.BlackKeyPicture.width();
    state.WhiteKeyHeight = state.WhiteKeyPicture.height();
    state.BlackKeyHeight = state.BlackKeyPicture.height();
}

KeySizes OnScreenKeyboard::sizesOf(const drill::DrillState& state)
{
    return {state.WhiteKeyWidth, state.WhiteKeyHeight, state.BlackKeyWidth, state.BlackKeyHeight};
}

void OnScreenKeyboard::createTemplates(const drill::DrillState& state)
{
    auto make = [](const QImage& rest, const QImage& down) {
        auto button = std::make_unique<TPNGButton>();
        button->resize(rest.size());
        button->setImageNormal(rest);
        button->setImageDown(down);
        button->setImageOver(rest);
        return button;
    };
    m_whiteTemplate = make(state.WhiteKeyPicture, state.WhiteKeyDownPicture);
    m_blackTemplate = make(state.BlackKeyPicture, state.BlackKeyDownPicture);
}

void OnScreenKeyboard::createStrip(QWidget* parent, const drill::DrillState& state)
{
    m_strip = new TPNGButton(parent);
    m_strip->setObjectName(QStringLiteral("KeyNameStrip"));
    m_strip->setImageNormal(state.KeyNamePicture);
    m_strip->setImageDown(state.KeyNamePicture);
    m_strip->setImageOver(state.KeyNamePicture);
    m_strip->setGeometry(0, state.KeyTop + state.WhiteKeyHeight, state.KeyNamePicture.width(),
                         state.KeyNamePicture.height());
    m_strip->setButtonStyle(ButtonStyle::pbsFlat);
    m_strip->show();
}

void OnScreenKeyboard::createKeys(QWidget* parent, const drill::DrillState& state)
{
    const KeySizes sizes = sizesOf(state);
    for (int note = drill::LowestNote; note <= drill::HighestNote; ++note) {
        // cppcheck-suppress shadowFunction ; the key being made; the lookup key(note) is not used here
        auto* key = new TPianoButton(parent);
        m_keys[note] = key;
        key->setObjectName(QStringLiteral("key%1").arg(note));
        key->setVisible(true);
        key->setTag(note);
        key->setGeometry(keyRect(note, sizes, state.KeyTop));
        if (KeyKind(note) == 1) {
            key->lower();
            key->setImageNormal(state.WhiteKeyPicture);
            key->setImageOver(state.WhiteKeyPicture);
            key->setImageDown(state.WhiteKeyDownPicture);
        } else {
            key->raise();
            key->setImageNormal(state.BlackKeyPicture);
            key->setImageOver(state.BlackKeyPicture);
            key->setImageDown(state.BlackKeyDownPicture);
        }
    }
}

TPNGButton* OnScreenKeyboard::templateFor(int note) const
{
    return drill::IsNatural(note) ? m_whiteTemplate.get() : m_blackTemplate.get();
}

TPianoButton* OnScreenKeyboard::key(int note) const
{
    return drill::IsKeyboardNote(note) ? m_keys[note] : nullptr;
}

} // namespace notara::keyboard
