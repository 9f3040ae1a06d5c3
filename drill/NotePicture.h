#pragma once

#include "core/Notation.h"

#include <optional>

namespace notara::drill {

using notara::Clef;
using notara::Spelling;

// The four ways a staff picture shows a note: spelt with sharps or with
// flats, and with the clef changing from bass to treble either low, at E3, or
// high, at G sharp 4, so the notes between are met in both clefs.
enum class PictureStyle { SharpsLowSplit, FlatsLowSplit, SharpsHighSplit, FlatsHighSplit };
inline constexpr int PictureStyleCount = 4;

// A note on a one-line staff as one of the pictures shows it; its style and
// note decide its clef and spelling.
struct NotePicture {
    PictureStyle style = PictureStyle::SharpsLowSplit;
    int note = 0;

    Clef clef() const;
    Spelling spelling() const;

    // The number the picture is stored and named by, in the history and
    // among the resources: 100 times the style (1 to 4) plus the note. A
    // number that names no keyboard note in one of the four styles reads as
    // no picture.
    int storedNumber() const;
    static std::optional<NotePicture> fromStoredNumber(int number);

    bool operator==(const NotePicture&) const = default;
};

} // namespace notara::drill
