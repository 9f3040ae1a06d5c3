/*
 * Loads a SoundFont into FluidSynth piecemeal, one program's presets at a time, instead of whole.
 * load reads the font's structure and brings in program 0; prepareProgram adds another program the
 * first time it is asked for. Each part is registered under a made-up name, and the callbacks
 * installed by addLoader serve that name as if it were a file, so addLoader has to run before
 * load. m_mutex guards one object's state, while registryMutex guards the name table that all
 * objects share.
 */
#include "midi/PresetsOnDemand.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace notara::midi {

namespace {

// The fonts made here are files only FluidSynth's loader sees, by a name no
// real file has; their samples are read from the font they came from.
constexpr char NamePrefix[] = "notara-presets:";

struct MadeFont {
    // cppcheck-suppress unusedStructMember ; read through the registry's pointers
    SoundFontLayout layout;
    // cppcheck-suppress unusedStructMember ; read through the registry's pointers
    QByteArray sourcePath;
};

// Where both locks are needed, m_mutex is taken first and this one second; the reverse order could
// deadlock.
std::mutex registryMutex;
std::map<std::string, std::shared_ptr<const MadeFont>>& registry()
{
    static std::map<std::string, std::shared_ptr<const MadeFont>> fonts;
    return fonts;
}

// Created by openFont and deleted by closeFont. Its shared pointer keeps a made font readable
// after forget has removed the name from the registry.
struct OpenFile {
    std::shared_ptr<const MadeFont> font; // null for a real file
    std::FILE* file = nullptr; // the real file, or the source of the samples
    std::int64_t position = 0;
};

void* openFont(const char* name)
{
    std::shared_ptr<const MadeFont> font;
    // The terminating zero is left out of the length, so this matches the prefix and not the whole
    // name.
    if (std::strncmp(name, NamePrefix, sizeof NamePrefix - 1) == 0) {
        std::lock_guard lock(registryMutex);
        const auto found = registry().find(name);
        if (found == registry().end())
            return nullptr;
        font = found->second;
    }
    std::FILE* file = std::fopen(font ? font->sourcePath.constData() : name, "rb");
    if (file == nullptr)
        return nullptr;
    return new OpenFile {std::move(font), file, 0};
}

// Reads the made font's bytes at the position from its three pieces.
bool readMade(OpenFile& open, char* out, std::int64_t count)
{
    const SoundFontLayout& layout = open.font->layout;
    // A read is served in full or refused, never cut short at the end.
    if (open.position < 0 || count < 0 || open.position + count > layout.size())
        return false;
    const std::int64_t headEnd = layout.head.size();
    const std::int64_t runEnd = headEnd + layout.runLength;
    while (count > 0) {
        std::int64_t taken = 0;
        // One read may cross pieces. With a head of 100 bytes and a run at source offset 5000,
        // reading 30 bytes at position 90 copies 10 from the head, then 20 from source offset
        // 5000.
        if (open.position < headEnd) {
            taken = std::min(count, headEnd - open.position);
            std::memcpy(out, layout.head.constData() + open.position, std::size_t(taken));
        } else if (open.position < runEnd) {
            taken = std::min(count, runEnd - open.position);
            const std::int64_t at = layout.runOffset + (open.position - headEnd);
            // The source is repositioned for each run read, because seekFont moves only the made
            // position and leaves the file where it was.
            if (fseeko(open.file, off_t(at), SEEK_SET) != 0
                || std::fread(out, 1, std::size_t(taken), open.file) != std::size_t(taken))
                return false;
        } else {
            taken = std::min(count, layout.size() - open.position);
            std::memcpy(out, layout.tail.constData() + (open.position - runEnd), std::size_t(taken));
        }
        out += taken;
        count -= taken;
        open.position += taken;
    }
    return true;
}

int readFont(void* buffer, fluid_long_long_t count, void* handle)
{
    auto& open = *static_cast<OpenFile*>(handle);
    if (!open.font)
        return std::fread(buffer, 1, std::size_t(count), open.file) == std::size_t(count) ? FLUID_OK : FLUID_FAILED;
    return readMade(open, static_cast<char*>(buffer), count) ? FLUID_OK : FLUID_FAILED;
}

int seekFont(void* handle, fluid_long_long_t offset, int origin)
{
    auto& open = *static_cast<OpenFile*>(handle);
    if (!open.font)
        return fseeko(open.file, off_t(offset), origin) == 0 ? FLUID_OK : FLUID_FAILED;
    const std::int64_t size = open.font->layout.size();
    const std::int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? open.position : size;
    // The end itself is a valid position, so seeking there and calling tellFont yields the size.
    if (base + offset < 0 || base + offset > size)
        return FLUID_FAILED;
    open.position = base + offset;
    return FLUID_OK;
}

fluid_long_long_t tellFont(void* handle)
{
    auto& open = *static_cast<OpenFile*>(handle);
    return open.font ? open.position : ftello(open.file);
}

int closeFont(void* handle)
{
    auto* open = static_cast<OpenFile*>(handle);
    const bool closed = std::fclose(open->file) == 0;
    // The handle goes even when fclose reports failure, since the stream is unusable after that
    // call either way.
    delete open;
    return closed ? FLUID_OK : FLUID_FAILED;
}

} // namespace

PresetsOnDemand::~PresetsOnDemand()
{
    forget();
}

void PresetsOnDemand::forget()
{
    std::lock_guard lock(m_mutex);
    {
        std::lock_guard registryLock(registryMutex);
        for (const std::string& name : m_names)
            registry().erase(name);
    }
    m_names.clear();
    m_font.reset();
    m_programs.reset();
}

void PresetsOnDemand::addLoader(fluid_synth_t* synth, fluid_settings_t* settings)
{
    fluid_sfloader_t* loader = new_fluid_defsfloader(settings);
    if (loader == nullptr)
        return;
    // The same callbacks serve real files too, which load relies on when it falls back to the
    // whole font. The synth owns the loader once it is added.
    fluid_sfloader_set_callbacks(loader, openFont, readFont, seekFont, tellFont, closeFont);
    fluid_synth_add_sfloader(synth, loader);
}

bool PresetsOnDemand::load(fluid_synth_t* synth, const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_path = path;
    m_font = SoundFontSubset::read(path);
    if (m_font && loadProgram(synth, 0, true))
        return true;
    // Not a font this can split, or FluidSynth refused the part: all of it.
    m_font.reset();
    return fluid_synth_sfload(synth, QFile::encodeName(path).constData(), 1) != FLUID_FAILED;
}

void PresetsOnDemand::prepareProgram(fluid_synth_t* synth, int program)
{
    std::lock_guard lock(m_mutex);
    // After a fallback m_font is empty and nothing is left to add. The sign is checked before the
    // cast, which would turn a negative program into a huge index.
    if (m_font && program >= 0 && program < int(m_programs.size()) && !m_programs.test(std::size_t(program)))
        loadProgram(synth, program, false);
}

bool PresetsOnDemand::loadProgram(fluid_synth_t* synth, int program, bool resetPresets)
{
    // Once asked, never again: a program the font lacks falls back to
    // presets already in.
    m_programs.set(std::size_t(program));
    const std::vector<int> presets = m_font->presetsOfProgram(program);
    // For program 0 this is a failure, which makes load take the whole font; for other programs
    // there is simply nothing to add.
    if (presets.empty())
        return program != 0;

    // Shared by all objects, each with its own m_mutex, hence atomic. Names must differ because
    // emplace would keep an existing entry and serve the wrong font.
    static std::atomic<int> madeFonts {0};
    const std::string name = NamePrefix + std::to_string(++madeFonts);
    {
        // Released before fluid_synth_sfload, which calls openFont on the new name; openFont takes
        // this same non-recursive mutex.
        std::lock_guard lock(registryMutex);
        registry().emplace(
            name, std::make_shared<const MadeFont>(MadeFont {m_font->layoutOf(presets), QFile::encodeName(m_path)}));
    }
    // Noted before loading, so forget removes the entry even if FluidSynth refuses it.
    m_names.push_back(name);
    // Only the first part reassigns the channels' presets; later ones leave the channels as they
    // are.
    return fluid_synth_sfload(synth, name.c_str(), resetPresets ? 1 : 0) != FLUID_FAILED;
}

} // namespace notara::midi
