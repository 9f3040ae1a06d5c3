// A sound font file can be any file NOTARA_SOUNDFONT names. Whatever its
// reader accepts, a part made of any of its programs reads back as exactly
// those presets.
// Input: the file.

#include "midi/SoundFontSubset.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using notara::midi::SoundFontLayout;
using notara::midi::SoundFontSubset;

// Aborting is what makes libFuzzer record the input as a crash. The noreturn also lets callers
// dereference an optional right after the check that fails on it.
[[noreturn]] void fail(const char* what, int program)
{
    (void)std::fprintf(stderr, "fuzz_soundfont: %s (program %d)\n", what, program);
    std::abort();
}

// The presets are indexes into font.presets(), not program numbers, and the part must hold them in
// the same order.
void checkPart(const SoundFontSubset& font, const QByteArray& file, const std::vector<int>& presets, int program)
{
    const SoundFontLayout layout = font.layoutOf(presets);
    // QByteArray::mid clamps a range outside the file without complaint, so a bad run has to be
    // caught before the part is joined.
    if (layout.runOffset < 0 || layout.runOffset + layout.runLength > file.size())
        fail("the samples' run lies outside the file", program);
    const QByteArray part = layout.head + file.mid(layout.runOffset, layout.runLength) + layout.tail;
    const auto reread = SoundFontSubset::parse(part);
    if (!reread)
        fail("a part of an accepted font is refused", program);
    // Equal sizes also make index i valid in both lists below.
    if (reread->presets().size() != presets.size())
        fail("a part holds other presets than asked", program);
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const auto& asked = font.presets()[std::size_t(presets[i])];
        const auto& got = reread->presets()[i];
        if (asked.bank != got.bank || asked.program != got.program)
            fail("a part's preset differs", program);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto font = SoundFontSubset::parse(file);
    if (!font)
        return 0;
    std::vector<int> all;
    for (int i = 0; i < int(font->presets().size()); ++i)
        all.push_back(i);
    // The program number only labels a failure here; -1 stands for the whole font.
    checkPart(*font, file, all, -1);
    for (int program = 0; program < 128; ++program) {
        const std::vector<int> presets = font->presetsOfProgram(program);
        // A program the font lacks gives no indexes and is skipped.
        if (!presets.empty())
            checkPart(*font, file, presets, program);
    }
    return 0;
}
