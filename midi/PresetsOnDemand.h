#pragma once

#include "midi/SoundFontSubset.h"

#include <fluidsynth.h>

#include <QString>

#include <bitset>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace notara::midi {

// Gives a synthesizer a sound font's presets as programs are chosen, each
// a font of its own made of the presets of one program number, all banks:
// program 0 (the piano, the drum kits) at once, another when a program
// change names it. FluidSynth looks a program up in every loaded font, so a
// program change selects what it would in the whole font, fallbacks
// included (bank 0 of the program, the drum kit of program 0, the piano).
// A font this cannot split is loaded whole.
class PresetsOnDemand {
public:
    PresetsOnDemand() = default;
    // The synthesizer goes first: it reads samples through these fonts.
    ~PresetsOnDemand();
    PresetsOnDemand(const PresetsOnDemand&) = delete;
    PresetsOnDemand& operator=(const PresetsOnDemand&) = delete;

    // The loader that reads the fonts made here; once per synthesizer,
    // before load().
    static void addLoader(fluid_synth_t* synth, fluid_settings_t* settings);

    // Program 0's presets of the font at PATH, or all of them where it
    // cannot be split; false when FluidSynth refused it.
    bool load(fluid_synth_t* synth, const QString& path);
    // Before a program change to PROGRAM on any channel.
    void prepareProgram(fluid_synth_t* synth, int program);
    // After the synthesizer is deleted: its fonts are gone with it.
    void forget();

private:
    bool loadProgram(fluid_synth_t* synth, int program, bool resetPresets);

    mutable std::mutex m_mutex;
    std::optional<SoundFontSubset> m_font;
    QString m_path;
    std::bitset<128> m_programs;
    std::vector<std::string> m_names;
};

} // namespace notara::midi
