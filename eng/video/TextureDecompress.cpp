/*
 * Decodes PVRTC and ETC1 texture data into uncompressed pixels in a buffer the caller supplies:
 * four bytes per pixel for PVRTC, three for ETC1. A PVRTC pixel depends on four neighbouring
 * blocks, so the decoder gathers a 2x2 neighbourhood, interpolates its two colour sets and blends
 * them with a per-pixel weight. An ETC1 block stands alone and is decoded into a small tile, from
 * which the visible part is copied. No state is kept between calls, and input lengths are not
 * passed in, so the caller must provide enough data for the given dimensions.
 */
#include "eng/video/TextureDecompress.h"

#include <cstdint>
#include <cstring>

namespace {

// ---------------------------------------------------------------- PVRTC

struct SPVRTCBlock {
    // First word of the eight-byte block: the per-pixel selectors, consumed from the lowest bit
    // upwards.
    uint32_t Modulation;
    // Second word: colour A in the low half, colour B in the high half. Bit 0 is not colour but
    // the block's mode flag, which is why A has one blue bit less than B.
    uint32_t Colour;
};

// Weights of colour B in eighths, for blocks without the mode flag and for the stored values of
// the 2-bit mode.
const int RepVals0[4] = {0, 3, 5, 8};
// Weights for 4-bit blocks with the mode flag. Selectors 1 and 2 both mean an even mix, and 2
// additionally makes the pixel transparent.
const int RepVals1[4] = {0, 4, 4, 8};

// Builds the value byte by byte, so it depends neither on the host's byte order nor on the
// alignment of p.
inline uint32_t readLE32(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Colour A (low half) and B (high half) of a block as 5-bit red, green, blue
// and 4-bit alpha.
void unpackColours(uint32_t word, int a[4], int b[4])
{
    // Each half has its own top bit: set means opaque with more colour bits, clear means three
    // bits of alpha and fewer colour bits. Short channels are widened by repeating their high bits
    // below, so full scale stays full scale: a 4-bit 15 becomes 31.
    if (word & 0x8000u) {
        a[0] = (word >> 10) & 0x1F;
        a[1] = (word >> 5) & 0x1F;
        const int blue = (word >> 1) & 0xF;
        a[2] = (blue << 1) | (blue >> 3);
        a[3] = 0xF;
    } else {
        // Three alpha bits shifted up give 0 to 14, so only the opaque form reaches 15.
        a[3] = ((word >> 12) & 0x7) << 1;
        const int r = (word >> 8) & 0xF;
        const int g = (word >> 4) & 0xF;
        const int blue = (word >> 1) & 0x7;
        a[0] = (r << 1) | (r >> 3);
        a[1] = (g << 1) | (g >> 3);
        a[2] = (blue << 2) | (blue >> 1);
    }
    if (word & 0x80000000u) {
        b[0] = (word >> 26) & 0x1F;
        b[1] = (word >> 21) & 0x1F;
        b[2] = (word >> 16) & 0x1F;
        b[3] = 0xF;
    } else {
        b[3] = ((word >> 28) & 0x7) << 1;
        const int r = (word >> 24) & 0xF;
        const int g = (word >> 20) & 0xF;
        const int blue = (word >> 16) & 0xF;
        b[0] = (r << 1) | (r >> 3);
        b[1] = (g << 1) | (g >> 3);
        b[2] = (blue << 1) | (blue >> 3);
    }
}

// Modulation values and modes of one block, placed at (startX, startY) of the
// neighbourhood arrays.
void unpackModulations(const SPVRTCBlock& block, int twoBitMode, int values[8][16], int modes[8][16], int startX,
                       int startY)
{
    int mode = (int)(block.Colour & 1);
    uint32_t bits = block.Modulation;

    if (twoBitMode) {
        if (mode) {
            // Pixel (0,0)'s low bit chooses between the averaging of four
            // neighbours and a one-direction sub-mode; pixel (4,2)'s low bit
            // then picks vertical over horizontal. Both values lose that bit.
            if (bits & 1u) {
                mode = (bits & (1u << 20)) ? 3 : 2;
                // Bit 20 has just served as the direction flag, so the pixel's high bit is copied
                // into it and its selector becomes 0 or 3. The copy has to come after the test.
                if (bits & (1u << 21))
                    bits |= (1u << 20);
                else
                    bits &= ~(1u << 20);
            }
            if (bits & 2u)
                bits |= 1u;
            else
                bits &= ~1u;

            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 8; ++x) {
                    modes[y + startY][x + startX] = mode;
                    // Only every second pixel, in a checkerboard, has a stored selector: 16 pixels
                    // of two bits use up the 32-bit word. The zeros written for the others are
                    // placeholders that GetModulationValue does not read, as it averages their
                    // neighbours instead.
                    if (((x ^ y) & 1) == 0) {
                        values[y + startY][x + startX] = (int)(bits & 3u);
                        bits >>= 2;
                    } else {
                        values[y + startY][x + startX] = 0;
                    }
                }
            }
        } else {
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 8; ++x) {
                    modes[y + startY][x + startX] = 0;
                    // One bit for each of the 32 pixels, widened to selector 0 or 3 so that
                    // RepVals0 gives a weight of 0 or 8, that is, pure A or pure B.
                    values[y + startY][x + startX] = (bits & 1u) ? 3 : 0;
                    bits >>= 1;
                }
            }
        }
    } else {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                modes[y + startY][x + startX] = mode;
                values[y + startY][x + startX] = (int)(bits & 3u);
                bits >>= 2;
            }
        }
    }
}

// Bilinear blend of the colours of the upper left (P), upper right (Q), lower left (R) and lower
// right (S) blocks. The result is widened to 8 bits per channel.
void InterpolateColours(const int P[4], const int Q[4], const int R[4], const int S[4], int twoBitMode, int x, int y,
                        int result[4])
{
    int u, scale;
    // Distance below the centre row of the upper blocks: y & 3 of 2, 3, 0, 1 gives 0, 1, 2, 3. The
    // horizontal u is formed likewise and runs to 7 for the wider 2-bit blocks.
    const int v = ((y & 3) | ((~y & 2) << 1)) - 2;
    if (twoBitMode) {
        u = ((x & 7) | ((~x & 4) << 1)) - 4;
        scale = 8;
    } else {
        u = ((x & 3) | ((~x & 2) << 1)) - 2;
        scale = 4;
    }
    for (int k = 0; k < 4; ++k) {
        const int t1 = P[k] * scale + u * (Q[k] - P[k]);
        const int t2 = R[k] * scale + u * (S[k] - R[k]);
        result[k] = t1 * 4 + v * (t2 - t1);
    }
    // The sums are scaled by 32 in 2-bit mode and by 16 otherwise. The shifts bring colour to 8
    // times and alpha to 16 times the original, because alpha starts with one bit less.
    if (twoBitMode) {
        result[0] >>= 2;
        result[1] >>= 2;
        result[2] >>= 2;
        result[3] >>= 1;
    } else {
        result[0] >>= 1;
        result[1] >>= 1;
        result[2] >>= 1;
    }
    // Adds the top bits at the bottom so that the maximum reaches 255: colour 31 gives 248 + 7,
    // alpha 15 gives 240 + 15.
    for (int k = 0; k < 3; ++k)
        result[k] += result[k] >> 5;
    result[3] += result[3] >> 4;
}

void GetModulationValue(int x, int y, int twoBitMode, const int values[8][16], const int modes[8][16], int* mod,
                        int* punchThrough)
{
    // Maps the pixel to its place between the four block centres: rows 2 to 5, and columns 2 to 5
    // or, in 2-bit mode, 4 to 11. The neighbour reads below therefore stay inside the arrays.
    y = (y & 3) | ((~y & 2) << 1);
    if (twoBitMode)
        x = (x & 7) | ((~x & 4) << 1);
    else
        x = (x & 3) | ((~x & 2) << 1);

    *punchThrough = 0;
    const int mode = modes[y][x];
    if (mode == 0) {
        *mod = RepVals0[values[y][x]];
    } else if (twoBitMode) {
        // The offsets are even, so the checkerboard parity here matches the one used in
        // unpackModulations, and the neighbours of a pixel without a selector do have one.
        if (((x ^ y) & 1) == 0)
            *mod = RepVals0[values[y][x]];
        else if (mode == 1)
            *mod = (RepVals0[values[y - 1][x]] + RepVals0[values[y + 1][x]] + RepVals0[values[y][x - 1]] +
                    RepVals0[values[y][x + 1]] + 2) /
                   4;
        else if (mode == 2)
            *mod = (RepVals0[values[y][x - 1]] + RepVals0[values[y][x + 1]] + 1) / 2;
        else
            *mod = (RepVals0[values[y - 1][x]] + RepVals0[values[y + 1][x]] + 1) / 2;
    } else {
        *mod = RepVals1[values[y][x]];
        *punchThrough = values[y][x] == 2;
    }
}

// Morton index of block (bx, by): by on the even bits, bx on the odd ones, the
// rest of the longer side above.
uint32_t twiddle(uint32_t xBlocks, uint32_t yBlocks, uint32_t bx, uint32_t by)
{
    // With 8x4 blocks, block (5, 2) has k = 2: the interleaved low bits give 6, the remaining x
    // bit adds 1 << 4, and the index is 22.
    const uint32_t minDim = xBlocks < yBlocks ? xBlocks : yBlocks;
    uint32_t k = 0;
    while ((1u << (k + 1)) <= minDim)
        ++k;
    uint32_t index = 0;
    for (uint32_t i = 0; i < k; ++i) {
        index |= ((by >> i) & 1u) << (2 * i);
        index |= ((bx >> i) & 1u) << (2 * i + 1);
    }
    const uint32_t rest = xBlocks > yBlocks ? (bx >> k) : (by >> k);
    return index | (rest << (2 * k));
}

SPVRTCBlock readBlock(const unsigned char* data, uint32_t index)
{
    SPVRTCBlock b;
    b.Modulation = readLE32(data + 8 * (size_t)index);
    b.Colour = readLE32(data + 8 * (size_t)index + 4);
    return b;
}

// At least two blocks are counted in each direction, so even a 4x4 image takes 32 bytes.
// PVRTCDataSize and PVRTCDecompress share this so that size and addressing agree.
void pvrtcBlockCounts(int twoBitMode, int width, int height, int& xBlocks, int& yBlocks)
{
    const int blockWidth = twoBitMode ? 8 : 4;
    xBlocks = width / blockWidth;
    if (xBlocks < 2)
        xBlocks = 2;
    yBlocks = height < 8 ? 2 : height / 4;
}

// ---------------------------------------------------------------- ETC1

// ETC1 modifier table, each row twice (indexed by twice the code word).
const int compressParams[16][4] = {
    {-8, -2, 2, 8},       {-8, -2, 2, 8},       {-17, -5, 5, 17},     {-17, -5, 5, 17},
    {-29, -9, 9, 29},     {-29, -9, 9, 29},     {-42, -13, 13, 42},   {-42, -13, 13, 42},
    {-60, -18, 18, 60},   {-60, -18, 18, 60},   {-80, -24, 24, 80},   {-80, -24, 24, 80},
    {-106, -33, 33, 106}, {-106, -33, 33, 106}, {-183, -47, 47, 183}, {-183, -47, 47, 183},
};

// Translates the two-bit pixel index into a column of compressParams, whose rows ascend: 0 and 1
// select the small and large positive steps, 2 and 3 the small and large negative ones.
const int unscramble[4] = {2, 3, 1, 0};

inline unsigned char clamp255(int v) { return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Decodes one block into a 4x4 RGB tile.
void decodeETCBlock(const unsigned char* block, unsigned char tile[4][4][3])
{
    int base1[3], base2[3];
    const bool differential = (block[3] & 2) != 0;
    const bool flip = (block[3] & 1) != 0;
    for (int c = 0; c < 3; ++c) {
        const int byte = block[c];
        if (!differential) {
            // Multiplying by 17 repeats the four bits in both halves of the byte, so 15 becomes
            // 255.
            base1[c] = (byte >> 4) * 17;
            base2[c] = (byte & 0xF) * 17;
        } else {
            const int c1 = byte >> 3;
            int delta = byte & 7;
            // The three bits are a signed offset from -4 to 3. Byte 0x86 holds 16 and 6, which
            // means -2, so the 5-bit bases are 16 and 14 and widen to 132 and 115.
            if (delta >= 4)
                delta -= 8;
            const int c2 = (c1 + delta) & 0xFF;
            base1[c] = ((c1 << 3) | (c1 >> 2)) & 0xFF;
            base2[c] = ((c2 << 3) | (c2 >> 2)) & 0xFF;
        }
    }
    const int code1 = (block[3] >> 5) & 7;
    const int code2 = (block[3] >> 2) & 7;
    // The high and low bits of the pixel indices are kept in separate 16-bit halves, stored with
    // the most significant byte first.
    const unsigned msbs = ((unsigned)block[4] << 8) | block[5];
    const unsigned lsbs = ((unsigned)block[6] << 8) | block[7];

    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The flip bit splits the block into upper and lower halves instead of left and right
            // ones; each half has its own base colour and modifier row.
            const bool second = flip ? (y >= 2) : (x >= 2);
            const int* base = second ? base2 : base1;
            const int code = second ? code2 : code1;
            // Pixels are numbered down the columns, so (1, 0) is bit 4.
            const int bit = 4 * x + y;
            const int index = (int)(((msbs >> bit) & 1u) * 2 + ((lsbs >> bit) & 1u));
            const int modifier = compressParams[code * 2][unscramble[index]];
            for (int c = 0; c < 3; ++c)
                tile[y][x][c] = clamp255(base[c] + modifier);
        }
    }
}

} // namespace

unsigned int PVRTCDataSize(int twoBitMode, int width, int height)
{
    if (width < 1 || height < 1)
        return 0;
    int xBlocks, yBlocks;
    pvrtcBlockCounts(twoBitMode, width, height, xBlocks, yBlocks);
    return (unsigned)xBlocks * (unsigned)yBlocks * 8u;
}

// Needs PVRTCDataSize bytes of input and width * height * 4 bytes of output. Width and height must
// be powers of two, because the wrap-around is done by masking with size - 1. The result is 0 in
// every case, and a size below 1 leaves the output untouched.
int PVRTCDecompress(const void* data, int twoBitMode, int width, int height, unsigned char* out)
{
    if (width < 1 || height < 1)
        return 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const int blockWidth = twoBitMode ? 8 : 4;
    int xBlocks, yBlocks;
    pvrtcBlockCounts(twoBitMode, width, height, xBlocks, yBlocks);

    int values[8][16];
    int modes[8][16];
    int colourA[2][2][4];
    int colourB[2][2][4];
    int current[4] = {-1, -1, -1, -1};

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Colours belong to block centres, so the pixel is moved back by half a block to find
            // its upper left neighbour, wrapping at the edges. With width 32 in 4-bit mode, x = 0
            // becomes 30 and gives block 7, whose right neighbour wraps to block 0.
            const int bx0 = ((x - blockWidth / 2) & (width - 1)) / blockWidth;
            const int by0 = ((y - 2) & (height - 1)) / 4;
            const int bx1 = (bx0 + 1) & (xBlocks - 1);
            const int by1 = (by0 + 1) & (yBlocks - 1);

            // The neighbourhood is unpacked again only when one of its blocks changes. The initial
            // -1 equals no block index, so the first pixel always loads.
            if (bx0 != current[0] || by0 != current[1] || bx1 != current[2] || by1 != current[3]) {
                const int bxs[2] = {bx0, bx1};
                const int bys[2] = {by0, by1};
                for (int j = 0; j < 2; ++j) {
                    for (int i = 0; i < 2; ++i) {
                        const SPVRTCBlock block =
                            readBlock(bytes, twiddle((uint32_t)xBlocks, (uint32_t)yBlocks, (uint32_t)bxs[i],
                                                     (uint32_t)bys[j]));
                        unpackColours(block.Colour, colourA[j][i], colourB[j][i]);
                        unpackModulations(block, twoBitMode, values, modes, i * blockWidth, j * 4);
                    }
                }
                current[0] = bx0;
                current[1] = by0;
                current[2] = bx1;
                current[3] = by1;
            }

            int a[4], b[4];
            InterpolateColours(colourA[0][0], colourA[0][1], colourA[1][0], colourA[1][1], twoBitMode, x, y, a);
            InterpolateColours(colourB[0][0], colourB[0][1], colourB[1][0], colourB[1][1], twoBitMode, x, y, b);

            int mod, punchThrough;
            GetModulationValue(x, y, twoBitMode, values, modes, &mod, &punchThrough);

            unsigned char* px = out + ((size_t)y * (size_t)width + (size_t)x) * 4;
            // The weight counts eighths of B: 0 gives A and 8 gives B. With A = 100, B = 200 and
            // weight 3, the result is 1100 >> 3 = 137.
            for (int k = 0; k < 4; ++k)
                px[k] = (unsigned char)((a[k] * 8 + (b[k] - a[k]) * mod) >> 3);
            // Only alpha is cleared; the colour channels keep the even mix.
            if (punchThrough)
                px[3] = 0;
        }
    }
    return 0;
}

// Writes through *out into a buffer the caller has already allocated, width * height * 3 bytes
// without row padding. Blocks are read row by row, eight bytes each.
bool ETCDecompress(const unsigned char* data, unsigned char** out, unsigned int width, unsigned int height)
{
    if (width == 0 || height == 0)
        return true;
    unsigned char* dst = *out;
    const unsigned blocksX = (width + 3) / 4;
    const unsigned blocksY = (height + 3) / 4;
    const size_t rowBytes = (size_t)width * 3;
    unsigned char tile[4][4][3];
    // Each block writes only its visible pixels, so no padded temporary is needed.
    for (unsigned by = 0; by < blocksY; ++by) {
        for (unsigned bx = 0; bx < blocksX; ++bx) {
            decodeETCBlock(data + ((size_t)by * blocksX + bx) * 8, tile);
            // Clips the tile at the right edge: a width of 5 has two blocks per row, and the
            // second contributes one column. The height is treated the same way.
            const unsigned w = (width - bx * 4) < 4 ? (width - bx * 4) : 4;
            const unsigned h = (height - by * 4) < 4 ? (height - by * 4) : 4;
            for (unsigned y = 0; y < h; ++y)
                std::memcpy(dst + (size_t)(by * 4 + y) * rowBytes + (size_t)bx * 12, tile[y][0], (size_t)w * 3);
        }
    }
    return true;
}
