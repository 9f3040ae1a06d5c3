/*
 * Reads the preset data of a SoundFont and builds the parts of a smaller font that holds chosen
 * presets with the instruments and samples they use. parseFrom finds the three top-level lists,
 * keeps INFO and the preset data in memory and notes only where the sample data lies; validate
 * then checks every index that later code follows unchecked. layoutOf copies presets first, then
 * the instruments they named, then the sample headers those named, each renumbered in order of
 * first use. The result is a new head and tail around the whole sample list of the source file, so
 * sample positions stay as they are.
 */
#include "midi/SoundFontSubset.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <map>

namespace notara::midi {

namespace {

// The bytes of each record of the preset data, as the format fixes them.
constexpr int PresetHeaderSize = 38;
// Two 16-bit numbers: the zone's first generator at byte 0 and its first modulator at byte 2. The
// next bag's numbers are where the zone ends.
constexpr int BagSize = 4;
constexpr int ModulatorSize = 10;
constexpr int GeneratorSize = 4;
constexpr int InstrumentSize = 22;
constexpr int SampleHeaderSize = 46;

// The most of the INFO and preset-data lists read; TimGM6mb's are 80 bytes
// and 200 kilobytes.
constexpr std::int64_t MaxInfoList = 1 << 20;
constexpr std::int64_t MaxPresetList = 32 << 20;

// The generators that point into another list.
constexpr int InstrumentGenerator = 41;
constexpr int SampleGenerator = 53;
// Sample types whose link names the other half of a stereo pair.
constexpr int LinkedSampleTypes = 2 | 4 | 8;

std::uint32_t u32(const char* p)
{
    // Read as unsigned bytes, lowest first, so that a byte above 127 is not sign-extended. Bytes
    // 10 27 00 00 (hex) give 10000.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

// Gives 0 to 65535. The caller makes sure that two bytes exist at this position.
int u16(const QByteArray& bytes, qsizetype at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return b[0] | b[1] << 8;
}

void putU16(QByteArray& bytes, qsizetype at, int value)
{
    // Keeps the low 16 bits only. The counts written fit, because a subset has no more records
    // than the validated source.
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

void appendU32(QByteArray& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}

void appendChunk(QByteArray& out, const char* id, const QByteArray& body)
{
    out.append(id, 4);
    // The size leaves out the pad byte: a body of 5 bytes is written with size 5 and takes 14
    // bytes in all.
    appendU32(out, std::uint32_t(body.size()));
    out.append(body);
    if (body.size() % 2 != 0)
        out.append('\0');
}

struct ListChunk {
    // Stays -1 until the list is found.
    std::int64_t offset = -1; // of its "LIST" header
    std::int64_t length = 0; // header, body and pad
};

// Old record numbers to new ones, in the order of first use.
struct Renumbering {
    std::map<int, int> index;
    std::vector<int> order;

    // Gives the new number of an old record, assigning the next free one at first sight. Calls
    // with 12, 5 and 12 return 0, 1 and 0, and order becomes {12, 5}. ADDED tells the caller
    // whether this was the first sight.
    int of(int old, bool* added = nullptr)
    {
        // try_emplace leaves an existing entry alone, so a known record keeps its number.
        const auto [found, isNew] = index.try_emplace(old, int(order.size()));
        if (isNew)
            order.push_back(old);
        if (added != nullptr)
            *added = isNew;
        return found->second;
    }
};

// One level of the preset data, presets or instruments: headers, each with
// the number of its first zone (bag) at BAG_FIELD, and the zones' generators
// and modulators.
struct Level {
    // References to the caller's arrays, which must outlive the copy.
    const QByteArray& headers;
    int headerSize;
    int bagField;
    const QByteArray& bags;
    const QByteArray& mods;
    const QByteArray& gens;
};
struct LevelOut {
    QByteArray& headers;
    QByteArray& bags;
    QByteArray& mods;
    QByteArray& gens;
};

// Appends the headers at INDICES with their zones, renumbering the
// generator REMAP_OPER points with, then each list's terminal record with the
// counts the format wants there.
void copyLevel(const Level& in, const std::vector<int>& indices, int remapOper, const std::function<int(int)>& remap,
    const LevelOut& out)
{
    // Starts a zone at the present ends of the output lists, so it must run before that zone's
    // generators and modulators are appended.
    const auto startZone = [&out] {
        QByteArray record(BagSize, '\0');
        putU16(record, 0, int(out.gens.size() / GeneratorSize));
        putU16(record, 2, int(out.mods.size() / ModulatorSize));
        out.bags.append(record);
    };
    for (int index : indices) {
        const qsizetype at = qsizetype(index) * in.headerSize;
        QByteArray header = in.headers.mid(at, in.headerSize);
        // The bags written so far are the number of this header's first one. If earlier presets
        // took 3 bags, it gets 3.
        putU16(header, in.bagField, int(out.bags.size() / BagSize));
        out.headers.append(header);
        // The end comes from the next header. For the last real record that is the terminal one,
        // so indices must never name the terminal record itself.
        const int lastBag = u16(in.headers, at + in.headerSize + in.bagField);
        for (int bag = u16(in.headers, at + in.bagField); bag < lastBag; ++bag) {
            const qsizetype bagAt = qsizetype(bag) * BagSize;
            startZone();
            const int genEnd = u16(in.bags, bagAt + BagSize);
            for (int gen = u16(in.bags, bagAt); gen < genEnd; ++gen) {
                QByteArray generator = in.gens.mid(qsizetype(gen) * GeneratorSize, GeneratorSize);
                // Only the generator that points into the next level is changed; the others are
                // copied byte for byte. The remap call also records the target as used, which is
                // how the caller learns what to copy next.
                if (u16(generator, 0) == remapOper)
                    putU16(generator, 2, remap(u16(generator, 2)));
                out.gens.append(generator);
            }
            const int modEnd = u16(in.bags, bagAt + BagSize + 2);
            for (int mod = u16(in.bags, bagAt + 2); mod < modEnd; ++mod)
                out.mods.append(in.mods.mid(qsizetype(mod) * ModulatorSize, ModulatorSize));
        }
    }
    // The terminal record keeps its source bytes except for the bag number, which now names the
    // terminal bag.
    QByteArray terminal = in.headers.right(in.headerSize);
    putU16(terminal, in.bagField, int(out.bags.size() / BagSize));
    out.headers.append(terminal);
    // The terminal bag takes its counts before the terminal modulator and generator are appended,
    // so it points exactly at them.
    startZone();
    out.mods.append(QByteArray(ModulatorSize, '\0'));
    out.gens.append(QByteArray(GeneratorSize, '\0'));
}

// The nine chunks of a preset-data list, in the order the format fixes.
const char* const PresetChunkIds[] = {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};

} // namespace

std::optional<SoundFontSubset> SoundFontSubset::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseFrom(file.size(), [&file](std::int64_t offset, std::int64_t length) {
        if (!file.seek(offset))
            return QByteArray();
        // A short read becomes an empty array, which parseFrom treats as failure.
        QByteArray bytes = file.read(length);
        return bytes.size() == length ? bytes : QByteArray();
    });
}

std::optional<SoundFontSubset> SoundFontSubset::parse(const QByteArray& file)
{
    return parseFrom(file.size(), [&file](std::int64_t offset, std::int64_t length) {
        if (offset < 0 || length < 0 || offset + length > file.size())
            return QByteArray();
        return file.mid(offset, length);
    });
}

std::optional<SoundFontSubset> SoundFontSubset::parseFrom(std::int64_t fileSize, const ReadAt& readAt)
{
    const QByteArray header = readAt(0, 12);
    if (header.size() != 12 || !header.startsWith("RIFF") || header.mid(8, 4) != "sfbk")
        return std::nullopt;
    // Ends at the shorter of the real file and the size the header claims, so bytes after the RIFF
    // body are ignored.
    const std::int64_t end = std::min<std::int64_t>(fileSize, 8 + std::int64_t(u32(header.constData() + 4)));

    ListChunk info;
    ListChunk samples;
    ListChunk presetData;
    for (std::int64_t at = 12; at + 12 <= end;) {
        const QByteArray chunk = readAt(at, 12);
        if (chunk.size() != 12)
            return std::nullopt;
        const std::int64_t bodyLength = u32(chunk.constData() + 4);
        // Header, body and pad: a body of 5 bytes moves on by 14.
        const std::int64_t length = 8 + bodyLength + bodyLength % 2;
        // Four bytes are the least a list needs for its type. The pad is not demanded, so a last
        // chunk without one is accepted.
        if (bodyLength < 4 || at + 8 + bodyLength > end)
            return std::nullopt;
        if (chunk.startsWith("LIST")) {
            const QByteArray type = chunk.mid(8, 4);
            ListChunk* list = type == "INFO" ? &info
                : type == "sdta"             ? &samples
                : type == "pdta"             ? &presetData
                                             : nullptr;
            // The first list of each type counts and later ones are passed over. The length is cut
            // at the end in case the last pad is missing.
            if (list != nullptr && list->offset < 0)
                *list = {at, std::min(length, end - at)};
        }
        at += length;
    }
    if (info.offset < 0 || samples.offset < 0 || presetData.offset < 0)
        return std::nullopt;
    // Both are read into memory: a file claiming more is left to FluidSynth.
    if (info.length > MaxInfoList || presetData.length > MaxPresetList)
        return std::nullopt;

    SoundFontSubset font;
    font.m_info = readAt(info.offset, info.length);
    font.m_sampleListOffset = samples.offset;
    font.m_sampleListLength = samples.length;
    // The preset data is small (tens of kilobytes for a General MIDI font).
    const QByteArray list = readAt(presetData.offset, presetData.length);
    if (font.m_info.isEmpty() || list.isEmpty())
        return std::nullopt;
    QByteArray* targets[] = {&font.m_chunks.phdr, &font.m_chunks.pbag, &font.m_chunks.pmod, &font.m_chunks.pgen,
        &font.m_chunks.inst, &font.m_chunks.ibag, &font.m_chunks.imod, &font.m_chunks.igen, &font.m_chunks.shdr};
    // The list's own end, without a pad after it. Chunks start at 12, behind "LIST", the size and
    // the type.
    const std::int64_t listEnd = 8 + std::int64_t(u32(list.constData() + 4));
    std::int64_t at = 12;
    for (int i = 0; i < 9; ++i) {
        if (at + 8 > listEnd || list.mid(at, 4) != PresetChunkIds[i])
            return std::nullopt;
        const std::int64_t length = u32(list.constData() + at + 4);
        // Checked before the copy, since mid() would quietly return fewer bytes.
        if (at + 8 + length > listEnd)
            return std::nullopt;
        *targets[i] = list.mid(at + 8, length);
        at += 8 + length + length % 2;
    }
    if (!font.validate())
        return std::nullopt;
    return font;
}

// Establishes what copyLevel and layoutOf rely on: whole records, ascending zone numbers and
// pointers to real records. It also fills m_presets, whose positions are the preset indices used
// elsewhere.
bool SoundFontSubset::validate()
{
    const Chunks& c = m_chunks;
    const std::pair<const QByteArray*, int> sized[] = {{&c.phdr, PresetHeaderSize}, {&c.pbag, BagSize},
        {&c.pmod, ModulatorSize}, {&c.pgen, GeneratorSize}, {&c.inst, InstrumentSize}, {&c.ibag, BagSize},
        {&c.imod, ModulatorSize}, {&c.igen, GeneratorSize}, {&c.shdr, SampleHeaderSize}};
    for (const auto& [bytes, size] : sized) {
        // Every list ends in a terminal record, and holds one at least.
        if (bytes->isEmpty() || bytes->size() % size != 0)
            return false;
    }
    const auto count = [](const QByteArray& bytes, int size) { return int(bytes.size() / size); };

    // Each header's first bag (or bag's first generator or modulator) at
    // or after the one before, and the terminal's at the end of the list.
    const auto ordered = [](const QByteArray& bytes, int size, int field, int listCount) {
        int previous = 0;
        const int records = int(bytes.size() / size);
        for (int i = 0; i < records; ++i) {
            const int index = u16(bytes, qsizetype(i) * size + field);
            if (index < previous || index >= listCount)
                return false;
            previous = index;
        }
        // The last record must name the last entry: with 4 bags the terminal header has to say 3.
        // This also keeps each list checked this way within 65536 records, the reach of a 16-bit
        // number.
        return previous == listCount - 1;
    };
    // A generator pointing into a list stays inside its real records; the
    // terminal generator is no generator.
    const auto pointsInside = [](const QByteArray& generators, int oper, int targets) {
        // The strict comparison stops before the last record.
        for (qsizetype at = 0; at + GeneratorSize < generators.size(); at += GeneratorSize) {
            if (u16(generators, at) == oper && u16(generators, at + 2) >= targets)
                return false;
        }
        return true;
    };
    // Less one for the terminal record, here and in the two counts below.
    const int presetCount = count(c.phdr, PresetHeaderSize) - 1;
    const int instrumentCount = count(c.inst, InstrumentSize) - 1;
    const int sampleCount = count(c.shdr, SampleHeaderSize) - 1;
    // A part may hold presets that use no instrument, or none with samples.
    if (presetCount < 1)
        return false;
    if (!ordered(c.phdr, PresetHeaderSize, 24, count(c.pbag, BagSize))
        || !ordered(c.pbag, BagSize, 0, count(c.pgen, GeneratorSize))
        || !ordered(c.pbag, BagSize, 2, count(c.pmod, ModulatorSize))
        || !ordered(c.inst, InstrumentSize, 20, count(c.ibag, BagSize))
        || !ordered(c.ibag, BagSize, 0, count(c.igen, GeneratorSize))
        || !ordered(c.ibag, BagSize, 2, count(c.imod, ModulatorSize))
        || !pointsInside(c.pgen, InstrumentGenerator, instrumentCount)
        || !pointsInside(c.igen, SampleGenerator, sampleCount))
        return false;

    m_presets.clear();
    for (int i = 0; i < presetCount; ++i) {
        const qsizetype at = qsizetype(i) * PresetHeaderSize;
        m_presets.push_back({u16(c.phdr, at + 22), u16(c.phdr, at + 20)});
    }
    return true;
}

// Gives the positions of the program's presets in every bank, ascending, or an empty list when
// there are none.
std::vector<int> SoundFontSubset::presetsOfProgram(int program) const
{
    std::vector<int> found;
    for (int i = 0; i < int(m_presets.size()); ++i) {
        if (m_presets[std::size_t(i)].program == program)
            found.push_back(i);
    }
    return found;
}

SoundFontLayout SoundFontSubset::layoutOf(std::span<const int> presetIndices) const
{
    const Chunks& c = m_chunks;
    std::vector<int> chosen;
    // Indices outside the font are dropped without an error; with nothing left, the result holds
    // terminal records only.
    for (int index : presetIndices) {
        if (index >= 0 && index < int(m_presets.size()))
            chosen.push_back(index);
    }
    // Sorted and made unique so that no preset is copied twice: 5, 2, 5 becomes 2, 5.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());

    Renumbering instruments;
    Renumbering samples;
    const int sampleCount = int(c.shdr.size() / SampleHeaderSize) - 1;
    // A stereo sample brings the other half of its pair.
    std::function<int(int)> sampleIndex = [&](int old) {
        bool added = false;
        // Numbered before its link is followed. Two halves that name each other would otherwise
        // recurse without end; the second visit finds the sample already added and stops.
        const int index = samples.of(old, &added);
        const qsizetype at = qsizetype(old) * SampleHeaderSize;
        const int link = u16(c.shdr, at + 42);
        // A link beyond the real samples is not followed. When sample 7 is met first and links to
        // 8, they become 0 and 1.
        if (added && (u16(c.shdr, at + 44) & LinkedSampleTypes) != 0 && link < sampleCount)
            sampleIndex(link);
        return index;
    };

    Chunks out;
    // This first pass fills instruments.order as it copies, and the second pass reads it; they
    // cannot be swapped. The second only adds samples, so the order it walks does not change under
    // it.
    copyLevel({c.phdr, PresetHeaderSize, 24, c.pbag, c.pmod, c.pgen}, chosen, InstrumentGenerator,
        [&](int old) { return instruments.of(old); }, {out.phdr, out.pbag, out.pmod, out.pgen});
    // The instruments in the order the presets met them.
    copyLevel({c.inst, InstrumentSize, 20, c.ibag, c.imod, c.igen}, instruments.order, SampleGenerator, sampleIndex,
        {out.inst, out.ibag, out.imod, out.igen});

    // The sample set is complete only now, so links can be translated whichever half was met
    // first.
    for (int old : samples.order) {
        const qsizetype at = qsizetype(old) * SampleHeaderSize;
        QByteArray header = c.shdr.mid(at, SampleHeaderSize);
        if ((u16(header, 44) & LinkedSampleTypes) != 0) {
            const auto link = samples.index.find(u16(header, 42));
            // A linked sample whose partner was not taken over gets link 0. Samples of other types
            // keep their field as it was.
            putU16(header, 42, link != samples.index.end() ? link->second : 0);
        }
        out.shdr.append(header);
    }
    out.shdr.append(c.shdr.right(SampleHeaderSize));

    QByteArray presetList("pdta");
    // Must stay in the order of PresetChunkIds, which names them by position.
    const QByteArray* lists[]
        = {&out.phdr, &out.pbag, &out.pmod, &out.pgen, &out.inst, &out.ibag, &out.imod, &out.igen, &out.shdr};
    for (int i = 0; i < 9; ++i)
        appendChunk(presetList, PresetChunkIds[i], *lists[i]);

    SoundFontLayout layout;
    layout.tail.append("LIST", 4);
    // The size counts the four bytes of "pdta" already in presetList, but not the eight of the
    // list header.
    appendU32(layout.tail, std::uint32_t(presetList.size()));
    layout.tail.append(presetList);
    layout.runOffset = m_sampleListOffset;
    layout.runLength = m_sampleListLength;
    // The 4 is for "sfbk"; the eight bytes of "RIFF" and the size itself do not count. With 80
    // bytes of INFO, a run of 1000 and a tail of 500, the size is 1584 and the whole font 1592.
    const std::int64_t riffBody = 4 + m_info.size() + layout.runLength + layout.tail.size();
    layout.head.append("RIFF", 4);
    appendU32(layout.head, std::uint32_t(riffBody));
    layout.head.append("sfbk", 4);
    layout.head.append(m_info);
    return layout;
}

} // namespace notara::midi
