#pragma once

#include <Qt>

#include <cstdint>

// The key map names keys by Windows virtual-key codes of the physical keys of
// a US layout, so a map file is the same on every platform. These turn this
// platform's key events into those codes, ignoring Shift and the layout.
namespace notara::keyboard {

// From an X11 key code (evdev code + 8); 0 when the key has no code here.
int virtualKeyFromX11KeyCode(std::uint32_t keyCode);

// From a Qt key, for platforms that give no native key code. Shifted
// punctuation counts as its unshifted key; a key with the keypad modifier is
// a keypad key (codes 96 to 111).
int virtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = {});

} // namespace notara::keyboard
