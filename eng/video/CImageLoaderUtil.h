#pragma once
// Shared by the image file readers and writers.
#include "eng/core/engTypes.h"

#include <vector>

namespace eng {
namespace io {
class IReadFile;
} // namespace io
namespace video {
namespace image_file {

// Largest image side and file the readers accept.
const u32 MaxImageSide = 4096; // the largest texture side of the devices
const long MaxImageFileBytes = 256L * 1024 * 1024;

// The file from its current position to its end; false when it is larger
// than the cap or the read comes up short.
bool readRest(io::IReadFile* file, std::vector<u8>& out);

// The file's bytes from its current position to its end: in place when the file is held
// in memory, else read into storage. Null (size 0) when it is larger than the cap or a read
// comes up short.
const u8* restOf(io::IReadFile* file, std::vector<u8>& storage, std::size_t& size);

// The name contains the text.
bool nameContains(const char* fileName, const char* text);
// The part of the name from its last '.' (empty when there is none).
const char* extensionOf(const char* fileName);

inline u16 le16(const u8* p) { return (u16)(p[0] | (p[1] << 8)); }
inline u32 le32(const u8* p) { return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24); }

// "<text>" with the file's name as the hint, at error level.
void logError(const char* text, io::IReadFile* file);

} // namespace image_file
} // namespace video
} // namespace eng
