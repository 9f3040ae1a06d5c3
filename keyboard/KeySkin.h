#pragma once

#include "keyboard/KeyboardLayout.h"

#include <QImage>

namespace notara::keyboard {

// The pictures of the keys and of the key-name strip for one size class.
// A value: the keyboard draws from it, and the key sizes come from it.
struct KeySkin {
    QImage whiteRest;
    QImage whitePressed;
    QImage blackRest;
    QImage blackPressed;
    QImage names;

    // The five pictures of the size class; throws when one is missing.
    static KeySkin forSizeClass(int sizeClass);

    KeySizes sizes() const;
    const QImage& rest(int note) const;
    const QImage& pressed(int note) const;
};

} // namespace notara::keyboard
