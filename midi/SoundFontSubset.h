#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace notara::midi {

// A SoundFont file as pieces: bytes of its own, then a run of another file,
// then bytes of its own again. The run is where the samples are, so a font
// made of some of another's presets reads them from that file's disk copy.
struct SoundFontLayout {
    QByteArray head;
    std::int64_t runOffset = 0;
    std::int64_t runLength = 0;
    QByteArray tail;

    std::int64_t size() const { return head.size() + runLength + tail.size(); }
};

// The presets of a SoundFont 2 file and the means to make a font of some of
// them. FluidSynth keeps every zone of every preset in memory (about 2 KB a
// zone, megabytes for a General MIDI font) though a learner's piano selects
// one preset and the drums another; a font of the presets in use sounds the
// same for those presets, sample for sample.
//
// Only a well-formed file is read: every index in range and in order. Any
// other file gives nothing, and is then for FluidSynth to load whole or
// refuse, as before.
class SoundFontSubset {
public:
    struct Preset {
        int bank = 0;
        int program = 0;
    };

    static std::optional<SoundFontSubset> read(const QString& path);
    // The same from the file's bytes; the run of a layout then indexes them.
    static std::optional<SoundFontSubset> parse(const QByteArray& file);

    const std::vector<Preset>& presets() const { return m_presets; }
    // The indices of the presets with this program number, in every bank.
    std::vector<int> presetsOfProgram(int program) const;
    // A whole file holding the presets at these indices (in the file's
    // order, each once), the instruments they use and the samples those use.
    SoundFontLayout layoutOf(std::span<const int> presetIndices) const;

private:
    struct Chunks {
        QByteArray phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
    };

    using ReadAt = std::function<QByteArray(std::int64_t offset, std::int64_t length)>;
    static std::optional<SoundFontSubset> parseFrom(std::int64_t fileSize, const ReadAt& readAt);
    bool validate();

    QByteArray m_info; // the INFO list, header included
    std::int64_t m_sampleListOffset = 0;
    std::int64_t m_sampleListLength = 0;
    Chunks m_chunks;
    std::vector<Preset> m_presets;
};

} // namespace notara::midi
