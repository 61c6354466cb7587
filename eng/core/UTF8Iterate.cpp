#include "eng/core/UTF8Iterate.h"

namespace eng {
namespace core {

namespace {
// The sequence length a lead byte announces; 0 for a byte that cannot lead.
u32 sequenceLength(u8 lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}
} // namespace

u32 iterateUTF8String(const char*& text)
{
    const u8* p = (const u8*)text;
    const u32 length = sequenceLength(p[0]);
    if (length == 0) {
        ++text;
        return 0;
    }
    u32 taken = 1;
    while (taken < length && p[taken] != 0)
        ++taken;
    static const u8 leadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    u32 code = p[0] & leadMask[taken];
    for (u32 i = 1; i < taken; ++i)
        code = (code << 6) | (p[i] & 0x3F);
    text += taken;
    return code;
}

} // namespace core
} // namespace eng
