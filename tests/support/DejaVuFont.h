#pragma once
// DejaVu Sans (fonts-dejavu-core, installed by scripts/setup.sh) as the font file of every name.
#include <cstdio>
#include <unistd.h>

namespace testkit {

inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline bool haveDejaVuSans()
{
    return access(kDejaVuSans, R_OK) == 0;
}

// A font-file hook that maps every name and style to DejaVu Sans.
inline bool dejaVuForEveryName(const char*, bool, bool, char* out, int size)
{
    std::snprintf(out, (size_t)size, "%s", kDejaVuSans);
    return true;
}

} // namespace testkit
