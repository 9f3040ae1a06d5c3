#pragma once

#include "drill/NotePicture.h"

#include <QString>

#include <optional>

namespace notara::progress {

// A note's name as the picture showed it: with a flat in the flat styles,
// otherwise with a sharp ("C♯4", "D♭4").
QString noteName(int note, const std::optional<drill::NotePicture>& picture = std::nullopt);

} // namespace notara::progress
