#pragma once

// How a key number is written: its letter, its sign and its octave, in a
// major key. The staff drawing and the line generator both speak this.

#include <QString>

#include <array>

namespace notara {

enum class Clef { Treble, Bass };
enum class Spelling { Sharps, Flats };
// One staff, or the grand staff: treble above bass, split at middle C.
enum class StaffKind { Treble, Bass, Grand };

// A written note: letter 0 to 6 for C to B, alter -1 flat, 0 natural, +1
// sharp, octave as in scientific pitch (C4 is middle C). B♯3 is key 60 and
// C♭5 key 71: the octave belongs to the letter.
struct SpelledNote {
    int letter = 0;
    int alter = 0;
    int octave = 4;

    // Diatonic steps from C0; the staff position depends on this alone.
    constexpr int diatonicNumber() const { return octave * 7 + letter; }
    int keyNumber() const;
    // "E♭4", "F♯5", "C4".
    QString name() const;
    bool operator==(const SpelledNote&) const = default;
};

// A major key by its place on the circle of fifths: 0 is C major, 1 to 7 the
// keys with that many sharps (G to C♯), -1 to -7 those with that many flats
// (F to C♭).
class KeySignature {
public:
    static constexpr int MostFifths = 7;
    static constexpr int KeyCount = 2 * MostFifths + 1;

    constexpr KeySignature() = default;
    // Out of range is clamped: a stored key from elsewhere is never trusted.
    constexpr explicit KeySignature(int fifths)
        : m_fifths(fifths < -MostFifths ? -MostFifths : fifths > MostFifths ? MostFifths : fifths)
    {
    }

    constexpr int fifths() const { return m_fifths; }
    // The signature's own alteration of a letter: +1 where it has a sharp,
    // -1 where it has a flat, else 0.
    int alterationOf(int letter) const;
    // The pitch class of the tonic, 0 for C.
    int tonic() const;
    // The seven pitch classes of the scale, from the tonic up.
    std::array<int, 7> scale() const;
    bool contains(int note) const;
    // A note of the scale is spelt as the scale spells it. Another takes a
    // natural where one of the key's letters gives it, else a sharp in the
    // sharp keys and C major and a flat in the flat keys.
    SpelledNote spell(int note) const;
    Spelling spelling() const { return m_fifths < 0 ? Spelling::Flats : Spelling::Sharps; }
    // The letters in the order a signature writes them, sharps or flats as
    // this key has; the first |fifths()| are the ones it alters.
    std::array<int, 7> signatureLetters() const;

    // The tonic's English name: "C", "F♯", "B♭"...
    QString tonicName() const;

    bool operator==(const KeySignature&) const = default;

private:
    int m_fifths = 0;
};

} // namespace notara
