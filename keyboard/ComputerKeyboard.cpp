#include "keyboard/ComputerKeyboard.h"

#include "core/Pitch.h"
#include "keyboard/PianoKeyboard.h"
#include "keyboard/VirtualKeys.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace notara::keyboard {

ComputerKeyboard::ComputerKeyboard(QWidget* window, PianoKeyboard& piano, ErrorReporter report, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_piano(piano)
    , m_report(std::move(report))
{
}

void ComputerKeyboard::loadKeyMap(const QString& path)
{
    m_keyMap = KeyMap();
    m_keyMap.load(path);
}

bool ComputerKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return false;
    // Key events go to the focused control first and travel up to its
    // parents when ignored: look at each one where it starts, once.
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != m_window)
        first = m_window;
    if (watched != first)
        return false;
    // A held key repeats; it presses its on-screen key once, until released.
    const auto* key = static_cast<QKeyEvent*>(event);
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
        runReporting(m_report, [&] { press ? onKeyDown(code) : onKeyUp(code); });
        return false;
    }
    return filterKey(*key, press, code);
}

bool ComputerKeyboard::filterKey(const QKeyEvent& key, bool press, int code)
{
    const int physicalKey = key.nativeScanCode() != 0 ? int(key.nativeScanCode()) : key.key();
    if (press) {
        // X repeats a held key as a release and a press at once, and Qt does
        // not always see the pair: a press while the key's release is still
        // pending, or while it is held, is a repeat.
        // A key seen held for longer than any repeat delay lost its release
        // (focus moved away, say): that press is a new one.
        const auto held = m_heldKeys.constFind(physicalKey);
        const bool repeat = m_pendingReleases.remove(physicalKey) > 0
            || (held != m_heldKeys.cend() && key.timestamp() - *held < MaxRepeatGapMs);
        m_heldKeys.insert(physicalKey, key.timestamp());
        if (repeat)
            return true;
        if (!runReporting(m_report, [&] { onKeyDown(code); })) {
            // The error box took the key's release.
            m_heldKeys.remove(physicalKey);
            m_piano.showAtRest(LowestNote + *m_keyMap.keyIndexFor(code));
        }
        return false;
    }
    if (!m_heldKeys.contains(physicalKey) || QGuiApplication::platformName() != QLatin1String("xcb")) {
        m_heldKeys.remove(physicalKey);
        runReporting(m_report, [&] { onKeyUp(code); });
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
        runReporting(m_report, [&] { onKeyUp(pendingCode); });
    });
    return false;
}

int ComputerKeyboard::virtualKeyOf(const QKeyEvent& event)
{
    // On X11 and Wayland the native code names the physical key whatever the
    // layout; a key that has no code there plays nothing, rather than what
    // its symbol would play (a keypad digit is not the digit row).
    static const bool nativeCodes = QGuiApplication::platformName() == QLatin1String("xcb")
        || QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (nativeCodes && event.nativeScanCode() != 0)
        return virtualKeyFromX11KeyCode(event.nativeScanCode());
    return virtualKeyFromQtKey(event.key(), event.modifiers());
}

void ComputerKeyboard::sendPendingReleases()
{
    if (m_pendingReleases.isEmpty())
        return;
    QList<PendingRelease> releases = m_pendingReleases.values();
    std::sort(releases.begin(), releases.end(),
              [](const PendingRelease& a, const PendingRelease& b) { return a.generation < b.generation; });
    for (auto it = m_pendingReleases.cbegin(); it != m_pendingReleases.cend(); ++it)
        m_heldKeys.remove(it.key());
    m_pendingReleases.clear();
    for (const PendingRelease& release : releases)
        runReporting(m_report, [&] { onKeyUp(release.code); });
}

void ComputerKeyboard::onKeyDown(int keyCode)
{
    if (const std::optional<int> index = m_keyMap.keyIndexFor(keyCode))
        m_piano.play(LowestNote + *index, KeySource::ComputerKey);
}

void ComputerKeyboard::onKeyUp(int keyCode)
{
    if (const std::optional<int> index = m_keyMap.keyIndexFor(keyCode))
        m_piano.release(LowestNote + *index);
}

} // namespace notara::keyboard
