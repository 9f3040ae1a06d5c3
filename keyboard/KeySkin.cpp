/*
 * Loads one size class's pictures by name and picks among them by the colour of a note's key.
 */
#include "keyboard/KeySkin.h"

#include "core/Resources.h"
#include "core/Pitch.h"

namespace notara::keyboard {

KeySkin KeySkin::forSizeClass(int sizeClass)
{
    const QString suffix = QString::number(sizeClass);
    // The class number ends the resource name: class 1 loads W1, B1, WD1, BD1 and NICK1.
    auto load = [&](const char* prefix) {
        return loadImageResource(QStringLiteral("PNGFILE"), QLatin1String(prefix) + suffix);
    };
    KeySkin skin;
    skin.whiteRest = load("W");
    skin.blackRest = load("B");
    skin.whitePressed = load("WD");
    skin.blackPressed = load("BD");
    skin.names = load("NICK");
    return skin;
}

KeySizes KeySkin::sizes() const
{
    return {whiteRest.width(), whiteRest.height(), blackRest.width(), blackRest.height()};
}

const QImage& KeySkin::rest(int note) const
{
    return keyColourOf(note) == KeyColour::White ? whiteRest : blackRest;
}

// Returns the member itself, not a copy, because KeyboardView::looksPressed compares picture
// addresses.
const QImage& KeySkin::pressed(int note) const
{
    return keyColourOf(note) == KeyColour::White ? whitePressed : blackPressed;
}

} // namespace notara::keyboard
