#pragma once

namespace notara::drill {

class RandomSource;

// Chapter codes 0 to 5 narrow by clef and naturals, 11 to 16 to one octave group.
bool isChapter(int chapter);
// Whether a chapter accepts a drawn note shown with a drawn staff picture.
bool chapterAccepts(int chapter, int note, int picture);

struct Target {
    int note = 0;
    int picture = 0;
};

// Draws note and style afresh until the chapter accepts the pair, so every
// accepted pair is equally likely. A code outside the table would accept
// nothing and loop forever; it is drawn as chapter 0.
Target pickTarget(int chapter, RandomSource& random);

} // namespace notara::drill
