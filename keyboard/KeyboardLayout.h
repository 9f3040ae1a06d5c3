#pragma once

#include <QPoint>
#include <QRect>

// Where the 61 keys stand: pure arithmetic on the key sizes, which come from
// the skin pictures of the size class.
namespace notara::keyboard {

inline constexpr int KeyTopPosition = 330;
inline constexpr int WhiteKeyCount = 36;

// 0 for screens 1152 wide or more, 1 for 1024 to 1151, 2 below 1024.
int sizeClassForScreenWidth(int screenWidth);

struct KeySizes {
    int whiteWidth = 0;
    int whiteHeight = 0;
    int blackWidth = 0;
    int blackHeight = 0;
};

// The key's left edge; -1 outside 36 to 96.
int keyLeft(int note, int whiteWidth, int blackWidth);
QRect keyRect(int note, const KeySizes& sizes, int keyTop);
// The key under a point of the client area, black keys in front; 0 for none.
int keyAt(QPoint point, const KeySizes& sizes, int keyTop);

// One tick of the key-name strip's slide: the new window height, and whether
// the timer stops (on the tick that finds the window at its target).
struct SlideStep {
    int height;
    bool stop;
};
SlideStep keyNameSlideStep(bool shown, int height, int tallHeight, int shortHeight);

} // namespace notara::keyboard
