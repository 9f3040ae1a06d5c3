#include "drill/PictureBox.h"
#include "app/MainWindow.h"
#include "keyboard/ComputerKeyboard.h"
#include "keyboard/PianoKeyboard.h"
#include "drill/NotePictures.h"
#include "drill/Pitch.h"
#include "keyboard/PianoKey.h"
#include "midi/MidiDevices.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"
#include "support/FakePlatform.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

using notara::app::MainWindow;
using notara::testing::FakePlatform;
using Bytes = notara::testing::FakeMidiBackend::Bytes;
using Sent = std::vector<Bytes>;

namespace {

const Bytes ProgramChange{0xC0, 0x00};
const Bytes AllNotesOff{0xB0, 0x7B, 0x00};
Bytes noteOn(int note) { return {0x90, static_cast<std::uint8_t>(note), 0x7F}; }

struct KeyRig {
    explicit KeyRig(bool outputPresent = true)
    {
        if (outputPresent)
            fake.midi.outputs = {"Synth"};
        form = std::make_unique<MainWindow>(fake.platform);
        form->show();
        fake.midi.sent.clear();
    }

    QPoint centreOf(int note)
    {
        auto* key = form->pianoKeyboard().key(note);
        // Low on the key, below any black key beside it.
        const QPoint local(key->width() / 2, key->height() - 10);
        return key->mapTo(form.get(), local);
    }
    QImage normalOf(int note) { return form->pianoKeyboard().key(note)->imageNormal(); }
    bool looksPressed(int note)
    {
        const auto& s = form->state();
        return normalOf(note) == (notara::drill::isNatural(note) ? s.whiteKeyDownPicture : s.blackKeyDownPicture);
    }
    QImage namePicture()
    {
        return form->findChild<notara::drill::PictureBox*>(QStringLiteral("namePicture"))->picture();
    }

    FakePlatform fake;
    std::unique_ptr<MainWindow> form;
};

// A keymap.conf beside the fake executable.
void writeKeyMap(FakePlatform& fake, const char* contents)
{
    QFile file(fake.folder.filePath(QStringLiteral("keymap.conf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

} // namespace

TEST(KeyPress, LeftClickSoundsThenClicksThenSilences)
{
    KeyRig rig;
    QWindow* window = rig.form->windowHandle();
    const QPoint at = rig.centreOf(60);
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    EXPECT_EQ(rig.fake.midi.sent, (Sent{ProgramChange, AllNotesOff, noteOn(0x3C)}));
    EXPECT_TRUE(rig.looksPressed(60));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    EXPECT_EQ(rig.fake.midi.sent, (Sent{ProgramChange, AllNotesOff, noteOn(0x3C), AllNotesOff}));
    EXPECT_FALSE(rig.looksPressed(60));
    EXPECT_EQ(rig.namePicture(), notara::drill::loadNotePicture(QStringLiteral("yinfu560")))
        << "the click reached the idle run";
}

TEST(KeyPress, BlackKeyShowsTheBlackPressedSkin)
{
    KeyRig rig;
    QWindow* window = rig.form->windowHandle();
    auto* key = rig.form->pianoKeyboard().key(37);
    const QPoint at = key->mapTo(rig.form.get(), QPoint(key->width() / 2, key->height() / 2));
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    EXPECT_EQ(rig.fake.midi.sent.back(), noteOn(0x25));
    EXPECT_TRUE(rig.looksPressed(37));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

TEST(KeyPress, ReleaseOffTheKeySoundsAndStopsButIsNoClick)
{
    KeyRig rig;
    QWindow* window = rig.form->windowHandle();
    const QImage nameBefore = rig.namePicture();
    const QPoint at = rig.centreOf(40);
    const QPoint away = at + QPoint(0, 200);
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseMove(window, away);
    QTest::mouseRelease(window, Qt::LeftButton, {}, away);
    EXPECT_EQ(rig.fake.midi.sent, (Sent{ProgramChange, AllNotesOff, noteOn(40), AllNotesOff}));
    EXPECT_FALSE(rig.looksPressed(40));
    EXPECT_EQ(rig.namePicture(), nameBefore);
}

TEST(KeyPress, RightClickDoesNothing)
{
    KeyRig rig;
    QWindow* window = rig.form->windowHandle();
    const QPoint at = rig.centreOf(60);
    QTest::mouseMove(window, at);
    QTest::mouseClick(window, Qt::RightButton, {}, at);
    EXPECT_TRUE(rig.fake.midi.sent.empty());
    EXPECT_FALSE(rig.looksPressed(60));
}

TEST(KeyPress, ClosedPortShowsTheKeyAndSendsNothing)
{
    KeyRig rig(false);
    ASSERT_FALSE(rig.form->midiDevices().outputOpen());
    QWindow* window = rig.form->windowHandle();
    const QPoint at = rig.centreOf(60);
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    EXPECT_TRUE(rig.looksPressed(60));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    EXPECT_TRUE(rig.fake.midi.sent.empty());
    EXPECT_TRUE(rig.fake.dialogs.shown.empty());
    EXPECT_EQ(rig.namePicture(), notara::drill::loadNotePicture(QStringLiteral("yinfu560")));
}

TEST(KeyPress, RejectedSendShowsTheErrorAfterThePictureChanged)
{
    KeyRig rig;
    rig.fake.midi.sendThrows = true;
    EXPECT_THROW(rig.form->pianoKeyboard().onKeyMouseDown(rig.form->pianoKeyboard().key(60), Qt::LeftButton,
                                                  notara::keyboard::ShiftFlag::Left, -1, -1),
                 notara::midi::MidiOutputError);
    EXPECT_TRUE(rig.looksPressed(60));
    EXPECT_TRUE(rig.fake.midi.sent.empty());
    // Through the key's own signal the error reaches the standard error box.
    emit rig.form->pianoKeyboard().key(62)->mouseDown(rig.form->pianoKeyboard().key(62), Qt::LeftButton,
                                            notara::keyboard::ShiftFlag::Left, 1, 1);
    ASSERT_EQ(rig.fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.fake.dialogs.shown[0].text, QStringLiteral("The device was removed."));
    EXPECT_FALSE(rig.looksPressed(62)) << "the box took the release, so the key is drawn at rest";
}

TEST(KeyPress, ABoxThatTookTheReleaseLeavesTheKeyAtRestUnderThePointer)
{
    KeyRig rig;
    rig.fake.midi.sendThrows = true;
    // A modal box takes the release: the button comes up over the box, and
    // the key never hears of it.
    QWidget box;
    box.setWindowModality(Qt::ApplicationModal);
    box.resize(40, 40);
    rig.fake.dialogs.whileShown = [&] {
        box.show();
        QTest::mouseRelease(box.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        box.hide();
    };
    QWindow* window = rig.form->windowHandle();
    const QPoint at = rig.centreOf(60);
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    ASSERT_EQ(rig.fake.dialogs.shown.size(), 1u);
    QTest::mouseMove(window, at + QPoint(1, 0)); // the pointer still lies over the key
    auto* key = rig.form->pianoKeyboard().key(60);
    EXPECT_FALSE(rig.looksPressed(60));
    EXPECT_EQ(key->pressState(), notara::keyboard::PressState::Up);
    EXPECT_EQ(key->currentPicture(), rig.form->state().whiteKeyPicture) << "drawn at rest, not with the pressed face";
}

TEST(KeyPress, NotAKeyOrNotTheLeftButtonIsIgnored)
{
    KeyRig rig;
    rig.form->pianoKeyboard().onKeyMouseDown(rig.form.get(), Qt::LeftButton, {}, 0, 0);
    rig.form->pianoKeyboard().onKeyMouseDown(rig.form->pianoKeyboard().key(60), Qt::MiddleButton, {}, 0, 0);
    rig.form->pianoKeyboard().onKeyMouseUp(rig.form->pianoKeyboard().key(60), Qt::RightButton, {}, 0, 0);
    EXPECT_TRUE(rig.fake.midi.sent.empty());
    EXPECT_FALSE(rig.looksPressed(60));
}

TEST(ComputerKeyboard, HeldKeysTogetherSoundOneNoteAtATime)
{
    KeyRig rig;
    QTest::keyPress(rig.form.get(), Qt::Key_Z);
    QTest::keyPress(rig.form.get(), Qt::Key_S);
    QTest::keyRelease(rig.form.get(), Qt::Key_Z);
    EXPECT_TRUE(rig.looksPressed(37)) << "S is still held";
    EXPECT_FALSE(rig.looksPressed(36));
    QTest::keyRelease(rig.form.get(), Qt::Key_S);
    EXPECT_EQ(rig.fake.midi.sent, (Sent{ProgramChange, AllNotesOff, noteOn(36), ProgramChange, AllNotesOff,
                                        noteOn(37), AllNotesOff, AllNotesOff}));
    EXPECT_FALSE(rig.looksPressed(37));
}

TEST(ComputerKeyboard, ShiftedKeysPlayAsTheirKeyAndRepeatsAreSwallowed)
{
    KeyRig rig;
    QTest::keyPress(rig.form.get(), Qt::Key_Less, Qt::ShiftModifier);
    EXPECT_EQ(rig.fake.midi.sent.back(), noteOn(48));
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Less, Qt::ShiftModifier, QString(), true);
    QApplication::sendEvent(rig.form.get(), &repeat);
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Less, Qt::ShiftModifier, QString(), true);
    QApplication::sendEvent(rig.form.get(), &repeatUp);
    EXPECT_EQ(rig.fake.midi.sent.size(), 3u) << "auto-repeats press nothing";
    QTest::keyRelease(rig.form.get(), Qt::Key_Less, Qt::ShiftModifier);
    EXPECT_EQ(rig.fake.midi.sent.size(), 4u);
    QTest::keyClick(rig.form.get(), Qt::Key_A);
    EXPECT_EQ(rig.fake.midi.sent.size(), 4u) << "A is not mapped";
}

TEST(ComputerKeyboard, KeysNeverAnswerTheDrill)
{
    KeyRig rig;
    rig.form->practiceRun().start();
    rig.form->practiceRun().onAdvance();
    // A target the default map reaches, so the check below means something.
    while (rig.form->practiceRun().target() > 67)
        rig.form->practiceRun().onAdvance();
    const int target = rig.form->practiceRun().target();
    rig.fake.midi.sent.clear();
    int pressed = 0;
    for (int code = 0; code < 223; ++code) {
        if (const auto index = rig.form->computerKeyboard().keyMap().keyIndexFor(code); index && *index + 36 == target) {
            rig.form->computerKeyboard().onKeyDown(code);
            rig.form->computerKeyboard().onKeyUp(code);
            ++pressed;
        }
    }
    ASSERT_GT(pressed, 0);
    EXPECT_EQ(rig.fake.midi.sent[2], noteOn(target)) << "the key was pressed and sounded";
    EXPECT_EQ(rig.form->practiceRun().rightCount(), 0);
    EXPECT_TRUE(rig.form->findChild<QWidget*>(QStringLiteral("answerMark"))->isHidden());
}

TEST(ComputerKeyboard, MapFileBesideTheExecutable)
{
    FakePlatform fake;
    fake.midi.outputs = {"Synth"};
    writeKeyMap(fake, "[Map]\n70=5\n65=999\n66=abc\n");
    MainWindow form(fake.platform);
    fake.midi.sent.clear();
    form.computerKeyboard().onKeyDown(70);
    EXPECT_EQ(fake.midi.sent.back(), noteOn(41));
    form.computerKeyboard().onKeyDown(65);
    form.computerKeyboard().onKeyDown(66);
    form.computerKeyboard().onKeyDown(100000);
    EXPECT_EQ(fake.midi.sent.size(), 3u) << "values that are no key index and codes beyond the table press nothing";
}

TEST(ComputerKeyboard, SecondPressOfAHeldKeyIsARepeatEvenUnmarked)
{
    KeyRig rig;
    QTest::keyPress(rig.form.get(), Qt::Key_M);
    QTest::keyPress(rig.form.get(), Qt::Key_M); // a repeat the platform did not mark
    QTest::keyRelease(rig.form.get(), Qt::Key_M);
    EXPECT_EQ(rig.fake.midi.sent, (Sent{ProgramChange, AllNotesOff, noteOn(0x2F), AllNotesOff}));
}

struct CodelessKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int note; // 0: plays nothing
};

class KeysOfTheirOwn : public ::testing::TestWithParam<CodelessKeyCase> { };

// Keypad, Super, Menu and Pause have codes of their own and play only what
// the map file gives them; a key with no code never plays slot 0.
TEST_P(KeysOfTheirOwn, PlayOnlyWhatTheMapGivesThem)
{
    const CodelessKeyCase& c = GetParam();
    FakePlatform fake;
    fake.midi.outputs = {"Synth"};
    writeKeyMap(fake, "[Map]\n0=5\n98=20\n");
    MainWindow form(fake.platform);
    form.show();
    fake.midi.sent.clear();
    QTest::keyPress(&form, c.key, c.modifiers);
    QTest::keyRelease(&form, c.key, c.modifiers);
    if (c.note == 0)
        EXPECT_TRUE(fake.midi.sent.empty());
    else
        EXPECT_EQ(fake.midi.sent, (Sent{ProgramChange, AllNotesOff, noteOn(c.note), AllNotesOff}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysOfTheirOwn,
    ::testing::Values(CodelessKeyCase{"keypadTwoMapped", Qt::Key_2, Qt::KeypadModifier, 56},
                      CodelessKeyCase{"keypadTwoWithoutNumLock", Qt::Key_Down, Qt::KeypadModifier, 56},
                      CodelessKeyCase{"digitRowTwo", Qt::Key_2, Qt::NoModifier, 49},
                      CodelessKeyCase{"keypadThreeUnmapped", Qt::Key_3, Qt::KeypadModifier, 0},
                      CodelessKeyCase{"keypadPlus", Qt::Key_Plus, Qt::KeypadModifier, 0},
                      CodelessKeyCase{"keypadComma", Qt::Key_Comma, Qt::KeypadModifier, 0},
                      CodelessKeyCase{"superLeft", Qt::Key_Super_L, Qt::NoModifier, 0},
                      CodelessKeyCase{"menu", Qt::Key_Menu, Qt::NoModifier, 0},
                      CodelessKeyCase{"pause", Qt::Key_Pause, Qt::NoModifier, 0},
                      CodelessKeyCase{"noCodeAtAll", Qt::Key_F13, Qt::NoModifier, 0}),
    [](const auto& info) { return std::string(info.param.name); });
