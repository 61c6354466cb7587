// The "STSV" file: the volumes in use merged into one indexed triangle list.
#include "eng/scene/CShadowVolumeSceneNode.h"

#include "eng/io/IWriteFile.h"
#include "eng/os/Printer.h"

#include <cstring>
#include <unordered_map>

namespace eng {
namespace scene {

namespace {

// Collects bytes in the file's order; multi-byte values swapped for big-endian files.
class SSaveBuffer {
public:
    explicit SSaveBuffer(bool swap) : Swap(swap) {}
    // Copies the value's bytes and reverses them when Swap is set: on a little-endian machine a
    // 16-bit 258 goes out as 2, 1, or swapped as 1, 2.
    template <class T>
    void put(T value)
    {
        u8 bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if (Swap)
            for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        Bytes.insert(Bytes.end(), bytes, bytes + sizeof(T));
    }
    void putVector(const core::vector3df& v)
    {
        put(v.X);
        put(v.Y);
        put(v.Z);
    }

    std::vector<u8> Bytes;

private:
    bool Swap;
};

} // namespace

// Returns the number of bytes written, or 0 when the file cannot be created.
u32 CShadowVolumeSceneNode::save(const char* fileName, bool update, const core::CMatrix4<f32>& transformation)
{
    // The last argument makes the pointer take over the reference it is given without adding
    // another, so the file is released when this method ends.
    boost::intrusive_ptr<io::IWriteFile> file(io::createWriteFile(fileName, false), false);
    if (!file) {
        os::Printer::log("shadow volume: cannot create", fileName ? fileName : "", ELL_ERROR);
        return 0;
    }
    return save(file.get(), update, transformation, os::EE_LITTLE);
}

// Writes nothing and returns 0 unless update is set; the volumes are rebuilt first, so the file
// shows the current lights and pose.
u32 CShadowVolumeSceneNode::save(io::IWriteFile* file, bool update, const core::CMatrix4<f32>& transformation,
                                 os::E_ENDIAN endian)
{
    if (!update || !file)
        return 0;
    updateShadowVolumes();
    // Capacities are summed in 64 bits so that the sum cannot wrap. Up to 65536 slots, each
    // distinct vertex gets a number that fits 16 bits.
    u64 slots = 0;
    for (u32 v = 0; v < ShadowVolumesUsed; ++v)
        slots += ShadowVolumes[v]->VertexCapacity;
    if (slots > 65536) {
        os::Printer::log("shadow volume: more than 65536 vertex slots cannot be saved", ELL_ERROR);
        return 0;
    }
    const core::CMatrix4<f32>& world = Parent ? Parent->getAbsoluteTransformation() : transformation;

    // Each used slot once, in order of first use.
    std::vector<core::vector3df> vertices;
    std::vector<u16> indices;
    std::unordered_map<u32, u16> numbers;
    u32 base = 0;
    for (u32 v = 0; v < ShadowVolumesUsed; ++v) {
        const SShadowVolume& volume = *ShadowVolumes[v];
        for (u32 k = 0; k < volume.IndexCount; ++k) {
            const u16 slot = volume.Indices[k];
            // The key is unique over all volumes: with a first volume of 8 slots, slot 3 of the
            // second is 11. emplace keeps the number of a slot seen before, so only a new one adds
            // a transformed vertex.
            auto found = numbers.emplace(base + slot, (u16)vertices.size());
            if (found.second) {
                core::vector3df p;
                world.transformVect(p, volume.Vertices[slot]);
                vertices.push_back(p);
            }
            indices.push_back(found.first->second);
        }
        base += volume.VertexCapacity;
    }

    SSaveBuffer out(endian == os::EE_BIG);
    out.Bytes = {'S', 'T', 'S', 'V'};
    out.put<u16>(0x1234);
    out.put<u8>(UseZFailMethod ? 1 : 0);
    out.putVector(Box.MinEdge);
    out.putVector(Box.MaxEdge);
    out.put<u32>((u32)vertices.size());
    for (const core::vector3df& p : vertices)
        out.putVector(p);
    out.put<u32>((u32)indices.size());
    for (u16 i : indices)
        out.put(i);
    out.put<u16>(0);
    out.put<u16>((u16)vertices.size());
    const s32 written = file->write(out.Bytes.data(), (u32)out.Bytes.size());
    // A failed write, whether negative or zero, counts as 0 bytes.
    return written > 0 ? (u32)written : 0;
}

} // namespace scene
} // namespace eng
