// A key pressed with the mouse or the computer keyboard: what it sounds,
// draws and answers.
#include "app/MainWindow.h"
#include "drill/NotePictures.h"
#include "widgets/PictureBox.h"
#include "keyboard/ComputerKeyboard.h"
#include "keyboard/KeyboardView.h"
#include "keyboard/PianoKeyboard.h"
#include "midi/MidiErrors.h"
#include "midi/MidiOutputPort.h"
#include "support/FakeMidiBackend.h"
#include "support/FakePlatform.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using notara::app::MainWindow;
using notara::AnswerInput;
using notara::keyboard::KeySkin;
using notara::keyboard::KeySource;
using notara::testing::FakePlatform;
using Bytes = notara::testing::FakeMidiBackend::Bytes;
using Sent = std::vector<Bytes>;
using Judged = std::vector<std::pair<int, AnswerInput>>;

namespace {

// The expected MIDI traffic, all on the first channel: over an open port a press sends program
// change 0, all notes off (controller 0x7B) and then a note-on, while a release sends all notes
// off alone, so no note-off message appears in the lists below.
const Bytes ProgramChange{0xC0, 0x00};
const Bytes AllNotesOff{0xB0, 0x7B, 0x00};
// Velocity is the maximum, 0x7F; the cast is needed because braces refuse to narrow an int to a
// byte.
Bytes noteOn(int note) { return {0x90, static_cast<std::uint8_t>(note), 0x7F}; }

// The piano on a plain widget, over the MIDI output the window would give it.
struct PianoRig {
    // With false the backend lists no device and the port is not opened, so a key can be pressed
    // but has nowhere to send. The list is filled before the open because device 0 has to exist by
    // then.
    explicit PianoRig(bool outputOpen = true)
    {
        if (outputOpen) {
            midi.outputs = {QStringLiteral("Synth")};
            output.setDeviceId(0);
            output.open();
        }
        piano.loadSkin(0);
        piano.createKeys(&area);
        // Keeps every judged answer in order, so a test can tell one click from none or two.
        piano.setJudge([this](int note, AnswerInput input) { judged.emplace_back(note, input); });
        area.resize(1152, 600);
        // The native window that window() hands out exists only once the widget is shown, so tests
        // that use the mouse assert exposed first.
        area.show();
        exposed = QTest::qWaitForWindowExposed(&area);
    }

    notara::keyboard::KeyboardView& view() const { return *piano.view(); }
    // The view draws from its own copy.
    const KeySkin& skin() const { return view().skin(); }
    // A point of the area that hits the key: low on a white one.
    QPoint pointOn(int note) const { return view().mapTo(&area, view().pointOn(note)); }
    // Mouse events go to the top-level window, not straight to the view, so that Qt's own hit
    // testing and mouse grab decide who receives them.
    QWindow* window() const { return area.windowHandle(); }

    // The order of these members matters: output refers to midi, and piano to output and to the
    // members its callbacks fill, so each is built after what it uses and destroyed before it.
    notara::testing::FakeMidiBackend midi;
    notara::midi::MidiOutputPort output{midi};
    QWidget area;
    Judged judged;
    QStringList errors;
    // Runs while the error is shown, as a modal box's own event loop would.
    std::function<void()> whileErrorShown;
    // Runs inside the mouse press whose send failed, so whatever whileErrorShown does happens
    // before that press has been handled to its end.
    notara::keyboard::PianoKeyboard piano{output, [this](const QString& e) {
        errors << e;
        if (whileErrorShown)
            whileErrorShown();
    }};
    bool exposed = false;
};

// The window, for what it wires: the key map beside the executable and the
// run the keys answer.
struct WindowRig {
    WindowRig()
    {
        // The device is listed before the window is built, because the window opens its port at
        // start-up. Clearing afterwards drops what start-up sent, so tests compare only the
        // messages their keys cause.
        fake.midi.outputs = {"Synth"};
        form = std::make_unique<MainWindow>(fake.platform);
        form->show();
        fake.midi.sent.clear();
    }

    bool looksPressed(int note) const { return form->pianoKeyboard().view()->looksPressed(note); }
    QImage namePicture() const
    {
        return form->findChild<notara::widgets::PictureBox*>(QStringLiteral("namePicture"))->picture();
    }

    // Declared before the window so that it outlives it: the window works on this platform until
    // it is destroyed.
    FakePlatform fake;
    std::unique_ptr<MainWindow> form;
};

// A keymap.conf beside the fake executable.
void writeKeyMap(FakePlatform& fake, const char* contents)
{
    // The file is flushed and closed when this function returns, so call it before building the
    // window that is to read the map.
    QFile file(fake.folder.filePath(QStringLiteral("keymap.conf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

struct MouseCase {
    const char* name;
    int note;
    Qt::MouseButton button;
    // Released 150 px below the press, off the keys.
    bool releaseOff;
    bool outputOpen;
    // Checked while the button is still down; sentInAll is checked after the release and is
    // cumulative, so it repeats these messages and adds the final silence.
    Sent sentOnPress;
    Sent sentInAll;
    bool clicked;
    // The skin's picture the key shows while the button is down on it.
    QImage KeySkin::*pictureWhileDown;
};

// Makes a failing case print its name; without it the test library would dump the struct's raw
// bytes.
void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class KeyMouse : public ::testing::TestWithParam<MouseCase> {};

TEST_P(KeyMouse, APressSoundsAndDrawsAndOnlyAClickAnswers)
{
    const MouseCase& c = GetParam();
    PianoRig rig(c.outputOpen);
    ASSERT_TRUE(rig.exposed);
    const QPoint at = rig.pointOn(c.note);
    const QPoint releaseAt = c.releaseOff ? at + QPoint(0, 150) : at;
    QTest::mouseMove(rig.window(), at);
    QTest::mousePress(rig.window(), c.button, {}, at);
    EXPECT_EQ(rig.midi.sent, c.sentOnPress);
    // Compares addresses, not pixels: this proves which of the skin's pictures is in use even if
    // two of them looked alike. It works because pictureOf returns a reference into the skin that
    // the view owns.
    EXPECT_EQ(&rig.view().pictureOf(c.note), &(rig.skin().*c.pictureWhileDown));
    if (c.releaseOff) {
        // The note sounds on until the release: off the key, the key keeps
        // its pressed picture but loses the sunken face.
        QTest::mouseMove(rig.window(), releaseAt);
        EXPECT_FALSE(rig.view().pressedLook(c.note));
        EXPECT_EQ(&rig.view().pictureOf(c.note), &rig.skin().pressed(c.note));
    }
    // Qt keeps sending the mouse to the widget that took the press until the button comes up, so
    // the view hears this release even when it lands 150 px below the key.
    QTest::mouseRelease(rig.window(), c.button, {}, releaseAt);

    EXPECT_EQ(rig.midi.sent, c.sentInAll);
    // Answering is separate from sounding: a closed port sends nothing yet the click is judged,
    // while a release off the key has sounded its note and is not judged.
    EXPECT_EQ(rig.judged, c.clicked ? (Judged{{c.note, AnswerInput::Mouse}}) : Judged{});
    EXPECT_EQ(&rig.view().pictureOf(c.note), &rig.skin().rest(c.note)) << "at rest after the release";
    EXPECT_FALSE(rig.piano.model().isDown(c.note));
    EXPECT_TRUE(rig.errors.isEmpty()) << rig.errors.join('\n').toStdString();
}

// The two black keys, 37 and 61, need the black pictures and the others the white ones. For the
// buttons that do nothing, the picture expected while down is the rest picture and both message
// lists are empty.
INSTANTIATE_TEST_SUITE_P(
    Piano, KeyMouse,
    ::testing::Values(
        MouseCase{"LeftClickSoundsThenClicksThenSilences", 60, Qt::LeftButton, false, true,
                  {ProgramChange, AllNotesOff, noteOn(0x3C)}, {ProgramChange, AllNotesOff, noteOn(0x3C), AllNotesOff},
                  true, &KeySkin::whitePressed},
        MouseCase{"BlackKeyShowsTheBlackPressedPicture", 37, Qt::LeftButton, false, true,
                  {ProgramChange, AllNotesOff, noteOn(0x25)}, {ProgramChange, AllNotesOff, noteOn(0x25), AllNotesOff},
                  true, &KeySkin::blackPressed},
        MouseCase{"ReleaseOffTheKeySoundsAndStopsButIsNoClick", 40, Qt::LeftButton, true, true,
                  {ProgramChange, AllNotesOff, noteOn(40)}, {ProgramChange, AllNotesOff, noteOn(40), AllNotesOff},
                  false, &KeySkin::whitePressed},
        MouseCase{"RightClickDoesNothing", 60, Qt::RightButton, false, true, {}, {}, false, &KeySkin::whiteRest},
        MouseCase{"MiddleClickDoesNothing", 61, Qt::MiddleButton, false, true, {}, {}, false, &KeySkin::blackRest},
        MouseCase{"ClosedPortShowsTheKeyAndSendsNothing", 60, Qt::LeftButton, false, false, {}, {}, true,
                  &KeySkin::whitePressed}),
    [](const ::testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

// Calling play directly lets the exception reach the test; a press with the mouse ends in the
// error callback instead. The key is drawn before the send, so it still looks pressed after the
// throw.
TEST(KeyPress, RejectedSendThrowsAfterThePictureChanged)
{
    PianoRig rig;
    rig.midi.sendThrows = true;
    EXPECT_THROW(rig.piano.play(60, KeySource::Mouse), notara::midi::MidiOutputError);
    EXPECT_TRUE(rig.view().looksPressed(60));
    EXPECT_TRUE(rig.midi.sent.empty());
}

// The whole box episode happens inside mousePress: the send fails, the callback shows the box, the
// box takes the release and closes, and only then does the press handler go on. The key has to
// come to rest there, since no release will follow.
TEST(KeyPress, ABoxThatTookTheReleaseLeavesTheKeyAtRestUnderThePointer)
{
    PianoRig rig;
    ASSERT_TRUE(rig.exposed);
    rig.midi.sendThrows = true;
    // A modal box takes the release: the button comes up over the box, and
    // the key never hears of it.
    QWidget box;
    // While a modal window is open Qt keeps mouse input from the other windows, so the piano
    // cannot receive the release.
    box.setWindowModality(Qt::ApplicationModal);
    box.resize(40, 40);
    rig.whileErrorShown = [&] {
        box.show();
        QTest::mouseRelease(box.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        box.hide();
    };
    const QPoint at = rig.pointOn(60);
    QTest::mouseMove(rig.window(), at);
    QTest::mousePress(rig.window(), Qt::LeftButton, {}, at);
    // Exactly one error proves that the callback, and with it the box, really ran; otherwise the
    // checks below would say nothing about a lost release.
    ASSERT_EQ(rig.errors, QStringList{QStringLiteral("The device was removed.")});
    QTest::mouseMove(rig.window(), at + QPoint(1, 0)); // the pointer still lies over the key
    EXPECT_FALSE(rig.piano.model().isDown(60));
    // Zero means that no key is grabbed; a grab left behind would tie later mouse moves to key 60.
    EXPECT_EQ(rig.view().grabbedKey(), 0);
    EXPECT_FALSE(rig.view().pressedLook(60)) << "drawn at rest, not with the pressed face";
    EXPECT_EQ(&rig.view().pictureOf(60), &rig.skin().whiteRest);
    EXPECT_TRUE(rig.judged.empty());
}

// No run is started here, so the changed name picture shows that the window passes a judged click
// on to an idle run as well.
TEST(KeyPress, AClickOnTheWindowsKeysReachesTheRun)
{
    WindowRig rig;
    notara::keyboard::KeyboardView* view = rig.form->pianoKeyboard().view();
    const QPoint at = view->mapTo(rig.form.get(), view->pointOn(60));
    QTest::mouseMove(rig.form->windowHandle(), at);
    QTest::mouseClick(rig.form->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(rig.fake.midi.sent, (Sent{ProgramChange, AllNotesOff, noteOn(0x3C), AllNotesOff}));
    EXPECT_EQ(rig.namePicture(), notara::drill::loadNotePicture(QStringLiteral("yinfu560")))
        << "the click reached the idle run";
}

} // namespace

// Z plays 36 and S plays 37. Letting go of Z must put only key 36 to rest, because the model keeps
// track of which key is held by what.
TEST(ComputerKeyboard, HeldKeysTogetherSoundOneNoteAtATime)
{
    WindowRig rig;
    QTest::keyPress(rig.form.get(), Qt::Key_Z);
    QTest::keyPress(rig.form.get(), Qt::Key_S);
    QTest::keyRelease(rig.form.get(), Qt::Key_Z);
    EXPECT_TRUE(rig.looksPressed(37)) << "S is still held";
    EXPECT_EQ(rig.form->pianoKeyboard().model().sourceOf(37), KeySource::ComputerKey);
    EXPECT_FALSE(rig.looksPressed(36));
    QTest::keyRelease(rig.form.get(), Qt::Key_S);
    // Three messages for each press and one for each release: 3 + 3 + 1 + 1 = 8.
    EXPECT_EQ(rig.fake.midi.sent, (Sent{ProgramChange, AllNotesOff, noteOn(36), ProgramChange, AllNotesOff,
                                        noteOn(37), AllNotesOff, AllNotesOff}));
    EXPECT_FALSE(rig.looksPressed(37));
}

// With Shift held, Qt reports the character, here Key_Less, and not the unshifted key, so the
// lookup has to lead back to the same piano key, note 48.
TEST(ComputerKeyboard, ShiftedKeysPlayAsTheirKeyAndRepeatsAreSwallowed)
{
    WindowRig rig;
    QTest::keyPress(rig.form.get(), Qt::Key_Less, Qt::ShiftModifier);
    EXPECT_EQ(rig.fake.midi.sent.back(), noteOn(48));
    // Built by hand because QTest::keyPress cannot set the auto-repeat flag, the last argument. Qt
    // marks repeated releases too, and one that was obeyed would silence a key still held.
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

// Pressing the right note is the strictest check: if computer keys were judged, this press would
// raise the right count and show the mark.
TEST(ComputerKeyboard, KeysNeverAnswerTheDrill)
{
    WindowRig rig;
    rig.form->practiceRun().start();
    rig.form->practiceRun().onAdvance();
    // A target the default map reaches, so the check below means something.
    while (rig.form->practiceRun().target() > 67)
        rig.form->practiceRun().onAdvance();
    // Taken once, so that the loop below keeps looking for the same note whatever the presses do.
    const int target = rig.form->practiceRun().target();
    rig.fake.midi.sent.clear();
    int pressed = 0;
    // Key indexes count from note 36, so a target of 41 is index 5. Every code that maps to the
    // target is pressed, since several may share one index.
    for (int code = 0; code < 223; ++code) {
        if (const auto index = rig.form->computerKeyboard().keyMap().keyIndexFor(code); index && *index + 36 == target) {
            rig.form->computerKeyboard().onKeyDown(code);
            rig.form->computerKeyboard().onKeyUp(code);
            ++pressed;
        }
    }
    ASSERT_GT(pressed, 0);
    // The third message after the clear is the note-on, behind the program change and all notes
    // off; the assertion above ensures that something was sent before this index is read.
    EXPECT_EQ(rig.fake.midi.sent[2], noteOn(target)) << "the key was pressed and sounded";
    EXPECT_EQ(rig.form->practiceRun().rightCount(), 0);
    EXPECT_TRUE(rig.form->findChild<QWidget*>(QStringLiteral("answerMark"))->isHidden());
}

// Code 70 is mapped to index 5, which sounds 36 + 5 = 41. The other two entries, an index far too
// high and a word, must leave their codes silent.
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

// The repeat is recognised by the key already being held, not by Qt's flag, so two presses and one
// release give the messages of a single stroke.
TEST(ComputerKeyboard, SecondPressOfAHeldKeyIsARepeatEvenUnmarked)
{
    WindowRig rig;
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
    // Slot 0 is mapped on purpose: a key without a code that was looked up as 0 would sound 36 + 5
    // = 41 and fail its case. Code 98 gives 36 + 20 = 56.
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

// Keypad 2 must reach code 98 with or without Num Lock, though Qt then reports Key_Down. The digit
// row's 2 has no line in the file and still plays 49, so the file adds to the default map and does
// not replace it.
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
