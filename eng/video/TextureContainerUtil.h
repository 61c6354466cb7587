#pragma once
// Helpers shared by the GPU texture container loaders.
#include "eng/core/engTypes.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/video/IImageLoader.h"
#include "eng/video/ITexture.h"
#include "eng/video/PixelFormat.h"
#include "eng/core/engMath.h"

#include <cstring>

namespace eng {
namespace video {
namespace container {

// Header sizes beyond these are refused before anything is allocated.
const u32 MaxTextureSide = 16384;
const u32 MaxTextureDepth = 2048;
const u64 MaxFaceChainBytes = 256ull * 1024 * 1024;

inline u32 readLE32(const u8* p) { return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24); }
inline u32 readBE32(const u8* p) { return (u32)p[3] | ((u32)p[2] << 8) | ((u32)p[1] << 16) | ((u32)p[0] << 24); }

using core::floorLog2;

// Reads exactly size bytes at an absolute position.
inline bool readAt(io::IReadFile* file, long pos, void* dst, u32 size)
{
    return file->seek(pos, false) && file->read(dst, size) == (s32)size;
}

// Sides within the caps and one face's chain of sane size; logs otherwise.
inline bool checkDimensions(const char* fileName, const STextureDesc& desc)
{
    const u32 depth = desc.Type == ETT_3D ? desc.Depth : 1;
    bool ok = desc.Width >= 1 && desc.Height >= 1 && depth >= 1 && desc.Width <= MaxTextureSide &&
              desc.Height <= MaxTextureSide && depth <= MaxTextureDepth;
    if (ok) {
        const u64 bits = (u64)desc.Width * desc.Height * depth * pixel_format::getBitsPerPixel(desc.Format);
        ok = bits / 8 <= MaxFaceChainBytes / 2;
    }
    if (!ok)
        os::Printer::logf(ELL_ERROR, "loading %s: texture size %ux%ux%u out of range", fileName, desc.Width,
                          desc.Height, depth);
    return ok;
}

// The data description most containers give: a fixed size, no pitch or face gap.
class SSimpleDataInfo : public IImageLoader::IDataInfo {
public:
    SSimpleDataInfo(u32 dataSize, bool littleEndian, u32 pitch0 = 0, u32 faceStart = 0)
        : DataSize(dataSize), LittleEndian(littleEndian), Pitch0(pitch0), FaceStart(faceStart)
    {
    }
    u32 getFileDataSize() const override { return DataSize; }
    u32 getFilePitch(u8 level) const override { return level == 0 ? Pitch0 : 0; }
    u32 getFaceStartOffset() const override { return FaceStart; }
    bool isLittleEndian() const override { return LittleEndian; }
    bool needsFlip() const override { return false; }

private:
    u32 DataSize;
    bool LittleEndian;
    u32 Pitch0;
    u32 FaceStart;
};

} // namespace container
} // namespace video
} // namespace eng
