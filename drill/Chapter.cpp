/*
 * Converts between chapters and the integer codes they are stored by. Both directions search the
 * same table, so a row added there serves both lookups and they cannot drift apart.
 */
#include "drill/Chapter.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace notara::drill {

namespace {
// Each chapter and each code stands in one row only, because both searches stop at the first
// match. A changed code would make values already stored read differently.
constexpr std::pair<Chapter, int> Codes[] = {
    {Chapter::AllNotes, 0},
    {Chapter::TrebleNaturals, 1},
    {Chapter::BassNaturals, 2},
    {Chapter::BothNaturals, 3},
    {Chapter::TrebleWithAccidentals, 4},
    {Chapter::BassWithAccidentals, 5},
    {Chapter::GreatOctave, 11},
    {Chapter::SmallOctave, 12},
    {Chapter::OneLineOctave, 13},
    {Chapter::TwoLineOctave, 14},
    {Chapter::ThreeLineOctave, 15},
    {Chapter::FourLineOctave, 16},
    {Chapter::WeakNotes, 100},
};
} // namespace

int chapterCode(Chapter chapter)
{
    const auto* row = std::find_if(std::begin(Codes), std::end(Codes),
                                   [chapter](const auto& entry) { return entry.first == chapter; });
    // A chapter without a row gets 0, which reads back as AllNotes.
    return row != std::end(Codes) ? row->second : 0;
}

std::optional<Chapter> chapterFromCode(int code)
{
    const auto* row = std::find_if(std::begin(Codes), std::end(Codes),
                                   [code](const auto& entry) { return entry.second == code; });
    // A code in a gap, such as 7, ends here, and the caller picks the fallback.
    if (row == std::end(Codes))
        return std::nullopt;
    return row->first;
}

} // namespace notara::drill
