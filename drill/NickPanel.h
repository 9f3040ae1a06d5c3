#pragma once

// The note-name panel slides out from behind the staff picture and back,
// 3 px a tick. Pure arithmetic, so the slide runs in a test without a window.
namespace notara::drill {

// The left that both slots share while the panel is closed.
constexpr int pictureCentreLeft(int yinfuHomeLeft, int nickHomeLeft, int yinfuWidth)
{
    return yinfuHomeLeft + (nickHomeLeft - yinfuHomeLeft - yinfuWidth) / 2 + yinfuWidth / 2;
}

struct NickSlideStep {
    int yinfuLeft;
    int nickLeft;
    bool stop;     // the slots were already at the target: disable the timer
    bool hideNick; // closing has ended: the name slot goes out of sight
};

NickSlideStep nickSlideStep(bool shown, int yinfuLeft, int nickLeft, int yinfuHomeLeft, int nickHomeLeft,
                            int centreLeft);

} // namespace notara::drill
