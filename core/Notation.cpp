/*
 * Converts between key numbers and written notes, and derives each property of a major key from
 * its place on the circle of fifths. Letters are indexes 0 to 6 for C to B, and the tables turn
 * them into semitones. spell() settles the letter and sign first, then written() works out the
 * octave; keyNumber() goes the other way.
 */
#include "core/Notation.h"

namespace notara {

namespace {

constexpr std::array<int, 7> NaturalPitch{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> MajorSteps{0, 2, 4, 5, 7, 9, 11};
// F C G D A E B: the order sharps are added in; flats come in reverse.
constexpr std::array<int, 7> SharpOrder{3, 0, 4, 1, 5, 2, 6};
constexpr std::array<int, 7> FlatOrder{6, 2, 5, 1, 4, 0, 3};

// The % operator keeps the sign of its left side, so a flat key's -7 % 12 is -7; adding 12 gives
// 5.
constexpr int positiveModulo(int value, int divisor)
{
    const int r = value % divisor;
    return r < 0 ? r + divisor : r;
}

SpelledNote written(int note, int letter, int alter)
{
    // Floor division: C♭ of octave 0 would be key 11 and B♯ of octave -1 key 12.
    const int base = note - NaturalPitch[letter] - alter;
    // When letter and sign fit the note, base is a whole number of octaves: key 60 as B♯ gives 60
    // - 11 - 1 = 48, so octave 3.
    return {letter, alter, (base >= 0 ? base / 12 : (base - 11) / 12) - 1};
}

} // namespace

int SpelledNote::keyNumber() const
{
    return (octave + 1) * 12 + NaturalPitch[letter] + alter;
}

QString SpelledNote::name() const
{
    QString text(QChar(u"CDEFGAB"[letter]));
    if (alter > 0)
        text += QString(alter, QChar(0x266F));
    else if (alter < 0)
        text += QString(-alter, QChar(0x266D));
    return text + QString::number(octave);
}

int KeySignature::alterationOf(int letter) const
{
    const auto& order = m_fifths >= 0 ? SharpOrder : FlatOrder;
    // Three flats take the first three of FlatOrder, 6, 2 and 5: B, E and A.
    const int count = m_fifths >= 0 ? m_fifths : -m_fifths;
    for (int i = 0; i < count; ++i)
        if (order[i] == letter)
            return m_fifths >= 0 ? 1 : -1;
    return 0;
}

int KeySignature::tonic() const
{
    // A fifth is 7 semitones: one flat gives -7, wrapped to 5, which is F.
    return positiveModulo(m_fifths * 7, 12);
}

std::array<int, 7> KeySignature::scale() const
{
    std::array<int, 7> pitches{};
    for (int i = 0; i < 7; ++i)
        pitches[i] = (tonic() + MajorSteps[i]) % 12;
    return pitches;
}

bool KeySignature::contains(int note) const
{
    const int pitch = positiveModulo(note, 12);
    for (int p : scale())
        if (p == pitch)
            return true;
    return false;
}

SpelledNote KeySignature::spell(int note) const
{
    const int pitch = positiveModulo(note, 12);
    // A fifth is also four letters up: two sharps give 8 mod 7 = 1, which is D.
    const int tonicLetter = positiveModulo(m_fifths * 4, 7);
    const std::array<int, 7> pitches = scale();
    // The scale comes before the naturals, so with seven flats key 71 becomes C♭5 and not B4.
    for (int degree = 0; degree < 7; ++degree) {
        if (pitches[degree] == pitch) {
            const int letter = (tonicLetter + degree) % 7;
            return written(note, letter, alterationOf(letter));
        }
    }
    for (int letter = 0; letter < 7; ++letter)
        if (NaturalPitch[letter] == pitch)
            return written(note, letter, 0);
    // What is left is a black key outside the scale: key 66 in F major looks for natural 7 and
    // becomes G♭4.
    const int alter = m_fifths < 0 ? -1 : 1;
    for (int letter = 0; letter < 7; ++letter)
        if (NaturalPitch[letter] == positiveModulo(pitch - alter, 12))
            return written(note, letter, alter);
    return written(note, 0, 0); // unreachable: every black key has a natural neighbour
}

std::array<int, 7> KeySignature::signatureLetters() const
{
    return m_fifths >= 0 ? SharpOrder : FlatOrder;
}

QString KeySignature::tonicName() const
{
    const int letter = positiveModulo(m_fifths * 4, 7);
    QString name(QChar(u"CDEFGAB"[letter]));
    const int alter = alterationOf(letter);
    if (alter > 0)
        name += QChar(0x266F);
    else if (alter < 0)
        name += QChar(0x266D);
    return name;
}

} // namespace notara
