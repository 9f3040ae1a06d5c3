// keymap.conf is edited by hand: any contents must load, and every code must
// then play either no key or one of the 61 keys.

#include "core/Pitch.h"
#include "keyboard/KeyMap.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void checkAllCodes(const notara::keyboard::KeyMap& map)
{
    for (int code = -10; code <= 600; ++code) {
        const std::optional<int> index = map.keyIndexFor(code);
        if (index && (*index < 0 || *index >= notara::KeyCount)) {
            (void)std::fprintf(stderr, "fuzz_keymap: code %d plays key index %d\n", code, *index);
            std::abort();
        }
        (void)map.slot(code);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray contents(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    notara::keyboard::KeyMap map;
    map.loadContents(contents);
    checkAllCodes(map);
    // The map may be loaded again over itself; that must hold as well.
    map.loadContents(contents);
    checkAllCodes(map);
    return 0;
}
