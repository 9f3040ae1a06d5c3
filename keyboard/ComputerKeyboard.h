#pragma once

#include "core/ErrorReporter.h"
#include "keyboard/KeyMap.h"

#include <QHash>
#include <QObject>

class QKeyEvent;
class QWidget;

namespace notara::keyboard {

class PianoKeyboard;

// Not the piano keys, but the computer keyboard's: each key that the map
// names presses its on-screen key while it is held. Installed as an
// application-wide event filter, it sees a window's key events before the
// focused control does.
class ComputerKeyboard final : public QObject {
    Q_OBJECT
public:
    ComputerKeyboard(QWidget* window, PianoKeyboard& piano, ErrorReporter report, QObject* parent = nullptr);

    // The default map with a map file's entries over it.
    void loadKeyMap(const QString& path);
    const KeyMap& keyMap() const { return m_keyMap; }

    // By virtual-key code.
    void onKeyDown(int keyCode);
    void onKeyUp(int keyCode);

    // A release held back to tell a repeat from a real one goes out before
    // any later press, or it would cut the new key's note.
    void sendPendingReleases();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static int virtualKeyOf(const QKeyEvent& event);
    bool filterKey(const QKeyEvent& key, bool press, int code);

    QWidget* m_window;
    PianoKeyboard& m_piano;
    ErrorReporter m_report;
    KeyMap m_keyMap;
    // Physical keys held down, and releases that wait to see whether a repeat
    // follows: an auto-repeat's release and press come within this window.
    static constexpr int RepeatPairWindowMs = 30;
    static constexpr quint64 MaxRepeatGapMs = 1500;
    QHash<int, quint64> m_heldKeys; // physical key -> time of its last press

    struct PendingRelease {
        int generation = 0;
        int code = 0;
    };
    QHash<int, PendingRelease> m_pendingReleases; // physical key -> its held-back release
    int m_releaseGeneration = 0;
};

} // namespace notara::keyboard
