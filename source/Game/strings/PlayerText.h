#pragma once
// Text that another player wrote (names, chat, mail, guild texts) must not carry markup of its
// own into a rich text: the markup bytes 0x12 and 0x13 are dropped, except around a well-formed
// emoticon code, which is written anew from its number.
#include <string>
#include <string_view>

std::string SanitizePlayerText(std::string_view text);
// The text with every markup byte (0x12, 0x13) dropped, emoticon codes too.
std::string StripMarkupBytes(std::string_view text);
