#pragma once
#include "eng/core/engTypes.h"

namespace eng {
namespace core {

// Decodes one UTF-8 character and moves the pointer past it. A stray continuation byte or a
// byte 0xF8 to 0xFF is skipped alone and gives 0; a sequence cut by the terminator decodes the
// bytes before it and leaves the pointer on the terminator.
u32 iterateUTF8String(const char*& text);

} // namespace core
} // namespace eng
