#pragma once

#include "core/ErrorReporter.h"
#include "drill/AnswerInput.h"
#include "keyboard/OnScreenKeyboard.h"
#include "keyboard/PictureButton.h"
#include "midi/MidiKeyboardInput.h"

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <functional>

class QTimer;
class QWidget;

namespace notara::drill {
struct DrillState;
}

namespace notara::midi {
class MidiOutputPort;
}

namespace notara::keyboard {

class PianoKey;

// The on-screen piano at work: its keys pressed and released by the mouse,
// the computer keyboard, the drill and a MIDI keyboard, what a press sounds,
// and the key-name strip that slides in under the keys.
class PianoKeyboard final : public QObject, public midi::MidiKeyTarget {
    Q_OBJECT
public:
    PianoKeyboard(drill::DrillState& state, midi::MidiOutputPort& output, ErrorReporter report,
                  QObject* parent = nullptr);

    // The skins of the size class, the key templates and the strip; throws
    // when a skin is missing.
    void createSkins(QWidget* area);
    void createKeys(QWidget* area);
    PianoKey* key(int note) const { return m_keys.key(note); }
    const OnScreenKeyboard& keys() const { return m_keys; }

    // A clicked key, or a pressed MIDI key, is judged by this, with how it
    // was played.
    using Judge = std::function<void(int note, drill::AnswerInput input)>;
    void setJudge(Judge judge) { m_judge = std::move(judge); }
    // Runs before any press draws or sounds.
    void setBeforePress(std::function<void()> hook) { m_beforePress = std::move(hook); }

    void onKeyMouseDown(QObject* sender, Qt::MouseButton button, ShiftState shift, int x, int y);
    void onKeyMouseUp(QObject* sender, Qt::MouseButton button, ShiftState shift, int x, int y);
    void onKeyMouseMove(QObject* sender, ShiftState shift, int x, int y);
    void onKeyClicked(QObject* sender);
    // Draws a key at rest without sending anything.
    void showKeyAtRest(PianoKey* key);

    // The computer keyboard's and the drill's reveal press a key as the
    // mouse does: drawn, and sounded when an output is open.
    void pressKey(int note);
    void releaseKey(int note);

    // A MIDI keyboard's keys are drawn only: it sounds itself through the
    // pass-through. Each press goes to the judge, which answers it only
    // during a run.
    void showPressed(int note) override;
    void showReleased(int note) override;
    void midiKeyPressed(int note) override;

    void toggleKeyNames();
    void onKeyNameSlideTick();
    QTimer* keyNameSlideTimer() const { return m_slide; }

signals:
    // The window's height for this step of the strip's slide.
    void heightRequested(int height);

private:
    void send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void drawPressed(PianoKey* key);
    void drawAtRest(PianoKey* key);
    void prepareWindowForSlide();

    drill::DrillState& m_state;
    midi::MidiOutputPort& m_output;
    ErrorReporter m_report;
    OnScreenKeyboard m_keys;
    QWidget* m_area = nullptr;
    QTimer* m_slide = nullptr;
    bool m_storeReserved = false;
    // When the slide's window was last painted (ms on m_slideClock) and how
    // long that took, up to the next tick.
    QElapsedTimer m_slideClock;
    double m_lastPaint = 0;
    double m_paintCost = 0;
    bool m_paintedLastTick = false;
    Judge m_judge;
    std::function<void()> m_beforePress;
};

} // namespace notara::keyboard
