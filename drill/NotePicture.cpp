/*
 * Turns a style and a note into clef, spelling and a single number, and reads that number back.
 */
#include "drill/NotePicture.h"

#include "core/Pitch.h"

namespace notara::drill {

namespace {
constexpr int FirstTrebleLowSplit = 52;
constexpr int FirstTrebleHighSplit = 68;
} // namespace

Clef NotePicture::clef() const
{
    const bool lowSplit = style == PictureStyle::SharpsLowSplit || style == PictureStyle::FlatsLowSplit;
    // The split note itself is treble. Note 60 is treble in the low-split styles, as 60 >= 52, and
    // bass in the high-split ones, as 60 < 68.
    return note >= (lowSplit ? FirstTrebleLowSplit : FirstTrebleHighSplit) ? Clef::Treble : Clef::Bass;
}

Spelling NotePicture::spelling() const
{
    return style == PictureStyle::SharpsLowSplit || style == PictureStyle::SharpsHighSplit ? Spelling::Sharps
                                                                                          : Spelling::Flats;
}

int NotePicture::storedNumber() const
{
    return (static_cast<int>(style) + 1) * 100 + note;
}

std::optional<NotePicture> NotePicture::fromStoredNumber(int number)
{
    const int style = number / 100;
    // 460 gives style 4 and note 60, so FlatsHighSplit; 560 fails on the style and 120 on the
    // note.
    const int note = number % 100;
    if (number < 0 || style < 1 || style > PictureStyleCount || !isKeyboardNote(note))
        return std::nullopt;
    return NotePicture{static_cast<PictureStyle>(style - 1), note};
}

} // namespace notara::drill
