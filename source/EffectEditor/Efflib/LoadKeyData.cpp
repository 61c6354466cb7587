/*
 * Reads a key track from an effect file: a key count, a loop flag, then pairs of time and value.
 * The count is checked against the bytes left and a fixed bound before memory is taken for it. A
 * failure inside the key loop leaves the keys read so far in the track, so callers must heed the
 * result.
 */
#include "EffectEditor/Efflib/LoadKeyData.h"
#include "EffectEditor/Efflib/BeffRead.h"
#include "eng/io/IReadFile.h"

#include <unordered_map>

namespace {

// A key is a 4-byte time and its value, so an int key takes 8 bytes and 80 remaining bytes allow
// at most 10.
template <class T>
constexpr long KeyBytes = 4 + (long)sizeof(T);

bool fail(const eng::io::IReadFile& file, const char* what, long value)
{
    return beff::Fail(file, (std::string("key track ") + what).c_str(), value);
}

} // namespace

template <class T>
bool LoadKeyData(CKeyData<T>& track, eng::io::IReadFile& file)
{
    int count = 0, loop = 0;
    if (!beff::ReadInt(file, count) || !beff::ReadInt(file, loop))
        return fail(file, "header cut short", 0);
    track.Loop = loop > 0;
    if (count < 0 || (long)count > beff::Remaining(file) / KeyBytes<T>) {
        track.Allocate(0);
        return fail(file, "key count past the end of the file", count);
    }
    if (count > k_maxTrackKeys) {
        track.Allocate(0);
        return fail(file, "key count past its bound", count);
    }
    track.Allocate((unsigned)count);
    // A key repeating a time replaces that key's value; found by time, not by a scan per key.
    std::unordered_map<int, int> keyOfTime;
    keyOfTime.reserve((std::size_t)count);
    for (int i = 0; i < count; ++i) {
        int time = 0;
        T value{};
        if (!beff::ReadInt(file, time) || !beff::ReadValue(file, value))
            return fail(file, "key cut short", i);
        // Looked up before the order check, so an earlier time may come again: 0, 10, 20, 10
        // changes the second key and adds none.
        const auto [known, added] = keyOfTime.try_emplace(time, track.KeyAdded);
        if (!added) {
            track.Keys[(std::size_t)known->second].Value = value;
            continue;
        }
        if (track.KeyAdded > 0 && time < track.Keys[(std::size_t)track.KeyAdded - 1].Time)
            return fail(file, "key before the key it follows", time);
        track.appendKey(time, value);
    }
    // Keys that repeated a time replaced a value: the track holds what it has, complete.
    track.Keys.resize((std::size_t)track.KeyAdded);
    track.KeyCount = (unsigned)track.KeyAdded;
    return true;
}

// The template body is visible only here, so a track of another value type needs its own line to
// link.
template bool LoadKeyData<int>(CKeyData<int>&, eng::io::IReadFile&);
template bool LoadKeyData<float>(CKeyData<float>&, eng::io::IReadFile&);
template bool LoadKeyData<eng::core::vector3d<float>>(CKeyData<eng::core::vector3d<float>>&, eng::io::IReadFile&);
