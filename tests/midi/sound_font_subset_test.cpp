// A sound font cut down to some of its presets, on a small font built here
// record by record, and the files that are refused.

#include "midi/SoundFontSubset.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using notara::midi::SoundFontLayout;
using notara::midi::SoundFontSubset;

namespace {

// Low byte first, as RIFF files store numbers: 0x7F00 becomes 00 7F. Bits above the lowest sixteen
// are dropped.
void appendU16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void appendU32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

// Names fill a fixed field of 20 bytes, padded with zeros. A longer text would be cut, so the
// records keep their size.
QByteArray name(const char* text)
{
    QByteArray field(text);
    field.resize(20, '\0');
    return field;
}

// A chunk is a four-character id, a 32-bit body size and the body. No pad byte is added for an odd
// size, so bodies must have an even length, as those built here do.
QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray out(id, 4);
    appendU32(out, std::uint32_t(body.size()));
    return out + body;
}

// A list is a chunk whose body opens with its four-character type, so the size counts those four
// bytes too.
QByteArray list(const char* type, const QByteArray& body)
{
    return chunk("LIST", QByteArray(type, 4) + body);
}

// The font's records as numbers; each list's terminal record is added when
// it is built.
struct Font {
    struct Preset {
        const char* name;
        // Index of the preset's first zone. Its zones end where the next record's begin, so
        // firstBag must not fall from one preset to the next.
        int program, bank, firstBag;
    };
    struct Bag {
        // Where the zone's generators and modulators begin; the next bag's values mark where they
        // end.
        int firstGenerator, firstModulator;
    };
    struct Generator {
        // Operator 41 points a preset zone at an instrument and 53 an instrument zone at a sample;
        // the amount is then an index into that list.
        int oper, amount;
    };
    struct Instrument {
        const char* name;
        int firstBag;
    };
    struct Sample {
        const char* name;
        // Start and end count samples, not bytes. The link is the index of a stereo pair's other
        // half, and the type is 1 for mono, 2 for right and 4 for left.
        int start, end, link, type;
    };
    std::vector<Preset> presets;
    std::vector<Bag> presetBags;
    // Only a count: build makes up the modulators themselves, with amounts that tell them apart.
    int presetModulators = 0;
    std::vector<Generator> presetGenerators;
    std::vector<Instrument> instruments;
    std::vector<Bag> instrumentBags;
    int instrumentModulators = 0;
    std::vector<Generator> instrumentGenerators;
    std::vector<Sample> samples;
    QByteArray formType = "sfbk";
    int infoComment = 0; // bytes of an INFO comment

    // Writes the records as they stand without checking them, so a test can build a font whose
    // indexes are wrong.
    QByteArray build() const
    {
        QByteArray phdr;
        for (const Preset& p : presets) {
            phdr += name(p.name);
            appendU16(phdr, p.program);
            appendU16(phdr, p.bank);
            appendU16(phdr, p.firstBag);
            phdr += QByteArray(12, '\0');
        }
        phdr += name("EOP");
        appendU16(phdr, 0);
        appendU16(phdr, 0);
        // The closing record holds the number of bags, which gives the last preset's zones their
        // end.
        appendU16(phdr, int(presetBags.size()));
        phdr += QByteArray(12, '\0');

        // Shared by pbag and ibag. The closing bag holds the full generator and modulator counts,
        // which end the last zone.
        const auto bags = [](const std::vector<Bag>& list, int generators, int modulators) {
            QByteArray out;
            for (const Bag& b : list) {
                appendU16(out, b.firstGenerator);
                appendU16(out, b.firstModulator);
            }
            appendU16(out, generators);
            appendU16(out, modulators);
            return out;
        };
        const auto generators = [](const std::vector<Generator>& list) {
            QByteArray out;
            for (const Generator& g : list) {
                appendU16(out, g.oper);
                appendU16(out, g.amount);
            }
            // Four zero bytes make the closing generator, which is why the expected lists in the
            // tests below end in 0.
            return out + QByteArray(4, '\0');
        };
        // Modulators: velocity (source 2) to attenuation (48), numbered.
        const auto modulators = [](int count) {
            QByteArray out;
            for (int i = 0; i < count; ++i) {
                appendU16(out, 2);
                appendU16(out, 48);
                // The amount sits at byte 4 of the 10-byte record, where the tests read it to see
                // which modulators were kept.
                appendU16(out, 100 + i);
                appendU16(out, 0);
                appendU16(out, 0);
            }
            return out + QByteArray(10, '\0');
        };
        QByteArray inst;
        for (const Instrument& i : instruments) {
            inst += name(i.name);
            appendU16(inst, i.firstBag);
        }
        inst += name("EOI");
        appendU16(inst, int(instrumentBags.size()));
        QByteArray shdr;
        for (const Sample& s : samples) {
            shdr += name(s.name);
            // The loop points repeat the start and end; the last value is the sample rate.
            for (int value : {s.start, s.end, s.start, s.end, 44100})
                appendU32(shdr, std::uint32_t(value));
            // Root key 60 and no pitch correction. The length is given because the second byte is
            // zero and would otherwise end the string.
            shdr += QByteArray("\x3c\x00", 2);
            appendU16(shdr, s.link);
            appendU16(shdr, s.type);
        }
        shdr += name("EOS") + QByteArray(26, '\0');

        // The nine record lists go in the fixed order the SoundFont format sets.
        const QByteArray pdta = chunk("phdr", phdr)
            + chunk("pbag", bags(presetBags, int(presetGenerators.size()), presetModulators))
            + chunk("pmod", modulators(presetModulators)) + chunk("pgen", generators(presetGenerators))
            + chunk("inst", inst)
            + chunk("ibag", bags(instrumentBags, int(instrumentGenerators.size()), instrumentModulators))
            + chunk("imod", modulators(instrumentModulators)) + chunk("igen", generators(instrumentGenerators))
            + chunk("shdr", shdr);
        QByteArray samplesBody;
        // Values differ from one sample to the next and reach 199 * 97 = 19303, within 16 bits, so
        // a shifted or cut run would show.
        for (int i = 0; i < 200; ++i)
            appendU16(samplesBody, i * 97);
        QByteArray version;
        appendU16(version, 2);
        appendU16(version, 1);
        const QByteArray body = formType
            + list("INFO",
                chunk("ifil", version) + chunk("INAM", "Test\0\0") + chunk("ICMT", QByteArray(infoComment, 'c')))
            + list("sdta", chunk("smpl", samplesBody)) + list("pdta", pdta);
        return chunk("RIFF", body);
    }
};

// A piano, an organ in banks 0 and 8 sharing one stereo instrument, a kit.
Font smallFont()
{
    Font f;
    f.presets = {{"Piano", 0, 0, 0}, {"Organ", 19, 0, 2}, {"Kit", 0, 128, 3}, {"Organ 2", 19, 8, 4}};
    // The piano has a global zone (a pan, no instrument) before its zone.
    f.presetBags = {{0, 0}, {1, 0}, {3, 0}, {4, 1}, {5, 1}};
    f.presetModulators = 1; // the organ's
    // Split by the bags above: the piano has generator 0 in its global zone and 1 to 2 in the
    // next, the organ 3, the kit 4 and the second organ 5. Generators 3 and 5 both name instrument
    // 1.
    f.presetGenerators = {{17, 100}, {43, 0x7F00}, {41, 0}, {41, 1}, {41, 2}, {41, 1}};
    f.instruments = {{"Piano", 0}, {"Organ", 1}, {"Kit", 3}};
    f.instrumentBags = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    f.instrumentModulators = 1; // the organ's left half
    f.instrumentGenerators = {{53, 0}, {53, 1}, {53, 2}, {53, 3}};
    // The organ's halves link to each other by index: sample 1 to 2 and sample 2 to 1. The four
    // samples lie end to end and use 160 of the 200 sample values.
    f.samples = {{"P", 0, 40, 0, 1}, {"OL", 40, 80, 2, 4}, {"OR", 80, 120, 1, 2}, {"K", 120, 160, 0, 1}};
    return f;
}

// Puts a part together the way a reader would see it: new bytes at the front, a run taken
// unchanged from the source, then new bytes at the end.
QByteArray bytesOf(const SoundFontLayout& layout, const QByteArray& source)
{
    return layout.head + source.mid(layout.runOffset, layout.runLength) + layout.tail;
}

// The body of a chunk of a whole font; no name in these fonts holds an id.
QByteArray presetChunk(const QByteArray& font, const char* id)
{
    const qsizetype at = font.indexOf(QByteArray(id, 4));
    const auto* size = reinterpret_cast<const unsigned char*>(font.constData() + at + 4);
    // Only the two low bytes of the size are read, enough for bodies under 65536 bytes; the sample
    // chunk here has 400.
    return font.mid(at + 8, size[0] | size[1] << 8);
}

// Takes one 16-bit field, at byte offset field, from records of size bytes. The closing record is
// included, so the result has one value more than the list has real entries.
std::vector<int> u16s(const QByteArray& records, int size, int field)
{
    std::vector<int> values;
    for (qsizetype at = 0; at + size <= records.size(); at += size) {
        const auto* b = reinterpret_cast<const unsigned char*>(records.constData() + at + field);
        values.push_back(b[0] | b[1] << 8);
    }
    return values;
}

TEST(SoundFontSubset, ListsThePresetsAndFindsThoseOfAProgram)
{
    const auto font = SoundFontSubset::parse(smallFont().build());
    ASSERT_TRUE(font);
    ASSERT_EQ(font->presets().size(), 4U);
    EXPECT_EQ(font->presets()[2].bank, 128);
    EXPECT_EQ(font->presets()[3].program, 19);
    // The bank plays no part in the match, so program 0 finds both the piano and the drum kit.
    EXPECT_EQ(font->presetsOfProgram(0), (std::vector<int> {0, 2}));
    EXPECT_EQ(font->presetsOfProgram(19), (std::vector<int> {1, 3}));
    EXPECT_TRUE(font->presetsOfProgram(5).empty());
}

TEST(SoundFontSubset, APartHoldsItsPresetsWithWhatTheyUseRenumbered)
{
    const QByteArray source = smallFont().build();
    const auto font = SoundFontSubset::parse(source);
    ASSERT_TRUE(font);
    // Out of order and with a repeat: the part must still hold two presets, in the font's own
    // order.
    const std::vector<int> organs {3, 1, 3};
    const SoundFontLayout layout = font->layoutOf(organs);
    const QByteArray part = bytesOf(layout, source);
    ASSERT_EQ(part.size(), layout.size());

    const auto reread = SoundFontSubset::parse(part);
    ASSERT_TRUE(reread);
    ASSERT_EQ(reread->presets().size(), 2U);
    EXPECT_EQ(reread->presets()[0].bank, 0);
    EXPECT_EQ(reread->presets()[1].bank, 8);
    // One instrument, both presets' zones pointing at it.
    EXPECT_EQ(u16s(presetChunk(part, "pgen"), 4, 0), (std::vector<int> {41, 41, 0}));
    // The organ was instrument 1 in the source and is the only one left, so both zones now say 0.
    EXPECT_EQ(u16s(presetChunk(part, "pgen"), 4, 2), (std::vector<int> {0, 0, 0}));
    EXPECT_EQ(presetChunk(part, "inst").size(), 2 * 22);
    // The organ's modulators, the preset's and the instrument's, kept.
    EXPECT_EQ(u16s(presetChunk(part, "pmod"), 10, 4), (std::vector<int> {100, 0}));
    EXPECT_EQ(u16s(presetChunk(part, "imod"), 10, 4), (std::vector<int> {100, 0}));
    // Its stereo pair, linked to each other under their new numbers, and
    // still reading the same samples.
    EXPECT_EQ(u16s(presetChunk(part, "igen"), 4, 2), (std::vector<int> {0, 1, 0}));
    // Samples 1 and 2 became 0 and 1, so the links 2 and 1 became 1 and 0.
    EXPECT_EQ(u16s(presetChunk(part, "shdr"), 46, 42), (std::vector<int> {1, 0, 0}));
    // All but the link is as in the source, where this was the second record. The start and end
    // stay the same because the sample data is kept whole.
    EXPECT_EQ(presetChunk(part, "shdr").left(46),
        presetChunk(source, "shdr").mid(46, 42) + QByteArray("\x01\x00\x04\x00", 4));
    EXPECT_EQ(presetChunk(part, "smpl"), presetChunk(source, "smpl"));
}

TEST(SoundFontSubset, KeepsAGlobalZoneAndLeavesOutWhatItsPresetsDoNotUse)
{
    const QByteArray source = smallFont().build();
    const auto font = SoundFontSubset::parse(source);
    ASSERT_TRUE(font);
    const QByteArray part = bytesOf(font->layoutOf(font->presetsOfProgram(0)), source);
    ASSERT_TRUE(SoundFontSubset::parse(part));
    EXPECT_EQ(u16s(presetChunk(part, "pgen"), 4, 0), (std::vector<int> {17, 43, 41, 41, 0}));
    // The piano's instrument stays 0 and the kit's goes from 2 to 1, since the organ's is left
    // out; the pan and the zone's other generator keep their amounts.
    EXPECT_EQ(u16s(presetChunk(part, "pgen"), 4, 2), (std::vector<int> {100, 0x7F00, 0, 1, 0}));
    EXPECT_EQ(u16s(presetChunk(part, "pbag"), 4, 0), (std::vector<int> {0, 1, 3, 4}));
    // The starts of the piano's and the kit's samples, with the organ's pair at 40 and 80 gone.
    EXPECT_EQ(u16s(presetChunk(part, "shdr"), 46, 20), (std::vector<int> {0, 120, 0}));
}

struct Refused {
    const char* name;
    // Changes a sound font's records before they are built, so a case differs from a font that
    // parses by one thing.
    std::function<void(Font&)> damage;
};

class SoundFontSubsetRefuses : public ::testing::TestWithParam<Refused> { };

void PrintTo(const Refused& r, std::ostream* os)
{
    *os << r.name;
}

TEST_P(SoundFontSubsetRefuses, ADamagedOrForeignFile)
{
    Font font = smallFont();
    GetParam().damage(font);
    EXPECT_FALSE(SoundFontSubset::parse(font.build()));
}

// Indexes are set just past what is allowed: three instruments make 3 the first bad one, and four
// samples make 4. Five bags allow 5 as an end, so 6 is too far. The backward cases put a start
// below the one before it, 1 after 2 and 0 after 1.
INSTANTIATE_TEST_SUITE_P(Files, SoundFontSubsetRefuses,
    ::testing::Values(Refused {"AnotherForm", [](Font& f) { f.formType = "DLS "; }},
        Refused {"NoPresets", [](Font& f) { f.presets.clear(); }},
        Refused {"InstrumentPastTheEnd", [](Font& f) { f.presetGenerators[3].amount = 3; }},
        Refused {"SamplePastTheEnd", [](Font& f) { f.instrumentGenerators[0].amount = 4; }},
        Refused {"PresetBagsBackwards", [](Font& f) { f.presets[2].firstBag = 1; }},
        Refused {"BagPastItsList", [](Font& f) { f.presets[3].firstBag = 6; }},
        Refused {"GeneratorsBackwards", [](Font& f) { f.instrumentBags[2].firstGenerator = 0; }},
        Refused {"AnInfoListOfOverAMegabyte", [](Font& f) { f.infoComment = 1 << 20; }}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

TEST(SoundFontSubset, RefusesACutFileAndAMissingOne)
{
    const QByteArray whole = smallFont().build();
    // Nothing at all, less than the 12 bytes of RIFF id, size and form type, half a font, and a
    // font one byte shorter than its header says.
    for (qsizetype length : {qsizetype(0), qsizetype(11), whole.size() / 2, whole.size() - 1})
        EXPECT_FALSE(SoundFontSubset::parse(whole.left(length))) << length << " bytes";
    EXPECT_FALSE(SoundFontSubset::read(QStringLiteral("/nonexistent/font.sf2")));
}

} // namespace
