#include "EffectEditor/Efflib/LoadKeyData.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"

#include <cstring>

namespace {

bool readU32(eng::io::IReadFile& file, eng::u32& out)
{
    unsigned char b[4];
    if (file.read(b, 4) != 4)
        return false;
    out = (eng::u32)b[0] | (eng::u32)b[1] << 8 | (eng::u32)b[2] << 16 | (eng::u32)b[3] << 24;
    return true;
}

bool readValue(eng::io::IReadFile& file, int& out)
{
    eng::u32 v;
    if (!readU32(file, v))
        return false;
    out = (int)v;
    return true;
}

bool readValue(eng::io::IReadFile& file, float& out)
{
    eng::u32 v;
    if (!readU32(file, v))
        return false;
    std::memcpy(&out, &v, 4);
    return true;
}

bool readValue(eng::io::IReadFile& file, eng::core::vector3d<float>& out)
{
    return readValue(file, out.X) && readValue(file, out.Y) && readValue(file, out.Z);
}

template <class T>
constexpr long KeyBytes = 4 + (long)sizeof(T);

bool fail(const eng::io::IReadFile& file, const char* what, int value)
{
    eng::os::Printer::logf(eng::ELL_ERROR, "effect file \"%s\": key track %s (%d)", file.getFileName(), what, value);
    return false;
}

} // namespace

template <class T>
bool LoadKeyData(CKeyData<T>& track, eng::io::IReadFile& file)
{
    int count = 0, loop = 0;
    if (!readValue(file, count) || !readValue(file, loop))
        return fail(file, "header cut short", 0);
    track.Loop = loop > 0;
    const long remaining = file.getSize() - file.getPos();
    if (count < 0 || (long)count > remaining / KeyBytes<T>) {
        track.Allocate(0);
        return fail(file, "key count past the end of the file", count);
    }
    track.Allocate((unsigned)count);
    for (int i = 0; i < count; ++i) {
        int time = 0;
        T value{};
        if (!readValue(file, time) || !readValue(file, value))
            return fail(file, "key cut short", i);
        track.addKeyData(time, value);
    }
    return true;
}

template bool LoadKeyData<int>(CKeyData<int>&, eng::io::IReadFile&);
template bool LoadKeyData<float>(CKeyData<float>&, eng::io::IReadFile&);
template bool LoadKeyData<eng::core::vector3d<float>>(CKeyData<eng::core::vector3d<float>>&, eng::io::IReadFile&);
