#pragma once

#include "core/ErrorReporter.h"
#include "core/AnswerInput.h"
#include "keyboard/KeySkin.h"
#include "keyboard/KeyboardModel.h"
#include "midi/MidiKeyboardInput.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

namespace notara::midi {
class MidiOutputPort;
}

namespace notara::widgets {
class PictureButton;
}

namespace notara::keyboard {

class KeyboardView;

// The on-screen piano at work: the keys the learner, the run and a MIDI
// keyboard hold down, what a press sounds, and which presses go to the judge.
class PianoKeyboard final : public QObject, public midi::MidiKeyTarget {
    Q_OBJECT
public:
    PianoKeyboard(midi::MidiOutputPort& output, ErrorReporter report, QObject* parent = nullptr);

    // The pictures of the size class; throws when one is missing.
    void loadSkin(int sizeClass);
    const KeySkin& skin() const { return m_skin; }
    // The key-name strip under the keys, and the keys, on the window's area.
    void createStrip(QWidget* area);
    void createKeys(QWidget* area);
    KeyboardView* view() const { return m_view; }
    widgets::PictureButton* keyNameStrip() const { return m_strip; }
    const KeyboardModel& model() const { return m_model; }

    // A clicked key, or a pressed MIDI key, is judged by this, with how it
    // was played.
    using Judge = std::function<void(int note, AnswerInput input)>;
    void setJudge(Judge judge) { m_judge = std::move(judge); }
    // Runs before any press draws or sounds.
    void setBeforePress(std::function<void()> hook) { m_beforePress = std::move(hook); }

    // The learner's and the reveal's keys: drawn, and sounded when an output
    // is open. Each press silences what sounds and each release silences
    // everything, so one note sounds at a time.
    void play(int note, KeySource source);
    void release(int note);
    // Draws a key at rest and sends nothing: an error box took its release.
    void showAtRest(int note);

    // A MIDI keyboard's keys are drawn only: it sounds itself through the
    // pass-through. Each press goes to the judge, which answers it only
    // during a run.
    void showPressed(int note) override;
    void showReleased(int note) override;
    void midiKeyPressed(int note) override;

private:
    void send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void onMousePress(int note);

    midi::MidiOutputPort& m_output;
    ErrorReporter m_report;
    KeySkin m_skin;
    KeyboardModel m_model;
    KeyboardView* m_view = nullptr;
    widgets::PictureButton* m_strip = nullptr;
    Judge m_judge;
    std::function<void()> m_beforePress;
};

} // namespace notara::keyboard
