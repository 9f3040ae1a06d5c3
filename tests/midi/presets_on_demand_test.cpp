// A synthesizer given a font's presets program by program renders what the
// whole font renders, sample for sample, on real FluidSynth and TimGM6mb.

#include "midi/PresetsOnDemand.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace notara::midi;

namespace {

const char* const Font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int Block = 512;
constexpr int BlocksAfterEachStep = 40; // about half a second

// One synthesizer, rendered offline: no driver, so two of them render the
// same frames.
struct Synth {
    Synth()
    {
        settings = new_fluid_settings();
        // Sample data is then loaded when a preset is selected rather than with the font. Both
        // synthesizers get the same setting, so only the way the presets arrive differs.
        fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
        synth = new_fluid_synth(settings);
    }
    ~Synth()
    {
        // The synthesizer goes first, because it still refers to its settings while it is being
        // deleted.
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
    // Renders the next 40 blocks as interleaved stereo, 40 * 512 * 2 = 40960 floats. A call moves
    // the synthesizer's time on, so two synthesizers stay comparable only while both are rendered
    // equally often.
    std::vector<float> render()
    {
        std::vector<float> out(std::size_t(Block) * 2 * BlocksAfterEachStep);
        for (int block = 0; block < BlocksAfterEachStep; ++block) {
            float* at = out.data() + std::ptrdiff_t(block) * Block * 2;
            // Left starts at offset 0 and right at offset 1, both with a stride of 2, so they
            // share one buffer.
            fluid_synth_write_float(synth, Block, at, 0, 2, at, 1, 2);
        }
        return out;
    }
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

// A MIDI message as the synthesizer takes it, and what it selects.
struct Step {
    enum Kind { NoteOn, NoteOff, Program, Control, Reset } kind;
    int channel;
    // A key, a program number or a controller number, by kind; data2 is the velocity or the
    // controller value. Reset reads neither, nor the channel.
    int data1;
    int data2;
};

// Sends one step to a synthesizer. The presets are null for the one that holds the whole font and
// needs nothing prepared.
void apply(fluid_synth_t* synth, const Step& step, PresetsOnDemand* presets)
{
    switch (step.kind) {
    case Step::NoteOn:
        fluid_synth_noteon(synth, step.channel, step.data1, step.data2);
        break;
    case Step::NoteOff:
        fluid_synth_noteoff(synth, step.channel, step.data1);
        break;
    case Step::Program:
        // The program's presets must be there before the change selects one. Preparing is given
        // the program number but neither channel nor bank.
        if (presets != nullptr)
            presets->prepareProgram(synth, step.data1);
        fluid_synth_program_change(synth, step.channel, step.data1);
        break;
    case Step::Control:
        fluid_synth_cc(synth, step.channel, step.data1, step.data2);
        break;
    case Step::Reset:
        fluid_synth_system_reset(synth);
        break;
    }
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    // One for the font as first loaded and one more for a program newly prepared: ProgramChange
    // selects 19 on two channels and still ends with 2, and going back to program 0 in
    // DrumKitChange adds none.
    int fonts; // the synthesizer holds by the end
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class PresetsOnDemandRender : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (!QFile::exists(QString::fromLatin1(Font)))
            GTEST_SKIP() << "TimGM6mb is not installed (" << Font << ")";
    }
};

TEST_P(PresetsOnDemandRender, SoundsAsTheWholeFont)
{
    Synth whole;
    ASSERT_NE(fluid_synth_sfload(whole.synth, Font, 1), FLUID_FAILED);
    Synth parts;
    PresetsOnDemand presets;
    // FluidSynth asks its registered loaders when a font is loaded, so this one has to be added
    // before load.
    PresetsOnDemand::addLoader(parts.synth, parts.settings);
    ASSERT_TRUE(presets.load(parts.synth, QString::fromLatin1(Font)));

    const Case& c = GetParam();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        apply(whole.synth, c.steps[i], nullptr);
        apply(parts.synth, c.steps[i], &presets);
        for (int channel : {0, 9}) {
            // The font ids are read but not compared, since the two synthesizers hold different
            // sets of fonts.
            int font = 0, bank = 0, wholeProgram = 0, partsProgram = 0, partsBank = 0;
            fluid_synth_get_program(whole.synth, channel, &font, &bank, &wholeProgram);
            fluid_synth_get_program(parts.synth, channel, &font, &partsBank, &partsProgram);
            EXPECT_EQ(partsBank, bank) << "channel " << channel << " after step " << i;
            EXPECT_EQ(partsProgram, wholeProgram) << "channel " << channel << " after step " << i;
        }
        const std::vector<float> expected = whole.render();
        const std::vector<float> actual = parts.render();
        // Compared bit for bit with no tolerance. The first difference ends the test, so the step
        // it names is where the two parted.
        ASSERT_EQ(std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(float)), 0)
            << "the sound differs after step " << i;
        // Two silent renderings would also be equal, so a note must be heard as well.
        if (c.steps[i].kind == Step::NoteOn) {
            EXPECT_TRUE(std::any_of(actual.begin(), actual.end(), [](float v) { return v != 0.0F; }))
                << "silence after step " << i;
        }
    }
    EXPECT_EQ(fluid_synth_sfcount(parts.synth), c.fonts);
}

// Programs as TimGM6mb has them: 19 is a church organ; bank 8 holds no
// variation of program 4, nor bank 128 a kit 25.
INSTANTIATE_TEST_SUITE_P(Programs, PresetsOnDemandRender,
    ::testing::Values(
        Case {"PianoAndDrums", {{Step::NoteOn, 0, 60, 100}, {Step::NoteOn, 9, 36, 110}, {Step::NoteOff, 0, 60, 0}}, 1},
        Case {"ProgramChange",
            {{Step::Program, 0, 19, 0}, {Step::NoteOn, 0, 64, 90}, {Step::Program, 1, 19, 0},
                {Step::NoteOn, 1, 48, 80}},
            2},
        Case {"UnknownBankFallsBackToBankZero",
            {{Step::Control, 0, 0, 8}, {Step::Program, 0, 4, 0}, {Step::NoteOn, 0, 62, 100}}, 2},
        Case {"DrumKitChange",
            {{Step::Program, 9, 25, 0}, {Step::NoteOn, 9, 38, 120}, {Step::Program, 9, 0, 0},
                {Step::NoteOn, 9, 42, 100}},
            2},
        Case {"HeldNotesAcrossAProgramChange",
            {{Step::NoteOn, 0, 60, 100}, {Step::Control, 0, 64, 127}, {Step::Program, 0, 48, 0},
                {Step::NoteOn, 0, 67, 100}, {Step::Control, 0, 64, 0}},
            2},
        Case {"ResetReturnsToThePiano",
            {{Step::Program, 0, 73, 0}, {Step::NoteOn, 0, 72, 100}, {Step::Reset, 0, 0, 0}, {Step::NoteOn, 0, 72, 100}},
            2}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PresetsOnDemand, AFontThatIsNotThereIsRefused)
{
    Synth synth;
    PresetsOnDemand presets;
    PresetsOnDemand::addLoader(synth.synth, synth.settings);
    EXPECT_FALSE(presets.load(synth.synth, QStringLiteral("/nonexistent/font.sf2")));
    // A refused load must leave no font behind in the synthesizer.
    EXPECT_EQ(fluid_synth_sfcount(synth.synth), 0);
}

} // namespace
