#include "core/Error.h"
#include "drill/NotePictures.h"
#include "drill/Pitch.h"

#include <gtest/gtest.h>

using namespace notara::drill;

TEST(Pitch, PredicatesOnNoteAndPictureNumbers)
{
    struct Case {
        int number;
        bool natural;
        bool treble;
    };
    const Case cases[] = {
        {60, true, true},   {61, false, true},  {196, true, true},  {237, false, false},
        {471, true, true},  {151, false, false}, {152, true, true}, {251, false, false},
        {252, true, true},  {336, true, false}, {367, true, false}, {368, false, true},
        {467, true, false}, {468, false, true}, {536, true, true},  {596, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(isNatural(c.number), c.natural);
        EXPECT_EQ(isTreblePicture(c.number), c.treble);
    }
}

TEST(Pitch, OctaveGroups)
{
    const std::pair<int, int> cases[] = {{36, 3}, {47, 3}, {48, 4}, {60, 5}, {71, 5}, {72, 6}, {95, 7}, {96, 8}};
    for (auto [note, group] : cases)
        EXPECT_EQ(octaveGroup(note), group) << note;
}

namespace {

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
    showNotePictures(target, 160, false, false);
    EXPECT_EQ(target.staffShows, 1);
    EXPECT_EQ(target.nameShows, 0);
    EXPECT_EQ(target.staff, loadNotePicture(QStringLiteral("YINFU160")));
}

TEST(showNotePictures, PanelShownAlsoLoadsTheName)
{
    RecordingSlots target;
    showNotePictures(target, 461, false, true);
    EXPECT_EQ(target.staff, loadNotePicture(QStringLiteral("YINFU461")));
    EXPECT_EQ(target.name, loadNotePicture(QStringLiteral("YINFU561")));
}

TEST(showNotePictures, NameOnlyLeavesTheStaffSlotAlone)
{
    RecordingSlots target;
    showNotePictures(target, 61, true, false);
    EXPECT_EQ(target.staffShows, 0);
    EXPECT_EQ(target.name, loadNotePicture(QStringLiteral("yinfu561")));
}

TEST(showNotePictures, UnknownPictureKeepsTheSlotAndRaises)
{
    RecordingSlots target;
    EXPECT_THROW(showNotePictures(target, 197, false, false), notara::ResourceNotFound);
    EXPECT_EQ(target.staffShows, 0);
}
