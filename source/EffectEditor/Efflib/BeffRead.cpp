/*
 * Decodes the fields of an effect file, with each read passing through ReadBytes, which compares
 * the size with what is left before it touches the file. Integers are put together byte by byte,
 * so the result does not depend on the machine's byte order. Only ReadText logs its failures,
 * through Fail; the other readers just return false.
 */
#include "EffectEditor/Efflib/BeffRead.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"

#include <algorithm>
#include <cstring>

namespace beff {

long Remaining(const eng::io::IReadFile& file)
{
    return std::max(0L, file.getSize() - file.getPos());
}

bool ReadBytes(eng::io::IReadFile& file, void* out, long n)
{
    if (n < 0 || n > Remaining(file))
        return false;
    return n == 0 || file.read(out, (eng::u32)n) == (eng::s32)n;
}

bool ReadInt(eng::io::IReadFile& file, int& out)
{
    unsigned char b[4];
    if (!ReadBytes(file, b, 4))
        return false;
    // Bytes 2C 01 00 00 give 300. Widening to unsigned first keeps the shift by 24 out of the sign
    // bit of an int.
    out = (int)((eng::u32)b[0] | (eng::u32)b[1] << 8 | (eng::u32)b[2] << 16 | (eng::u32)b[3] << 24);
    return true;
}

bool ReadU16(eng::io::IReadFile& file, eng::u16& out)
{
    unsigned char b[2];
    if (!ReadBytes(file, b, 2))
        return false;
    out = (eng::u16)(b[0] | b[1] << 8);
    return true;
}

bool ReadFloat(eng::io::IReadFile& file, float& out)
{
    int bits;
    if (!ReadInt(file, bits))
        return false;
    std::memcpy(&out, &bits, 4);
    return true;
}

bool ReadValue(eng::io::IReadFile& file, int& out)
{
    return ReadInt(file, out);
}

bool ReadValue(eng::io::IReadFile& file, float& out)
{
    return ReadFloat(file, out);
}

bool ReadValue(eng::io::IReadFile& file, eng::core::vector3d<float>& out)
{
    // Stops at the first failure, so earlier components may already be overwritten.
    return ReadFloat(file, out.X) && ReadFloat(file, out.Y) && ReadFloat(file, out.Z);
}

bool ReadText(eng::io::IReadFile& file, int limit, std::string& out)
{
    out.clear();
    int n = 0;
    if (!ReadInt(file, n))
        return Fail(file, "text length cut short", 0);
    if (n < 0 || n > Remaining(file))
        return Fail(file, "text length past the end of the file", n);
    // With a limit of 32 and n = 40, 31 bytes are read and the seek skips 9, leaving the file at
    // the next record. The limit must be at least 1.
    const int kept = std::min(n, limit - 1);
    std::string bytes((std::size_t)kept, '\0');
    if (!ReadBytes(file, bytes.data(), kept) || !file.seek(n - kept, true))
        return Fail(file, "text cut short", n);
    out.assign(bytes.c_str());
    return true;
}

bool Fail(const eng::io::IReadFile& file, const char* what, long value)
{
    eng::os::Printer::logf(eng::ELL_ERROR, "effect file \"%s\": %s (%ld)", file.getFileName(), what, value);
    return false;
}

} // namespace beff
