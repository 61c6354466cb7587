/*
 * Converts pixels by pulling each channel out of an integer word with shifts and masks and placing
 * it in the destination's word. The two entry points at the end check the formats and choose one
 * method for colour and one for alpha; runConverter then builds a converter whose masks and shifts
 * are derived once from the two format descriptions. dispatchSizes turns the pixel sizes into
 * template arguments, and runLoops walks the rows, reading, converting and writing pixel by pixel.
 * No state is kept between calls.
 */
#include "eng/video/PixelFormatPacked.h"

#include <cstddef>

namespace eng {
namespace video {
namespace pixel_format {
namespace detail {

namespace {

// Bit replication of an n-bit value to 16 bits.
u32 replicateTo16(u32 value, u32 bits)
{
    // Must be caught first: the loop below steps by bits and would never end with 0.
    if (bits == 0)
        return 0;
    if (bits >= 16)
        return value >> (bits - 16);
    // Copies are laid from the top down. Five bits holding 0x16 use shifts 11, 6 and 1; pos is
    // then -4, and value >> 4 supplies the last bit: 0xB000 | 0x0580 | 0x002C | 1 = 0xB5AD.
    u32 result = 0;
    int pos = 16 - (int)bits;
    for (; pos >= 0; pos -= (int)bits)
        result |= value << pos;
    // When bits divides 16, pos ends at exactly -bits and no partial copy is due.
    if (pos > -(int)bits)
        result |= value >> (-pos);
    return result & 0xFFFF;
}

struct SPackedConverterBase {
    u32 DstMask[4];
    u32 SrcShift[4];
    u32 DstShift[4];
    u32 AlphaFill;

    static const u16 OneBitCvtTable[2];
    static const u16 TwoBitsCvtTable[4];
    static const u16 FourBitsCvtTable[16];

    SPackedConverterBase(const SPixelFormatDesc& s, const SPixelFormatDesc& d)
    {
        for (int i = 0; i < 4; ++i) {
            const u32 sb = s.ComponentBits[i];
            const u32 db = d.ComponentBits[i];
            DstMask[i] = d.Masks[i];
            // Narrowing drops the low bits as part of the source shift: 8 to 5 bits adds 3, so
            // 0xB7 becomes 0x16.
            SrcShift[i] = s.ComponentShifts[i] + (db < sb ? sb - db : 0);
            // Widening up to double aligns the value with the top of the wider field: 5 to 8 bits
            // adds 3. Beyond double nothing is added, because the table method scales to the full
            // width itself.
            DstShift[i] = d.ComponentShifts[i] + ((db >= sb && 2 * sb >= db) ? db - sb : 0);
            // A shift of the whole word or more moves nothing.
            if (SrcShift[i] >= 32 || DstShift[i] >= 32) {
                // C++ leaves a 32-bit shift by 32 or more undefined, so the channel is switched
                // off: with a zero mask it contributes no bits.
                DstMask[i] = 0;
                SrcShift[i] = 0;
                DstShift[i] = 0;
            }
        }
        // A source without alpha gives opaque pixels. The fill is ORed in, so it wins over
        // whatever the alpha channel computes.
        AlphaFill = ((d.Flags & EPFF_ALPHA) && !(s.Flags & EPFF_ALPHA)) ? d.Masks[EC_ALPHA] : 0;
    }
};

// The three tables hold what replicateTo16 returns for 1-, 2- and 4-bit values, so both routes of
// the table method agree.
const u16 SPackedConverterBase::OneBitCvtTable[2] = {0, 0xFFFF};
const u16 SPackedConverterBase::TwoBitsCvtTable[4] = {0, 0x5555, 0xAAAA, 0xFFFF};
const u16 SPackedConverterBase::FourBitsCvtTable[16] = {0,      0x1111, 0x2222, 0x3333, 0x4444, 0x5555,
                                                        0x6666, 0x7777, 0x8888, 0x9999, 0xAAAA, 0xBBBB,
                                                        0xCCCC, 0xDDDD, 0xEEEE, 0xFFFF};

// Per-channel data of the replicate and table methods.
struct SChannelExtra {
    // Replicate.
    u32 SrcMask;
    // Top bits of the source field that refill the low end of a wider destination field. Zero
    // disables that half of the replicate formula, leaving a plain shift.
    u32 HighMask;
    u32 HighShift;
    u32 DstShiftUnadjusted;
    // Table.
    const u16* Table;
    u32 SrcBits;
    u32 DstBits;
};

// The methods are template arguments so that the pixel loop doesn't test them. The constructor
// prepares Extra for the same types that channel() is later called with.
template <int ColourType, int AlphaType>
struct SPackedConverter : SPackedConverterBase {
    SChannelExtra Extra[4];

    SPackedConverter(E_PIXEL_FORMAT srcFormat, E_PIXEL_FORMAT dstFormat)
        : SPackedConverterBase(getDesc(srcFormat), getDesc(dstFormat))
    {
        const SPixelFormatDesc& s = getDesc(srcFormat);
        const SPixelFormatDesc& d = getDesc(dstFormat);
        for (int i = 0; i < 4; ++i) {
            const int type = i == EC_ALPHA ? AlphaType : ColourType;
            SChannelExtra& e = Extra[i];
            const u32 sb = s.ComponentBits[i];
            const u32 db = d.ComponentBits[i];
            e.SrcMask = s.Masks[i];
            e.HighMask = 0;
            e.HighShift = 0;
            e.DstShiftUnadjusted = 0;
            e.Table = nullptr;
            e.SrcBits = sb;
            e.DstBits = db;
            if (type == EPCT_REPLICATE) {
                // Only a field that widens to at most twice its size has high bits to copy.
                if (sb > 0 && db > sb && 2 * sb >= db) {
                    // The top db - sb source bits are used twice, and extra counts the low ones
                    // that are not. For 5 to 8 bits extra is 2, so the top three bits are repeated
                    // and 10110 becomes 10110101.
                    const u32 extra = 2 * sb - db;
                    e.HighMask = (s.Masks[i] << extra) & s.Masks[i];
                    e.HighShift = SrcShift[i] + extra;
                    e.DstShiftUnadjusted = d.ComponentShifts[i];
                    if (e.HighShift >= 32 || e.DstShiftUnadjusted >= 32) {
                        e.HighMask = 0;
                        e.HighShift = 0;
                        e.DstShiftUnadjusted = 0;
                    }
                }
            } else if (type == EPCT_TABLE) {
                // Other widths keep a null Table and are expanded by replicateTo16 for each pixel.
                if (sb == 1)
                    e.Table = OneBitCvtTable;
                else if (sb == 2)
                    e.Table = TwoBitsCvtTable;
                else if (sb == 4)
                    e.Table = FourBitsCvtTable;
            }
        }
    }

    template <int Type>
    inline u32 channel(u32 word, int i) const
    {
        if constexpr (Type == EPCT_SHIFT) {
            // For a field that does not widen no source mask is needed: the right shift drops the
            // lower neighbours and DstMask cuts off the higher ones.
            return ((word >> SrcShift[i]) << DstShift[i]) & DstMask[i];
        } else if constexpr (Type == EPCT_REPLICATE) {
            const SChannelExtra& e = Extra[i];
            return ((((word & e.SrcMask) >> SrcShift[i]) << DstShift[i]) |
                    (((word & e.HighMask) >> e.HighShift) << e.DstShiftUnadjusted)) &
                   DstMask[i];
        } else {
            const SChannelExtra& e = Extra[i];
            const u32 v = (word & e.SrcMask) >> SrcShift[i];
            const u32 wide = e.Table ? e.Table[v] : replicateTo16(v, e.SrcBits);
            // Scales the 16-bit intermediate to the destination width: a 2-bit value of 2 reads
            // 0xAAAA and becomes 0xAA in 8 bits. A destination without the channel shifts by 16
            // and gets 0.
            const u32 scaled = e.DstBits <= 16 ? (wide >> (16 - e.DstBits)) : (wide << (e.DstBits - 16));
            return (scaled << DstShift[i]) & DstMask[i];
        }
    }

    inline u32 operator()(u32 word) const
    {
        // Index 3 has to be the channel the constructor knows as EC_ALPHA, since only that Extra
        // entry is prepared for AlphaType.
        return AlphaFill | channel<ColourType>(word, 0) | channel<ColourType>(word, 1) |
               channel<ColourType>(word, 2) | channel<AlphaType>(word, 3);
    }
};

template <u32 N>
inline u32 readWord(const u8* p)
{
    // Assembling single bytes makes the result independent of host byte order and alignment, and
    // touches exactly N bytes, so the last 3-byte pixel reads nothing beyond its end.
    if constexpr (N == 1)
        return p[0];
    else if constexpr (N == 2)
        return (u32)p[0] | ((u32)p[1] << 8);
    else if constexpr (N == 3)
        return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16);
    else
        return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

template <u32 N>
inline void writeWord(u8* p, u32 w)
{
    // Low byte first, matching readWord; word bits above N bytes are dropped.
    p[0] = (u8)w;
    if constexpr (N >= 2)
        p[1] = (u8)(w >> 8);
    if constexpr (N >= 3)
        p[2] = (u8)(w >> 16);
    if constexpr (N >= 4)
        p[3] = (u8)(w >> 24);
}

template <u32 SB, u32 DB, class Conv>
void convertRow(const Conv& conv, const u8* src, u8* dst, u32 width)
{
    for (u32 x = 0; x < width; ++x)
        writeWord<DB>(dst + (std::size_t)x * DB, conv(readWord<SB>(src + (std::size_t)x * SB)));
}

template <u32 SB, u32 DB, class Conv>
bool runLoops(const Conv& conv, const u8* src, u32 srcPitch, u8* dst, u32 dstPitch, u32 width, u32 height, bool flip)
{
    const bool inPlace = (const void*)src == (void*)dst;
    if (inPlace) {
        // Reading a pixel before writing it only works pixel for pixel.
        if (SB != DB || srcPitch != dstPitch)
            return false;
        // Each pixel is overwritten by its own result after it has been read, so the plain row
        // order works.
        if (!flip) {
            for (u32 y = 0; y < height; ++y)
                convertRow<SB, DB>(conv, src + (std::size_t)y * srcPitch, dst + (std::size_t)y * dstPitch, width);
            return true;
        }
        // Row pairs from the outside in; both pixels are read before either is written.
        for (u32 top = 0, bottom = height - 1; height > 0 && top <= bottom; ++top, --bottom) {
            u8* a = dst + (std::size_t)top * dstPitch;
            u8* b = dst + (std::size_t)bottom * dstPitch;
            for (u32 x = 0; x < width; ++x) {
                const u32 wa = readWord<SB>(a + (std::size_t)x * SB);
                const u32 wb = readWord<SB>(b + (std::size_t)x * SB);
                writeWord<DB>(b + (std::size_t)x * DB, conv(wa));
                // With an odd height the middle row pairs with itself and is already written
                // through b: five rows pair as 0-4, 1-3 and 2-2.
                if (a != b)
                    writeWord<DB>(a + (std::size_t)x * DB, conv(wb));
            }
            // For a single row, --bottom would wrap to the largest u32 and the loop would run on.
            if (bottom == 0)
                break;
        }
        return true;
    }
    for (u32 y = 0; y < height; ++y) {
        const u32 dy = flip ? height - 1 - y : y;
        convertRow<SB, DB>(conv, src + (std::size_t)y * srcPitch, dst + (std::size_t)dy * dstPitch, width);
    }
    return true;
}

template <class Conv>
bool dispatchSizes(const Conv& conv, u32 sb, u32 db, const void* src, u32 srcPitch, void* dst, u32 dstPitch,
                   u32 width, u32 height, bool flip)
{
    const u8* s = static_cast<const u8*>(src);
    u8* d = static_cast<u8*>(dst);
#define REEF_PACKED_CASE(S, D)                                                                                  \
    case S * 8 + D:                                                                                             \
        return runLoops<S, D>(conv, s, srcPitch, d, dstPitch, width, height, flip);
    // The cases are distinct because D stays below 8: 3-byte to 4-byte pixels give 28. Any size
    // without a case is refused.
    switch (sb * 8 + db) {
        REEF_PACKED_CASE(1, 1)
        REEF_PACKED_CASE(1, 2)
        REEF_PACKED_CASE(1, 3)
        REEF_PACKED_CASE(1, 4)
        REEF_PACKED_CASE(2, 1)
        REEF_PACKED_CASE(2, 2)
        REEF_PACKED_CASE(2, 3)
        REEF_PACKED_CASE(2, 4)
        REEF_PACKED_CASE(3, 1)
        REEF_PACKED_CASE(3, 2)
        REEF_PACKED_CASE(3, 3)
        REEF_PACKED_CASE(3, 4)
        REEF_PACKED_CASE(4, 1)
        REEF_PACKED_CASE(4, 2)
        REEF_PACKED_CASE(4, 3)
        REEF_PACKED_CASE(4, 4)
    default:
        return false;
    }
#undef REEF_PACKED_CASE
}

template <int C, int A>
bool runConverter(E_PIXEL_FORMAT srcFormat, const void* src, u32 srcPitch, E_PIXEL_FORMAT dstFormat, void* dst,
                  u32 dstPitch, u32 width, u32 height, bool flip)
{
    const SPackedConverter<C, A> conv(srcFormat, dstFormat);
    return dispatchSizes(conv, getDesc(srcFormat).BlockBytes, getDesc(dstFormat).BlockBytes, src, srcPitch, dst,
                         dstPitch, width, height, flip);
}

// The method for a pair of bit counts, each replaced by the other when 0.
int methodFor(u32 s, u32 d)
{
    // A channel missing on one side therefore counts as equal width and takes the shift method; 0
    // to 8 bits of alpha relies on AlphaFill for its value.
    if (s == 0)
        s = d;
    if (d == 0)
        d = s;
    if (s >= d)
        return EPCT_SHIFT;
    // 4 or 5 to 8 bits can be filled by one repeat of the high bits; 2 to 8 would need more copies
    // and goes to the table method.
    if (2 * s >= d)
        return EPCT_REPLICATE;
    return EPCT_TABLE;
}

} // namespace

u32 getPackedWordKind(E_PIXEL_FORMAT format)
{
    const SPixelFormatDesc& d = getDesc(format);
    // Block-compressed and float formats have no integer bit fields to shift. The kind only
    // accepts or refuses a format; the loops take the pixel size from BlockBytes.
    if (format >= EPF_UNKNOWN || (d.Flags & (EPFF_COMPRESSED | EPFF_FLOAT)))
        return 3;
    const bool bitField = (d.Flags & EPFF_PACKED) != 0;
    if (bitField || d.ComponentCount == 1) {
        switch (d.UnitType) {
        case EUT_U8:
            return 0;
        case EUT_U16:
            return 1;
        case EUT_U32:
            return 2;
        default:
            return 3;
        }
    }
    // Depends on the order of E_PIXEL_FORMAT: byte formats of several components from EPF_R5G6B5
    // on count as 32-bit, earlier ones as 16-bit.
    if (d.UnitType == EUT_U8)
        return (u32)format >= (u32)EPF_R5G6B5 ? 2 : 1;
    if (d.UnitType == EUT_U16)
        return d.ComponentCount == 2 ? 2 : 3;
    return 3;
}

bool convertPacked(E_PIXEL_FORMAT srcFormat, const void* src, u32 srcPitch, E_PIXEL_FORMAT dstFormat, void* dst,
                   u32 dstPitch, u32 width, u32 height, bool flip)
{
    // Source kind times 4 plus destination kind: 16-bit to 32-bit gives 6. A source kind of 3
    // starts at 12 and a destination kind of 3 gives 3, 7 or 11, so the test refuses both.
    const u32 key = getPackedWordKind(dstFormat) + 4 * getPackedWordKind(srcFormat);
    if (key > 10 || key == 3 || key == 7)
        return false;
    if (width == 0 || height == 0)
        return true;

    const SPixelFormatDesc& s = getDesc(srcFormat);
    const SPixelFormatDesc& d = getDesc(dstFormat);
    // Green alone decides the method for all three colour channels; red and blue still use their
    // own shifts and masks.
    const int colour = methodFor(s.ComponentBits[EC_GREEN], d.ComponentBits[EC_GREEN]);
    const int alpha = methodFor(s.ComponentBits[EC_ALPHA], d.ComponentBits[EC_ALPHA]);
    const auto args = [&](auto fn) { return fn(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip); };
    if (colour == EPCT_TABLE)
        return args(runConverter<2, 0>);
    if (colour == EPCT_SHIFT) {
        if (alpha == EPCT_SHIFT)
            return args(runConverter<0, 0>);
        if (alpha == EPCT_REPLICATE)
            return args(runConverter<0, 1>);
        return args(runConverter<0, 2>);
    }
    if (alpha == EPCT_SHIFT)
        return args(runConverter<1, 0>);
    if (alpha == EPCT_REPLICATE)
        return args(runConverter<1, 1>);
    return args(runConverter<1, 2>);
}

bool convertFrom24(E_PIXEL_FORMAT srcFormat, const void* src, u32 srcPitch, E_PIXEL_FORMAT dstFormat, void* dst,
                   u32 dstPitch, u32 width, u32 height, bool flip)
{
    // Only the destination is tested here, and before the empty-size check, so an unsupported one
    // fails even for an empty rectangle.
    if (getPackedWordKind(dstFormat) > 2)
        return false;
    if (width == 0 || height == 0)
        return true;
    // An 8-bit source green widens only from 9 destination bits on; up to 8 a shift is enough.
    // Alpha uses the shift method either way.
    if (getDesc(dstFormat).ComponentBits[EC_GREEN] >= 9)
        return runConverter<1, 0>(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip);
    return runConverter<0, 0>(srcFormat, src, srcPitch, dstFormat, dst, dstPitch, width, height, flip);
}

} // namespace detail
} // namespace pixel_format
} // namespace video
} // namespace eng
