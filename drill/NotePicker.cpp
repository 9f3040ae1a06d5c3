/*
 * Draws the next note to ask by rejection: pickTarget() makes a random note and style, and
 * chapterAccepts() says whether the pair belongs to the chapter. The style counts as well as the
 * note, because together they settle the clef.
 */
#include "drill/NotePicker.h"

#include "core/Pitch.h"
#include "drill/RandomSource.h"

namespace notara::drill {

namespace {
// The octave groups of the octave chapters: the great octave is group 3.
int octaveGroupOf(Chapter chapter)
{
    // Holds while Chapter lists the octaves upwards without a gap: SmallOctave, one after
    // GreatOctave, gives 4, the group of notes 48 to 59.
    return static_cast<int>(chapter) - static_cast<int>(Chapter::GreatOctave) + 3;
}
} // namespace

bool chapterAccepts(Chapter chapter, const NotePicture& picture)
{
    const bool treble = picture.clef() == Clef::Treble;
    const bool natural = isNatural(picture.note);
    switch (chapter) {
    case Chapter::AllNotes:
    case Chapter::WeakNotes:
        return true;
    case Chapter::TrebleNaturals:
        return treble && natural;
    case Chapter::BassNaturals:
        return !treble && natural;
    case Chapter::BothNaturals:
        return natural;
    case Chapter::TrebleWithAccidentals:
        return treble;
    case Chapter::BassWithAccidentals:
        return !treble;
    case Chapter::GreatOctave:
    case Chapter::SmallOctave:
    case Chapter::OneLineOctave:
    case Chapter::TwoLineOctave:
    case Chapter::ThreeLineOctave:
    case Chapter::FourLineOctave:
        return octaveGroup(picture.note) == octaveGroupOf(chapter);
    }
    // A chapter without a case accepts nothing, and pickTarget() would then never return.
    return false;
}

NotePicture pickTarget(Chapter chapter, RandomSource& random)
{
    NotePicture target;
    do {
        target.note = random.random(KeyCount) + LowestNote;
        target.style = static_cast<PictureStyle>(random.random(PictureStyleCount));
    } while (!chapterAccepts(chapter, target));
    return target;
}

} // namespace notara::drill
