#include "drill/ReadingLine.h"

#include "drill/NotePicker.h"
#include "drill/RandomSource.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace notara::drill {

namespace {

// The moves of the walk, in steps of the scale: a second, a third, a fourth
// up to an octave. Weighed per move up or down, so that of 200 the seconds
// have 2 x 60, the thirds 2 x 25 and the leaps 10 x 3: 60, 25 and 15 in a
// hundred.
struct IntervalClass {
    int smallest;
    int largest;
    int weight;
};
constexpr IntervalClass Intervals[] = {{1, 1, 60}, {2, 2, 25}, {3, 7, 3}};

// About one note in eight leaves the key in the chapters with accidentals.
constexpr int ChromaticOneIn = 8;
// Keeps a sum of the moves' weights far from an int's limit; the history's
// weights stay well below it.
constexpr int HeaviestWeight = 1 << 16;

// The chapter's single notes that its staff shows: for a treble or bass
// staff, those the chapter accepts in some style drawn in that clef.
// A naturals chapter's range is its clef's: in a key, the notes its
// signature alters are no accidentals, so F♯ belongs to G major's naturals.
Chapter rangeChapter(Chapter chapter)
{
    switch (chapter) {
    case Chapter::TrebleNaturals:
        return Chapter::TrebleWithAccidentals;
    case Chapter::BassNaturals:
        return Chapter::BassWithAccidentals;
    case Chapter::BothNaturals:
        return Chapter::AllNotes;
    default:
        return chapter;
    }
}

std::vector<int> chapterNotes(Chapter chapter)
{
    const StaffKind staff = staffFor(chapter);
    chapter = rangeChapter(chapter);
    std::vector<int> notes;
    for (int note = LowestNote; note <= HighestNote; ++note) {
        for (int style = 0; style < PictureStyleCount; ++style) {
            const NotePicture picture{static_cast<PictureStyle>(style), note};
            const bool inClef = staff == StaffKind::Grand
                || picture.clef() == (staff == StaffKind::Treble ? Clef::Treble : Clef::Bass);
            if (inClef && chapterAccepts(chapter, picture)) {
                notes.push_back(note);
                break;
            }
        }
    }
    return notes;
}

class LineMaker {
public:
    LineMaker(const LineRequest& request, RandomSource& random)
        : m_request(request)
        , m_random(random)
        , m_notes(lineNotes(request.chapter, request.key))
    {
        // The walk goes over the key's scale; a chapter that has none of the
        // key's notes (C7 alone, in a key without C) walks over what it has.
        std::copy_if(m_notes.begin(), m_notes.end(), std::back_inserter(m_scale),
                     [&](int note) { return request.key.contains(note); });
        if (m_scale.empty())
            m_scale = m_notes;
    }

    std::vector<int> make()
    {
        std::vector<int> line;
        const int length = lineLengthOrDefault(m_request.length);
        int position = startPosition(line);
        while (static_cast<int>(line.size()) < length) {
            if (!line.empty())
                position = nextPosition(position);
            int note = m_scale[position];
            if (chapterHasAccidentals(m_request.chapter) && m_random.random(ChromaticOneIn) == 0)
                note = chromaticNeighbour(note, line.empty() ? 0 : line.back());
            line.push_back(note);
        }
        return line;
    }

private:
    int weightOf(int note) const
    {
        if (!m_request.weights || !isKeyboardNote(note))
            return 1;
        return std::clamp((*m_request.weights)[note - LowestNote], 0, HeaviestWeight);
    }

    struct Choice {
        int note;
        int weight;
    };

    // One of the choices by its weight, times its note's weight when weights
    // are given and any of the choices' notes has some.
    int choose(const std::vector<Choice>& choices)
    {
        int plain = 0;
        int weighted = 0;
        for (const Choice& choice : choices) {
            plain += choice.weight;
            weighted += choice.weight * weightOf(choice.note);
        }
        const bool byNote = m_request.weights && weighted > 0;
        int draw = m_random.random(byNote ? weighted : plain);
        for (const Choice& choice : choices) {
            draw -= choice.weight * (byNote ? weightOf(choice.note) : 1);
            if (draw < 0)
                return choice.note;
        }
        return choices.back().note;
    }

    int chooseNote(const std::vector<int>& notes)
    {
        std::vector<Choice> choices;
        for (int note : notes)
            choices.push_back({note, 1});
        return choose(choices);
    }

    int positionOf(int note) const
    {
        const auto nearest = std::min_element(m_scale.begin(), m_scale.end(), [note](int a, int b) {
            return std::abs(a - note) < std::abs(b - note);
        });
        return static_cast<int>(nearest - m_scale.begin());
    }

    // Near the middle of the range; with weights, a note drawn by weight,
    // which may be off the scale and then is the line's first note as drawn.
    int startPosition(std::vector<int>& line)
    {
        if (m_request.weights) {
            const int note = chooseNote(m_notes);
            if (std::find(m_scale.begin(), m_scale.end(), note) == m_scale.end())
                line.push_back(note);
            return positionOf(note);
        }
        const int last = static_cast<int>(m_scale.size()) - 1;
        const int middle = last / 2;
        const int spread = std::max(1, last / 8);
        const int from = std::max(0, middle - spread);
        const int to = std::min(last, middle + spread);
        return from + m_random.random(to - from + 1);
    }

    // Every move of every class, up and down; a move off the range turns
    // back, so its size is kept.
    int nextPosition(int position)
    {
        const int last = static_cast<int>(m_scale.size()) - 1;
        std::vector<Choice> moves;
        for (const IntervalClass& interval : Intervals) {
            for (int size = interval.smallest; size <= interval.largest; ++size) {
                for (int direction : {1, -1}) {
                    int target = position + direction * size;
                    if (target < 0 || target > last)
                        target = position - direction * size;
                    moves.push_back({m_scale[std::clamp(target, 0, last)], interval.weight});
                }
            }
        }
        return positionOf(choose(moves));
    }

    // A semitone away, off the key, within the chapter, and not the note just
    // written; the note itself when there is none.
    int chromaticNeighbour(int note, int previous)
    {
        std::vector<int> neighbours;
        for (int candidate : {note - 1, note + 1}) {
            if (candidate != previous && !m_request.key.contains(candidate)
                && std::binary_search(m_notes.begin(), m_notes.end(), candidate))
                neighbours.push_back(candidate);
        }
        return neighbours.empty() ? note : chooseNote(neighbours);
    }

    const LineRequest& m_request;
    RandomSource& m_random;
    std::vector<int> m_notes;
    std::vector<int> m_scale;
};

} // namespace

StaffKind staffFor(Chapter chapter)
{
    switch (chapter) {
    case Chapter::TrebleNaturals:
    case Chapter::TrebleWithAccidentals:
    case Chapter::OneLineOctave:
    case Chapter::TwoLineOctave:
    case Chapter::ThreeLineOctave:
    case Chapter::FourLineOctave:
        return StaffKind::Treble;
    case Chapter::BassNaturals:
    case Chapter::BassWithAccidentals:
    case Chapter::GreatOctave:
    case Chapter::SmallOctave:
        return StaffKind::Bass;
    case Chapter::AllNotes:
    case Chapter::BothNaturals:
    case Chapter::WeakNotes:
        return StaffKind::Grand;
    }
    return StaffKind::Grand;
}

bool chapterHasAccidentals(Chapter chapter)
{
    switch (chapter) {
    case Chapter::TrebleNaturals:
    case Chapter::BassNaturals:
    case Chapter::BothNaturals:
        return false;
    default:
        return true;
    }
}

std::vector<int> lineNotes(Chapter chapter, KeySignature key)
{
    std::vector<int> notes = chapterNotes(chapter);
    if (!chapterHasAccidentals(chapter))
        std::erase_if(notes, [key](int note) { return !key.contains(note); });
    return notes;
}

int lineLengthOrDefault(int notes)
{
    return std::find(std::begin(LineLengths), std::end(LineLengths), notes) != std::end(LineLengths)
        ? notes
        : DefaultLineLength;
}

ReadingLine generateLine(const LineRequest& request, RandomSource& random)
{
    ReadingLine line;
    line.key = request.key;
    line.staff = staffFor(request.chapter);
    for (int note : LineMaker(request, random).make()) {
        Clef clef = line.staff == StaffKind::Bass ? Clef::Bass : Clef::Treble;
        if (line.staff == StaffKind::Grand && note < 60)
            clef = Clef::Bass;
        line.notes.push_back({note, request.key.spell(note), clef});
    }
    return line;
}

} // namespace notara::drill
