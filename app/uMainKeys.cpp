// The on-screen keyboard's share of the main window: building the keys,
// the key-name strip's slide and the key handlers.
#include "app/MainWindow.h"

#include "drill/Pitch.h"
#include "keyboard/KeyboardLayout.h"
#include "keyboard/PianoKey.h"

#include "keyboard/VirtualKeys.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace notara::app {

void MainWindow::BuildKeys()
{
    m_keyboard.createKeys(m_client, m_state);
    for (int note = drill::LowestNote; note <= drill::HighestNote; ++note) {
        keyboard::PianoKey* key = m_keyboard.key(note);
        connect(key, &keyboard::PictureButton::clicked, this,
                [this](QObject* sender) { guarded([&] { actKeyDownExecute(sender); }); });
        connect(key, &keyboard::PictureButton::mouseDown, this,
                [this](QObject* sender, Qt::MouseButton button, keyboard::ShiftState shift, int x, int y) {
                    // The error box of a failed send takes the mouse while the
                    // button is down; a release it swallowed must not leave
                    // the key drawn pressed.
                    if (!guarded([&] { actKeyMouseDownExecute(sender, button, shift, x, y); })
                        && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
                        showKeyAtRest(qobject_cast<keyboard::PianoKey*>(sender));
                });
        connect(key, &keyboard::PictureButton::mouseMove, this,
                [this](QObject* sender, keyboard::ShiftState shift, int x, int y) {
                    guarded([&] { actKeyMouseMoveExecute(sender, shift, x, y); });
                });
        connect(key, &keyboard::PictureButton::mouseUp, this,
                [this](QObject* sender, Qt::MouseButton button, keyboard::ShiftState shift, int x, int y) {
                    guarded([&] { actKeyMouseUpExecute(sender, button, shift, x, y); });
                });
    }
    m_state.keyNamesShown = false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_client && event->type() == QEvent::Paint && m_midiConnectPending) {
        m_client->removeEventFilter(this);
        // After this paint has reached the screen.
        QMetaObject::invokeMethod(this, [this] { m_connectMidiNow(); }, Qt::QueuedConnection);
        return false;
    }
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    // Key events go to the focused control first and travel up to its
    // parents when ignored: look at each one where it starts, once.
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != this)
        first = this;
    if (watched != first)
        return false;
    // A held key repeats; it presses its on-screen key once, until released.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return true;
    const int code = virtualKeyOf(*key);
    // Keys that play nothing keep the platform's own repeat rule, so menus and
    // dialogs that take a key's release never leave it looking held. A key
    // with no code of its own is no key of the map at all, whatever slot 0
    // holds.
    if (code == 0)
        return false;
    if (!m_keyMap.keyIndexFor(code)) {
        guarded([&] { press ? FormKeyDown(code) : FormKeyUp(code); });
        return false;
    }
    const int physicalKey = key->nativeScanCode() != 0 ? int(key->nativeScanCode()) : key->key();
    if (press) {
        // X repeats a held key as a release and a press at once, and Qt does
        // not always see the pair: a press while the key's release is still
        // pending, or while it is held, is a repeat.
        // A key seen held for longer than any repeat delay lost its release
        // (focus moved away, say): that press is a new one.
        const auto held = m_heldKeys.constFind(physicalKey);
        const bool repeat = m_pendingReleases.remove(physicalKey) > 0
            || (held != m_heldKeys.cend() && key->timestamp() - *held < MaxRepeatGapMs);
        m_heldKeys.insert(physicalKey, key->timestamp());
        if (repeat)
            return true;
        if (!guarded([&] { FormKeyDown(code); })) {
            // The error box took the key's release.
            m_heldKeys.remove(physicalKey);
            showKeyAtRest(keyButton(drill::LowestNote + *m_keyMap.keyIndexFor(code)));
        }
        return false;
    }
    if (!m_heldKeys.contains(physicalKey) || QGuiApplication::platformName() != QLatin1String("xcb")) {
        m_heldKeys.remove(physicalKey);
        guarded([&] { FormKeyUp(code); });
        return false;
    }
    const int generation = ++m_releaseGeneration;
    m_pendingReleases.insert(physicalKey, PendingRelease{generation, code});
    QTimer::singleShot(RepeatPairWindowMs, this, [this, physicalKey, generation] {
        const auto pending = m_pendingReleases.constFind(physicalKey);
        if (pending == m_pendingReleases.cend() || pending->generation != generation)
            return;
        const int pendingCode = pending->code;
        m_pendingReleases.erase(pending);
        m_heldKeys.remove(physicalKey);
        guarded([&] { FormKeyUp(pendingCode); });
    });
    return false;
}

int MainWindow::virtualKeyOf(const QKeyEvent& event)
{
    // On X11 and Wayland the native code names the physical key whatever the
    // layout; a key that has no code there plays nothing, rather than what
    // its symbol would play (a keypad digit is not the digit row).
    static const bool nativeCodes = QGuiApplication::platformName() == QLatin1String("xcb")
        || QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (nativeCodes && event.nativeScanCode() != 0)
        return keyboard::virtualKeyFromX11KeyCode(event.nativeScanCode());
    return keyboard::virtualKeyFromQtKey(event.key(), event.modifiers());
}

void MainWindow::sendPendingReleases()
{
    if (m_pendingReleases.isEmpty())
        return;
    // A release held back to tell a repeat from a real one goes out before
    // any later press, or it would cut the new key's note. It is the computer
    // keyboard's release, so it sends even inside a MIDI replay.
    QList<PendingRelease> releases = m_pendingReleases.values();
    std::sort(releases.begin(), releases.end(),
              [](const PendingRelease& a, const PendingRelease& b) { return a.generation < b.generation; });
    for (auto it = m_pendingReleases.cbegin(); it != m_pendingReleases.cend(); ++it)
        m_heldKeys.remove(it.key());
    m_pendingReleases.clear();
    const bool replay = std::exchange(m_state.fromMidiInput, false);
    for (const PendingRelease& release : releases)
        guarded([&] { FormKeyUp(release.code); });
    m_state.fromMidiInput = replay;
}

void MainWindow::showKeyAtRest(keyboard::PianoKey* key)
{
    if (!key)
        return;
    key->cancelPress();
    const keyboard::PictureButton* source = m_keyboard.templateFor(key->tag());
    key->setImageNormal(source->imageNormal());
}

void MainWindow::FormKeyDown(int keyCode)
{
    if (const std::optional<int> index = m_keyMap.keyIndexFor(keyCode))
        pressKey(drill::LowestNote + *index);
}

void MainWindow::FormKeyUp(int keyCode)
{
    if (const std::optional<int> index = m_keyMap.keyIndexFor(keyCode))
        releaseKey(drill::LowestNote + *index);
}

void MainWindow::actShowKeyNickExecute()
{
    m_state.keyNamesShown = !m_state.keyNamesShown;
    enableTimer(tmrShowKeyNick);
}

void MainWindow::tmrShowKeyNickTimer()
{
    const keyboard::SlideStep step =
        keyboard::keyNameSlideStep(m_state.keyNamesShown, height(), m_state.tallHeight, m_state.shortHeight);
    if (step.stop)
        tmrShowKeyNick->stop();
    setWindowHeight(step.height);
}

void MainWindow::actKeyMouseDownExecute(QObject* sender, Qt::MouseButton button, keyboard::ShiftState, int, int)
{
    auto* key = qobject_cast<keyboard::PianoKey*>(sender);
    if (button != Qt::LeftButton || !key)
        return;
    sendPendingReleases();
    const keyboard::PictureButton* source = m_keyboard.templateFor(key->tag());
    // Painted with the next frame, not at once: a flood of MIDI presses must
    // not paint once per message.
    key->setImageNormal(source->imageDown());
    // The MIDI keyboard sounds itself through the pass-through.
    if (m_state.fromMidiInput || !m_state.midiOutputOpen)
        return;
    const int offset = key->tag() - drill::LowestNote;
    const auto note = static_cast<std::uint8_t>((offset / 12 + m_state.octaveBase) * 12 + offset % 12);
    sendToOutput(0xC0, 0x00, 0x00);
    sendToOutput(0xB0, 0x7B, 0x00);
    sendToOutput(0x90, note, 0x7F);
}

void MainWindow::actKeyMouseUpExecute(QObject* sender, Qt::MouseButton button, keyboard::ShiftState, int, int)
{
    auto* key = qobject_cast<keyboard::PianoKey*>(sender);
    if (button != Qt::LeftButton || !key)
        return;
    const keyboard::PictureButton* source = m_keyboard.templateFor(key->tag());
    key->setImageNormal(source->imageNormal());
    if (m_state.fromMidiInput || !m_state.midiOutputOpen)
        return;
    sendToOutput(0xB0, 0x7B, 0x00);
}

void MainWindow::actKeyMouseMoveExecute(QObject*, keyboard::ShiftState, int, int)
{
    // Dragging over other keys neither presses nor sounds them.
}

void MainWindow::actKeyDownExecute(QObject* sender)
{
    if (auto* key = qobject_cast<keyboard::PianoKey*>(sender))
        m_run.actKeyDownExecute(key->tag());
}

} // namespace notara::app
