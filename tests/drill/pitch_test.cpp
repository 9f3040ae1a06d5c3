/*
 * Pins down the fixed mappings from note numbers to key colours and octave groups, and from
 * chapters and staff pictures to the integers they are stored as. The mapping tests run tables of
 * literal values, and the stored codes are checked in both directions, so a renumbering that would
 * misread saved data fails here. The last tests pass a recording implementation of PictureSlots to
 * the display functions, then compare what each slot received with the picture loaded directly by
 * resource name.
 */
#include "core/Error.h"
#include "drill/Chapter.h"
#include "drill/NotePictures.h"
#include "core/Pitch.h"

#include <gtest/gtest.h>

using namespace notara;
using namespace notara::drill;

TEST(Pitch, NaturalsAreTheWhiteKeys)
{
    // The position within the octave decides the colour: 58 is 4 * 12 + 10, a black key, while 47
    // is 3 * 12 + 11, a white one. 36 and 96 are also the lowest and highest notes that the
    // picture table below accepts.
    const std::pair<int, bool> cases[] = {{36, true}, {37, false}, {47, true}, {58, false},
                                          {60, true}, {61, false}, {70, false}, {96, true}};
    for (auto [note, natural] : cases) {
        EXPECT_EQ(isNatural(note), natural) << note;
        EXPECT_EQ(keyColourOf(note), natural ? KeyColour::White : KeyColour::Black) << note;
    }
}

// Settings and history keep a chapter as its code; every code is read back as
// the chapter it was written from, and a code that names none as none.
TEST(StoredCodes, ChapterCodesBothWays)
{
    const std::pair<Chapter, int> chapters[] = {
        {Chapter::AllNotes, 0}, {Chapter::TrebleNaturals, 1}, {Chapter::BassNaturals, 2},
        {Chapter::BothNaturals, 3}, {Chapter::TrebleWithAccidentals, 4}, {Chapter::BassWithAccidentals, 5},
        {Chapter::GreatOctave, 11}, {Chapter::SmallOctave, 12}, {Chapter::OneLineOctave, 13},
        {Chapter::TwoLineOctave, 14}, {Chapter::ThreeLineOctave, 15}, {Chapter::FourLineOctave, 16},
        {Chapter::WeakNotes, 100},
    };
    for (auto [chapter, code] : chapters) {
        EXPECT_EQ(chapterCode(chapter), code);
        // The result is an optional, so a code that is wrongly rejected fails the comparison
        // instead of being dereferenced.
        EXPECT_EQ(chapterFromCode(code), chapter) << code;
    }
    // These probe both ends and the gaps in the numbering: 6, 7 and 10 lie between 5 and 11, 17
    // and 99 between 16 and 100.
    for (int code : {-1, 6, 7, 10, 17, 99, 101, 1000})
        EXPECT_EQ(chapterFromCode(code), std::nullopt) << code;
}

// The history and the resources name a staff picture by 100 times its style
// (1 to 4) plus its note; the style and the note decide the clef.
TEST(StoredCodes, PictureNumbersBothWays)
{
    using enum PictureStyle;
    struct Case {
        int number;
        NotePicture picture;
        Clef clef;
        Spelling spelling;
    };
    // Rows sit on both sides of each clef change: 51 to 52 for the low split, 67 to 68 for the
    // high one. 367 is style 3 with note 67, still bass, though a low-split style would already
    // put that note in the treble.
    const Case cases[] = {
        {136, {SharpsLowSplit, 36}, Clef::Bass, Spelling::Sharps},
        {151, {SharpsLowSplit, 51}, Clef::Bass, Spelling::Sharps},
        {152, {SharpsLowSplit, 52}, Clef::Treble, Spelling::Sharps},
        {196, {SharpsLowSplit, 96}, Clef::Treble, Spelling::Sharps},
        {237, {FlatsLowSplit, 37}, Clef::Bass, Spelling::Flats},
        {251, {FlatsLowSplit, 51}, Clef::Bass, Spelling::Flats},
        {252, {FlatsLowSplit, 52}, Clef::Treble, Spelling::Flats},
        {336, {SharpsHighSplit, 36}, Clef::Bass, Spelling::Sharps},
        {367, {SharpsHighSplit, 67}, Clef::Bass, Spelling::Sharps},
        {368, {SharpsHighSplit, 68}, Clef::Treble, Spelling::Sharps},
        {467, {FlatsHighSplit, 67}, Clef::Bass, Spelling::Flats},
        {468, {FlatsHighSplit, 68}, Clef::Treble, Spelling::Flats},
        {471, {FlatsHighSplit, 71}, Clef::Treble, Spelling::Flats},
        {496, {FlatsHighSplit, 96}, Clef::Treble, Spelling::Flats},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.picture.storedNumber(), c.number);
        EXPECT_EQ(NotePicture::fromStoredNumber(c.number), c.picture);
        EXPECT_EQ(c.picture.clef(), c.clef);
        EXPECT_EQ(c.picture.spelling(), c.spelling);
    }
    // No style, a note off the keyboard, a numbered-notation picture, garbage.
    for (int number : {-160, 0, 60, 100, 135, 197, 199, 435, 497, 536, 560, 1060})
        EXPECT_EQ(NotePicture::fromStoredNumber(number), std::nullopt) << number;
}

TEST(Pitch, OctaveGroups)
{
    // The group is the note divided by 12, rounded down: 71 gives 5 and 72 gives 6.
    const std::pair<int, int> cases[] = {{36, 3}, {47, 3}, {48, 4}, {60, 5}, {71, 5}, {72, 6}, {95, 7}, {96, 8}};
    for (auto [note, group] : cases)
        EXPECT_EQ(octaveGroup(note), group) << note;
}

namespace {

// Counts the calls as well as keeping the last image, because an image alone can't tell an
// untouched slot from one that was handed an empty picture.
struct RecordingSlots final : PictureSlots {
    void showStaffPicture(const QImage& picture) override { staff = picture; ++staffShows; }
    void showNamePicture(const QImage& picture) override { name = picture; ++nameShows; }
    QImage staff;
    QImage name;
    int staffShows = 0;
    int nameShows = 0;
};

} // namespace

TEST(showNotePictures, PanelHiddenChangesOnlyTheStaffSlot)
{
    RecordingSlots target;
    showNotePictures(target, {PictureStyle::SharpsLowSplit, 60}, false);
    EXPECT_EQ(target.staffShows, 1);
    EXPECT_EQ(target.nameShows, 0);
    EXPECT_EQ(target.staff, loadNotePicture(QStringLiteral("YINFU160")));
}

TEST(showNotePictures, PanelShownAlsoLoadsTheName)
{
    RecordingSlots target;
    showNotePictures(target, {PictureStyle::FlatsHighSplit, 61}, true);
    EXPECT_EQ(target.staff, loadNotePicture(QStringLiteral("YINFU461")));
    // A name picture is numbered 500 plus the note whatever the staff style, so 61 gives 561
    // beside staff picture 461.
    EXPECT_EQ(target.name, loadNotePicture(QStringLiteral("YINFU561")));
}

TEST(showNotePictures, NameOnlyLeavesTheStaffSlotAlone)
{
    RecordingSlots target;
    showNoteName(target, 61);
    EXPECT_EQ(target.staffShows, 0);
    EXPECT_EQ(target.name, loadNotePicture(QStringLiteral("yinfu561")));
}

TEST(showNotePictures, UnknownPictureKeepsTheSlotAndRaises)
{
    RecordingSlots target;
    // Note 97 is one past the highest picture. The load has to fail before the slot is called,
    // otherwise the count below would not stay 0.
    EXPECT_THROW(showNotePictures(target, {PictureStyle::SharpsLowSplit, 97}, false), notara::ResourceNotFound);
    EXPECT_EQ(target.staffShows, 0);
}
