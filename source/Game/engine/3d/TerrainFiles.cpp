/*
 * Turns the bytes of a tile file into an STrnFile by reading fixed offsets, and holds two small
 * helpers for mask sizes and packed colours. ParseTrnFile checks the minimum size first, then
 * reads the names, because the water and chunk texture indices are checked against their count.
 * Only then does it copy the vertex arrays. Numbers are put together byte by byte, so neither the
 * alignment of the data nor the machine's byte order matters.
 */
#include "Game/engine/3d/TerrainFiles.h"

#include "base/thread/Logger.h"

#include <cstring>

namespace {

class LeBytes {
public:
    explicit LeBytes(const uint8_t* data) : m_data(data) {}
    // The top byte is widened before its shift, since 0x80 << 24 does not fit a signed int. No
    // offset is checked here; callers must have tested the size.
    uint32_t U32(size_t at) const { return m_data[at] | m_data[at + 1] << 8 | m_data[at + 2] << 16 | (uint32_t)m_data[at + 3] << 24; }
    uint16_t U16(size_t at) const { return (uint16_t)(m_data[at] | m_data[at + 1] << 8); }
    // The bytes FF FF become -1, which the texture fields use for no texture.
    int16_t I16(size_t at) const { return (int16_t)U16(at); }

private:
    const uint8_t* m_data;
};

const size_t kHeader = 24;
const size_t kChunkRecords = 12 * terrain::kChunks;
const size_t kHeights = kHeader + kChunkRecords;
const size_t kV = terrain::kVertices;
// 24 + 64 * 12 = 792 is where the heights start. Each vertex takes 2 bytes of height, 2 of colour
// and 3 of normal, 29,575 in all; one unread byte follows, so the count lies at 30,368.
const size_t kCountAt = kHeights + 7 * kV + 1;

// Needs at least kCountAt + 4 bytes, or the subtraction below would wrap.
bool ReadNames(const uint8_t* data, size_t size, STrnFile& out)
{
    const LeBytes in(data);
    const int32_t count = (int32_t)in.U32(kCountAt);
    const size_t endsAt = kCountAt + 4;
    // Dividing the space left keeps a huge count from overflowing a multiplication.
    if (count < 0 || (size_t)count > (size - endsAt) / 4) {
        LOG_E("terrain file: %d texture names do not fit %zu bytes", count, size);
        return false;
    }
    const size_t namesAt = endsAt + 4 * (size_t)count;
    size_t begin = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t end = (int32_t)in.U32(endsAt + 4 * (size_t)i);
        // Ends are offsets from namesAt, just past each terminator: "sand" and "rock" end at 5 and
        // 10. They must rise, and the zero before each end stops the string constructor inside the
        // data.
        if (end <= (int32_t)begin || (size_t)end > size - namesAt || data[namesAt + end - 1] != 0) {
            LOG_E("terrain file: texture name %d ends at %d, outside the names", i, end);
            return false;
        }
        out.textureNames.emplace_back((const char*)data + namesAt + begin);
        begin = (size_t)end;
    }
    return true;
}

bool IndexFits(int16_t index, size_t names)
{
    return index < 0 || (size_t)index < names;
}

} // namespace

bool ParseTrnFile(const uint8_t* data, size_t size, STrnFile& out)
{
    // Clears what an earlier parse left. After a false return the result may be partly filled and
    // is not to be used.
    out = STrnFile();
    if (!data || size < kCountAt + 4) {
        LOG_E("terrain file: %zu bytes, too short for a tile", size);
        return false;
    }
    if (!ReadNames(data, size, out))
        return false;
    const LeBytes in(data);
    out.tileX = (int32_t)in.U32(8);
    out.tileY = (int32_t)in.U32(12);
    out.layerFlags = in.U32(16);
    out.waterTexture = in.I16(20);
    out.liquidType = in.I16(22);
    const size_t names = out.textureNames.size();
    if (out.waterTexture >= 0 && !IndexFits(out.waterTexture, names)) {
        LOG_E("terrain file: water texture %d beyond %zu names", out.waterTexture, names);
        return false;
    }
    for (int i = 0; i < terrain::kChunks; ++i) {
        STrnChunkRecord& c = out.chunks[i];
        const size_t at = kHeader + 12 * (size_t)i;
        c.flags = in.U32(at);
        c.waterLevel = in.I16(at + 4);
        for (int l = 0; l < 3; ++l) {
            c.texture[l] = in.I16(at + 6 + 2 * l);
            if (!IndexFits(c.texture[l], names)) {
                LOG_E("terrain file: chunk %d layer %d texture %d beyond %zu names", i, l, c.texture[l], names);
                return false;
            }
        }
    }
    out.heights.resize(kV);
    out.colours.resize(kV);
    out.normals.resize(3 * kV);
    for (size_t v = 0; v < kV; ++v) {
        out.heights[v] = in.I16(kHeights + 2 * v);
        out.colours[v] = in.U16(kHeights + 2 * kV + 2 * v);
    }
    // Normals are single signed bytes with no byte order to settle, so they are copied in one
    // block.
    std::memcpy(out.normals.data(), data + kHeights + 4 * kV, 3 * kV);
    return true;
}

// The limits are 512 * 512 and 256 * 256 bytes. Sizes between round down, so 100,000 gives 256;
// anything smaller gives 128, even below 16,384 bytes, so the side does not prove that the image
// is complete.
int MaskSideOf(size_t bytes)
{
    if (bytes >= 262144)
        return 512;
    if (bytes < 65536)
        return 128;
    return 256;
}

// Adding the top bits again stretches each channel to the full range: red 31 gives 248 + 7 = 255,
// red 16 gives 128 + 4 = 132, green 63 gives 252 + 3 = 255.
void Colour565(uint16_t c, uint8_t out[4])
{
    const int r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    out[0] = (uint8_t)(r * 8 + r / 4);
    out[1] = (uint8_t)(g * 4 + g / 16);
    out[2] = (uint8_t)(b * 8 + b / 4);
    out[3] = 255;
}
