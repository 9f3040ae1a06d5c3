#pragma once

#include <QObject>

#include <array>
#include <optional>

namespace notara::keyboard {

// Who put a key down. The learner plays with the mouse or the computer
// keyboard, the run reveals the answer, and a MIDI keyboard's keys are shown
// as they are held on it.
enum class KeySource { Mouse, ComputerKey, Reveal, MidiKeyboard };

// Which of the 61 keys are down, and why. Presses are not counted: a second
// press of a held key keeps it down, and one release lets it up.
class KeyboardModel : public QObject {
    Q_OBJECT
public:
    explicit KeyboardModel(QObject* parent = nullptr);

    bool isDown(int note) const;
    // The source of the press that holds the key; empty while it is up.
    std::optional<KeySource> sourceOf(int note) const;

    // Notes outside the keyboard are ignored.
    void press(int note, KeySource source);
    void release(int note);

signals:
    void keyChanged(int note, bool down);

private:
    std::array<std::optional<KeySource>, 97> m_down{};
};

} // namespace notara::keyboard
