/*
 * Keeps the source of the press for each note that is down, and signals only real changes between
 * up and down.
 */
#include "keyboard/KeyboardModel.h"

#include "core/Pitch.h"

namespace notara::keyboard {

KeyboardModel::KeyboardModel(QObject* parent)
    : QObject(parent)
{
}

bool KeyboardModel::isDown(int note) const
{
    return sourceOf(note).has_value();
}

std::optional<KeySource> KeyboardModel::sourceOf(int note) const
{
    return isKeyboardNote(note) ? m_down[note] : std::nullopt;
}

void KeyboardModel::press(int note, KeySource source)
{
    if (!isKeyboardNote(note))
        return;
    const bool wasDown = m_down[note].has_value();
    // A later press takes over as the source even when the key is already down, but sends no
    // signal then.
    m_down[note] = source;
    if (!wasDown)
        emit keyChanged(note, true);
}

void KeyboardModel::release(int note)
{
    if (!isKeyboardNote(note) || !m_down[note])
        return;
    m_down[note].reset();
    emit keyChanged(note, false);
}

} // namespace notara::keyboard
