#include "drill/NotePicker.h"

#include "drill/Pitch.h"
#include "drill/RandomSource.h"

namespace notara::drill {

bool isChapter(int chapter)
{
    return (chapter >= 0 && chapter <= 5) || (chapter >= 11 && chapter <= 16);
}

bool chapterAccepts(int chapter, int note, int picture)
{
    switch (chapter) {
    case 0:
        return true;
    case 1:
        return isTreblePicture(picture) && isNatural(picture);
    case 2:
        return !isTreblePicture(picture) && isNatural(picture);
    case 3:
        return isNatural(picture);
    case 4:
        return isTreblePicture(picture);
    case 5:
        return !isTreblePicture(picture);
    case 11: case 12: case 13: case 14: case 15: case 16:
        return octaveGroup(note) == chapter - 8;
    default:
        return false;
    }
}

Target pickTarget(int chapter, RandomSource& random)
{
    const int rule = isChapter(chapter) ? chapter : 0;
    Target target;
    do {
        target.note = random.random(KeyCount) + LowestNote;
        const int style = random.random(4) + 1;
        target.picture = pictureNumber(style, target.note);
    } while (!chapterAccepts(rule, target.note, target.picture));
    return target;
}

} // namespace notara::drill
