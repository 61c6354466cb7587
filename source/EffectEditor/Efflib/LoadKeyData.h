#pragma once
// Reads a key-track record of an effect file: int32 key count, int32 loop flag
// (true when > 0), then each key as an int32 frame and its value (int32, float
// or three floats), all little-endian.
#include "EffectEditor/Efflib/CKeyData.h"

namespace eng {
namespace io {
class IReadFile;
}
} // namespace eng

// Keys one track of a file may hold: tracks are sampled for every particle of every frame.
constexpr int k_maxTrackKeys = 1024;

// False (logged) for a negative count, one past k_maxTrackKeys, a count the rest of the file
// cannot hold, a key earlier than the key before it, or a short read; the track then keeps the
// keys read so far, in increasing time.
template <class T>
bool LoadKeyData(CKeyData<T>& track, eng::io::IReadFile& file);

extern template bool LoadKeyData<int>(CKeyData<int>&, eng::io::IReadFile&);
extern template bool LoadKeyData<float>(CKeyData<float>&, eng::io::IReadFile&);
extern template bool LoadKeyData<eng::core::vector3d<float>>(CKeyData<eng::core::vector3d<float>>&,
                                                             eng::io::IReadFile&);
