/*
 * Chooses the flat or sharp spelling; without a picture the name gets a sharp.
 */
#include "progress/NoteName.h"

#include "core/NoteName.h"

namespace notara::progress {

QString noteName(int note, const std::optional<drill::NotePicture>& picture)
{
    return notara::noteName(note, picture && picture->spelling() == drill::Spelling::Flats);
}

} // namespace notara::progress
