#pragma once

#include "drill/Chapter.h"
#include "drill/NotePicture.h"

namespace notara::drill {

class RandomSource;

// Whether a chapter accepts a drawn note shown in a drawn staff style. The
// weak-note choice draws from the history, not by this rule; drawn here it
// accepts every note, as the all-notes chapter does.
bool chapterAccepts(Chapter chapter, const NotePicture& picture);

// Draws note and style afresh until the chapter accepts the pair, so every
// accepted pair is equally likely.
NotePicture pickTarget(Chapter chapter, RandomSource& random);

} // namespace notara::drill
