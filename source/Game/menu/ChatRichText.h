#pragma once
// The text of a chat line through the rich-text parser: parsed again while the parser asks for it
// (a bounded number of passes), with every link marker of the result paired with its link.
#include "Game/menu/TextParserImpl.h"

#include <string>

// The display markup of text; segments receives the text's links in the order of their markers.
std::string ChatParseText(const std::string& text, TextParserImpl::SegmentList& segments);
