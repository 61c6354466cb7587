/*
 * Parses a whole buffer front to back through a bounds-checked cursor: tag, byte-order mark, flag,
 * box, vertices, indices and a closing range. Each count is checked against the bytes left before
 * a vector is sized by it. A failure logs its reason and returns false, leaving in the output
 * whatever was read up to then.
 */
#include "support/ShadowVolumeFile.h"

#include "eng/os/Printer.h"

#include <cstring>

namespace testkit {

namespace {

class Cursor {
public:
    Cursor(const eng::u8* data, std::size_t size) : Data(data), Left(size) {}
    bool BigEndian = false;

    template <class T>
    bool get(T& value)
    {
        if (Left < sizeof(T))
            return false;
        eng::u8 bytes[sizeof(T)];
        std::memcpy(bytes, Data, sizeof(T));
        // Reversing the bytes gives the right number on a little-endian host; for a one-byte value
        // the loop runs zero times.
        if (BigEndian)
            for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        std::memcpy(&value, bytes, sizeof(T));
        Data += sizeof(T);
        Left -= sizeof(T);
        return true;
    }
    bool get(eng::core::vector3d<eng::f32>& v) { return get(v.X) && get(v.Y) && get(v.Z); }
    // Whether count items of the given size remain.
    bool holds(eng::u32 count, std::size_t size) const { return count <= Left / size; }
    std::size_t left() const { return Left; }

private:
    const eng::u8* Data;
    std::size_t Left;
};

bool fail(const char* what)
{
    eng::os::Printer::log("STSV file:", what, eng::ELL_ERROR);
    return false;
}

} // namespace

bool readShadowVolumeFile(const eng::u8* data, std::size_t size, ShadowVolumeFile& out)
{
    out = ShadowVolumeFile();
    // Six bytes cover the tag and the mark, so the size test must come before the reads of data[4]
    // and data[5].
    if (size < 6 || std::memcmp(data, "STSV", 4) != 0)
        return fail("no STSV tag");
    if (data[4] == 0x12 && data[5] == 0x34)
        out.BigEndian = true;
    else if (!(data[4] == 0x34 && data[5] == 0x12))
        return fail("bad byte-order mark");
    Cursor in(data + 6, size - 6);
    in.BigEndian = out.BigEndian;
    eng::u8 flag = 0;
    eng::u32 count = 0;
    // A vertex is three 32-bit floats, 12 bytes: with 30 bytes left, a count of 2 passes and 3
    // fails.
    if (!in.get(flag) || flag > 1 || !in.get(out.Box.MinEdge) || !in.get(out.Box.MaxEdge) || !in.get(count) ||
        !in.holds(count, 12))
        return fail("truncated header or vertex list");
    out.DepthFail = flag == 1;
    out.Vertices.resize(count);
    // These reads cannot run short, since holds() has already vouched for the whole list.
    for (auto& v : out.Vertices)
        in.get(v);
    if (!in.get(count) || !in.holds(count, 2))
        return fail("truncated index list");
    out.Indices.resize(count);
    for (eng::u16& i : out.Indices) {
        in.get(i);
        if (i >= out.Vertices.size())
            return fail("index past the vertices");
    }
    if (!in.get(out.RangeStart) || !in.get(out.RangeEnd) || in.left() != 0)
        return fail("bad vertex range or trailing bytes");
    return true;
}

} // namespace testkit
