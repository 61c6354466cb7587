/*
 * Decodes one column from packet form: a text has a 16-bit length before its bytes, a number takes
 * its record width.
 */
#include "base/data/ftable/Columns.h"

#include "base/network/Buffer.h"

#include <string>

namespace ftable {

bool UnpackColumn(IStreamBuffer& in, char letter, void* member)
{
    if (IsTextLetter(letter)) {
        uint16_t n = 0;
        // Peek leaves the position alone, so a text of length 5 with 6 bytes remaining (7 needed)
        // consumes nothing.
        if (!in.Peek(&n, 2) || in.Remaining() < 2u + n)
            return false;
        in.Skip(2);
        auto* text = static_cast<std::string*>(member);
        text->assign(reinterpret_cast<const char*>(in.ReadPtr()), n);
        in.Skip(n);
        return true;
    }
    const int width = RecordWidth(letter);
    if (width == 0 || in.Remaining() < static_cast<uint32_t>(width))
        return false;
    return in.Read(member, static_cast<size_t>(width));
}

} // namespace ftable
