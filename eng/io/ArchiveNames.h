#pragma once
// Helpers the zip and pak readers share: their little-endian fields and entry names.
#include "eng/core/engString.h"
#include "eng/core/engTypes.h"

namespace eng {
namespace io {

inline u32 archiveLE32(const u8* p) { return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24); }

inline void lowerAscii(core::stringc& s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
}

// The path and simple name an entry is found by, from the name stored in the archive.
void deriveEntryNames(const core::stringc& stored, bool ignorePaths, core::stringc& path, core::stringc& simple);

} // namespace io
} // namespace eng
