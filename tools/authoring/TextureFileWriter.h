#pragma once
// Authors GPU texture container files (PVR v2 and its ".btex" wrapper, ATC,
// KTX 1.1 and DDS) for tests. Every header field can be set freely so that
// tests can also build broken files.
#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

struct PVRFile {
    uint32_t headerLength = 52;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t mipMapCount = 0;
    uint32_t flags = 0; // pixel type in bits 0-7
    // Bytes of one surface; when negative, data.size() / surfaces.
    int64_t dataLength = -1;
    uint32_t bitsPerPixel = 32;
    std::string tag = "PVR!";
    uint32_t surfaceCount = 1;
    bool wrapped = false; // ".btex": "BTEXpvr\0" first
    std::string data;     // every surface's levels, back to back
};
std::string WritePVR(const PVRFile& f);

struct ATCFile {
    uint32_t headerLength = 32;
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t flags = 22;
    std::string tag = "ATC!";
    std::string data;
};
std::string WriteATC(const ATCFile& f);

struct KTXFile {
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t mipMapLevels = 1;
    std::string keyValue;
    bool bigEndian = false;
    // With image-size words, `levels` holds each level's bytes; else `data` is written as is.
    bool imageSizeWords = false;
    std::vector<std::string> levels;
    std::string data;
};
std::string WriteKTX(const KTXFile& f);

struct DDSFile {
    uint32_t headerSize = 124;
    uint32_t flags = 0x1007; // caps, height, width, pixel format
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t pitchOrLinearSize = 0;
    uint32_t depth = 0;
    uint32_t mipMapCount = 0;
    uint32_t pixelFormatSize = 32;
    uint32_t pixelFormatFlags = 0;
    std::string fourCC = std::string(4, '\0');
    uint32_t rgbBitCount = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    uint32_t caps = 0x1000;
    uint32_t caps2 = 0;
    std::string data;
};
std::string WriteDDS(const DDSFile& f);

} // namespace authoring
