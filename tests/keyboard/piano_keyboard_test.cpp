// The piano on its own, in a plain widget: what each way of pressing a key
// draws, sounds and judges.
#include "keyboard/KeyNameSlide.h"
#include "keyboard/KeyboardView.h"
#include "keyboard/PianoKeyboard.h"
#include "widgets/PictureButton.h"
#include "midi/MidiOutputPort.h"
#include "support/FakeMidiBackend.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace notara::keyboard;
using notara::widgets::ButtonStyle;
using notara::widgets::PictureButton;
using notara::AnswerInput;
using notara::testing::FakeMidiBackend;
using Bytes = FakeMidiBackend::Bytes;
using Sent = std::vector<Bytes>;

namespace {

const Bytes ProgramChange{0xC0, 0x00};
const Bytes AllNotesOff{0xB0, 0x7B, 0x00};
// The cast is needed because braces refuse to narrow an int to a byte. A MIDI data byte ends at
// 127, and the keyboard's notes, up to 96, stay below that.
Bytes noteOn(int note) { return {0x90, static_cast<std::uint8_t>(note), 0x7F}; }

struct Rig {
    FakeMidiBackend backend;
    notara::midi::MidiOutputPort output{backend};
    QWidget area;
    std::vector<std::pair<int, AnswerInput>> judged;
    QStringList errors;
    // Declared last and so destroyed first, while the output it was given, the area that holds its
    // widgets and the lists its callbacks write to still exist.
    PianoKeyboard piano{output, [this](const QString& e) { errors << e; }};

    Rig()
    {
        // One output is listed before id 0 is chosen and opened. Opening records no message: the
        // tests that expect nothing sent start from this same open port.
        backend.outputs = {QStringLiteral("Synth")};
        output.setDeviceId(0);
        output.open();
        // The skin comes first because its sizes decide where the strip and the keys go.
        piano.loadSkin(0);
        piano.createStrip(&area);
        piano.createKeys(&area);
        piano.setJudge([this](int note, AnswerInput input) { judged.emplace_back(note, input); });
    }
    bool drawnDown(int note) const { return piano.view()->looksPressed(note); }
};

// Each way a key goes down: what it draws, with which source, and what it
// sounds.
struct PressCase {
    const char* name;
    // The two calls are passed in because the pairs differ: play goes with release, while
    // showPressed goes with showReleased.
    std::function<void(PianoKeyboard&, int)> press;
    std::function<void(PianoKeyboard&, int)> release;
    KeySource source;
    bool sounds;
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class KeyDown : public ::testing::TestWithParam<PressCase> {};

TEST_P(KeyDown, DrawsTheKeyAndSoundsOnlyWhatThePianoPlays)
{
    const PressCase& c = GetParam();
    Rig rig;
    c.press(rig.piano, 64);
    EXPECT_TRUE(rig.drawnDown(64));
    EXPECT_EQ(rig.piano.model().sourceOf(64), c.source);
    c.release(rig.piano, 64);
    EXPECT_FALSE(rig.drawnDown(64));
    // A press sends the program change and all notes off before its note on, and the release sends
    // all notes off again instead of a note off. For note 64 that is C0 00, B0 7B 00, 90 40 7F, B0
    // 7B 00. The MIDI keyboard case expects an empty list.
    EXPECT_EQ(rig.backend.sent, c.sounds ? (Sent{ProgramChange, AllNotesOff, noteOn(64), AllNotesOff}) : Sent{});
    EXPECT_TRUE(rig.judged.empty()) << "pressing is not answering";
    EXPECT_TRUE(rig.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Sources, KeyDown,
    ::testing::Values(
        PressCase{"Mouse", [](PianoKeyboard& p, int n) { p.play(n, KeySource::Mouse); },
                  [](PianoKeyboard& p, int n) { p.release(n); }, KeySource::Mouse, true},
        PressCase{"ComputerKey", [](PianoKeyboard& p, int n) { p.play(n, KeySource::ComputerKey); },
                  [](PianoKeyboard& p, int n) { p.release(n); }, KeySource::ComputerKey, true},
        PressCase{"Reveal", [](PianoKeyboard& p, int n) { p.play(n, KeySource::Reveal); },
                  [](PianoKeyboard& p, int n) { p.release(n); }, KeySource::Reveal, true},
        // A MIDI keyboard sounds itself through the pass-through.
        PressCase{"MidiKeyboard", [](PianoKeyboard& p, int n) { p.showPressed(n); },
                  [](PianoKeyboard& p, int n) { p.showReleased(n); }, KeySource::MidiKeyboard, false}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST(PianoKeyboard, AClosedOutputDrawsThePressAndSendsNothing)
{
    Rig rig;
    // The press must still be drawn with nothing to play on, and a closed output is not reported
    // as an error.
    rig.output.close();
    rig.piano.play(60, KeySource::Mouse);
    EXPECT_TRUE(rig.drawnDown(60));
    rig.piano.release(60);
    EXPECT_FALSE(rig.drawnDown(60));
    EXPECT_TRUE(rig.backend.sent.empty());
    EXPECT_TRUE(rig.errors.isEmpty());
}

TEST(PianoKeyboard, NotesOffTheKeyboardPlayNothing)
{
    Rig rig;
    for (int note : {35, 97, 0}) {
        rig.piano.play(note, KeySource::Mouse);
        rig.piano.release(note);
        rig.piano.showPressed(note);
    }
    EXPECT_TRUE(rig.backend.sent.empty());
    EXPECT_TRUE(rig.errors.isEmpty());
}

TEST(PianoKeyboard, ClicksAndMidiAnswersAreJudgedOnlyForKeysItHasWithTheirSource)
{
    Rig rig;
    // clickKey plays the key and has it judged, while midiKeyPressed is judged without playing:
    // the bytes expected below hold note 50 and nothing for 96.
    rig.piano.view()->clickKey(50);
    rig.piano.view()->clickKey(97);
    rig.piano.midiKeyPressed(96);
    rig.piano.midiKeyPressed(97);
    rig.piano.midiKeyPressed(35);
    const std::vector<std::pair<int, AnswerInput>> expected{{50, AnswerInput::Mouse}, {96, AnswerInput::Midi}};
    EXPECT_EQ(rig.judged, expected);
    // An assistive tool's click is a whole click: the key sounds and comes up.
    const Sent sounded{ProgramChange, AllNotesOff, noteOn(50), AllNotesOff};
    EXPECT_EQ(rig.backend.sent, sounded);
    EXPECT_FALSE(rig.piano.model().isDown(50));
}

TEST(PianoKeyboard, EveryPressFirstRunsTheHookThatSendsHeldBackReleases)
{
    Rig rig;
    std::vector<Bytes> sentBeforeHook;
    int hooks = 0;
    rig.piano.setBeforePress([&] {
        ++hooks;
        // A copy of what was sent up to this moment; it stays empty if the hook runs before the
        // press's first message.
        sentBeforeHook = rig.backend.sent;
    });
    rig.piano.play(48, KeySource::ComputerKey);
    EXPECT_EQ(hooks, 1);
    EXPECT_TRUE(sentBeforeHook.empty()) << "the hook runs before the press sounds";
    rig.piano.release(48);
    EXPECT_EQ(hooks, 1) << "releases do not run it";
    rig.piano.showPressed(50);
    EXPECT_EQ(hooks, 2) << "nor is a MIDI keyboard's press any different";
    rig.piano.showReleased(50);
    EXPECT_EQ(hooks, 2);
}

TEST(PianoKeyboard, AKeyShownAtRestIsLetGoWithoutASound)
{
    Rig rig;
    rig.piano.play(62, KeySource::ComputerKey);
    // Drops the press's own messages, so whatever is found afterwards comes from showAtRest. A
    // plain release would have added all notes off.
    rig.backend.sent.clear();
    rig.piano.showAtRest(62);
    EXPECT_FALSE(rig.piano.model().isDown(62));
    EXPECT_FALSE(rig.drawnDown(62));
    EXPECT_TRUE(rig.backend.sent.empty());
}

struct SkinCase {
    int sizeClass;
    QSize white;
    QSize black;
    QSize strip;
};

void PrintTo(const SkinCase& c, std::ostream* os) { *os << "class " << c.sizeClass; }

class PianoSkin : public ::testing::TestWithParam<SkinCase> {};

// The keys stand on the area from y 330, the strip right under them.
TEST_P(PianoSkin, KeysAndStripStandWhereTheSizeClassPutsThem)
{
    const SkinCase c = GetParam();
    FakeMidiBackend backend;
    notara::midi::MidiOutputPort output{backend};
    QWidget area;
    // Built without Rig, which loads class 0 for itself. The output is not opened, since places
    // and sizes need no sound.
    PianoKeyboard piano{output, {}};
    piano.loadSkin(c.sizeClass);
    piano.createStrip(&area);
    piano.createKeys(&area);

    KeyboardView* view = piano.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &area);
    EXPECT_EQ(view->geometry(), QRect(QPoint(0, 330), QSize(36 * c.white.width(), c.white.height())));
    int white = 0;
    int black = 0;
    // Sorts the 61 keys by size: five octaves of 7 white and 5 black keys plus the top white one
    // make 5 * 7 + 1 = 36 and 5 * 5 = 25.
    for (int note = 36; note <= 96; ++note) {
        const QSize size = view->keyRect(note).size();
        EXPECT_EQ(view->keyRect(note).top(), 0) << note;
        if (size == c.white)
            ++white;
        else if (size == c.black)
            ++black;
        else
            ADD_FAILURE() << note << " is neither size";
    }
    EXPECT_EQ(white, 36);
    EXPECT_EQ(black, 25);

    PictureButton* strip = piano.keyNameStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->objectName(), QStringLiteral("keyNameStrip"));
    // In class 0 this is y 330 + 132 = 462, directly below the last row of keys, although the
    // strip was made before them.
    EXPECT_EQ(strip->geometry(), QRect(QPoint(0, 330 + c.white.height()), c.strip));
    EXPECT_EQ(strip->buttonStyle(), ButtonStyle::Flat);
}

INSTANTIATE_TEST_SUITE_P(SizeClasses, PianoSkin,
                         ::testing::Values(SkinCase{0, {32, 132}, {26, 79}, {1152, 43}},
                                           SkinCase{1, {28, 116}, {22, 67}, {1008, 38}},
                                           SkinCase{2, {22, 91}, {16, 49}, {792, 30}}),
                         [](const auto& info) { return "class" + std::to_string(info.param.sizeClass); });

TEST(KeyNameSlide, TheStripSlidesByAskingTheWindowForHeights)
{
    QWidget window;
    window.resize(800, 400);
    KeyNameSlide slide;
    slide.setWindow(&window, 410, 400);
    QList<int> heights;
    // The slide asks for a height and leaves the resizing to the receiver, so this lambda does the
    // part of the window's owner.
    QObject::connect(&slide, &KeyNameSlide::heightRequested, [&](int h) {
        heights << h;
        window.resize(800, h);
    });
    slide.toggle();
    EXPECT_TRUE(slide.isShown());
    EXPECT_TRUE(slide.timer()->isActive());
    EXPECT_EQ(slide.timer()->objectName(), QStringLiteral("keyNameSlideTimer"));
    EXPECT_EQ(slide.timer()->interval(), 8);
    // Ticks are given by hand, so the test need not wait for the timer, and the limit of 50 ends
    // the loop if the timer is not stopped.
    for (int tick = 0; tick < 50 && slide.timer()->isActive(); ++tick)
        slide.onTick();
    EXPECT_FALSE(slide.timer()->isActive());
    // From 400 in steps of 3: 403, 406, 409, then 412 is cut to 410. The tick that finds the
    // target asks for 410 once more and stops the timer, so the last height comes twice.
    EXPECT_EQ(heights, (QList<int>{403, 406, 409, 410, 410}));
}

} // namespace
