#include "Game/menu/ChatRichText.h"

#include "Game/menu/DlgChatControl.h"
#include "base/thread/Logger.h"
#include "base/utils/kqvString.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kMarker[] = "\x12link\x13";
// A marker that a later pass of the same text pairs with a link of an earlier one.
const std::string kNumbered = "\x12link=";

// A marker is the list's own: one that the received text brings, plain or numbered, pairs
// with no link and goes.
std::string ChatDropMarkers(const std::string& text)
{
    std::string out = text;
    for (size_t at = out.find(kMarker); at != std::string::npos; at = out.find(kMarker, at))
        out.erase(at, sizeof(kMarker) - 1);
    for (size_t at = out.find(kNumbered); at != std::string::npos; at = out.find(kNumbered, at)) {
        const size_t end = out.find('\x13', at);
        out.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return out;
}

// A parse that asks for another pass hands over links whose markers the next pass copies as
// text. Each marker is numbered after the links kept so far, so that the last pass can pair
// every marker with its own link again.
void ChatKeepLinks(std::string& text, TextParserImpl::SegmentList& segments, std::vector<CSegment*>& kept)
{
    std::string numbered;
    size_t from = 0;
    auto link = segments.begin();
    for (size_t at; (at = text.find(kMarker, from)) != std::string::npos;
         from = at + sizeof(kMarker) - 1) {
        numbered.append(text, from, at - from);
        while (link != segments.end() && (*link)->m_type != CSegment::SEGMENT_LINK)
            ++link;
        if (link == segments.end())
            continue;
        numbered += "\x12link=" + std::to_string(kept.size()) + "\x13";
        kept.push_back(*link);
        link = segments.erase(link);
    }
    numbered.append(text, from, std::string::npos);
    text = numbered;
    TextParserImpl::ClearSegments(segments);
}

// The last pass: numbered markers take their kept links, plain ones the links of this pass,
// in text order; a marker without its link goes, and so does a link without its marker.
void ChatPairLinks(std::string& text, TextParserImpl::SegmentList& segments, std::vector<CSegment*>& kept)
{
    TextParserImpl::SegmentList paired;
    std::string out;
    auto fresh = segments.begin();
    size_t from = 0;
    for (;;) {
        const size_t plain = text.find(kMarker, from);
        const size_t number = text.find(kNumbered, from);
        const size_t at = std::min(plain, number);
        if (at == std::string::npos)
            break;
        out.append(text, from, at - from);
        CSegment* link = nullptr;
        if (at == plain) {
            from = at + sizeof(kMarker) - 1;
            while (fresh != segments.end() && (*fresh)->m_type != CSegment::SEGMENT_LINK)
                ++fresh;
            if (fresh != segments.end()) {
                link = *fresh;
                fresh = segments.erase(fresh);
            }
        } else {
            const size_t end = text.find('\x13', at);
            from = end == std::string::npos ? text.size() : end + 1;
            const std::string digits = text.substr(at + kNumbered.size(), end - at - kNumbered.size());
            const size_t index = digits.find_first_not_of("0123456789") == std::string::npos && !digits.empty() &&
                                         digits.size() < 9
                                     ? std::stoul(digits)
                                     : kept.size();
            if (index < kept.size()) {
                link = kept[index];
                kept[index] = nullptr;
            }
        }
        if (!link)
            continue;
        out += kMarker;
        paired.push_back(link);
    }
    out.append(text, from, std::string::npos);
    text = out;
    TextParserImpl::ClearSegments(segments);
    segments.swap(paired);
    for (CSegment* unused : kept)
        delete unused;
    kept.clear();
}

} // namespace

std::string ChatParseText(const std::string& text, TextParserImpl::SegmentList& segments)
{
    TextParserImpl* parser = TextParserImpl::s_instance.get();
    if (!parser || text.empty())
        return text;
    kqv::string_t<4096> input(ChatDropMarkers(text));
    kqv::string_t<4096> output;
    std::vector<CSegment*> kept;
    std::string parsed;
    for (int pass = 0;; ++pass) {
        output = "";
        TextParserImpl::ClearSegments(segments);
        const bool again = parser->Parse(input, output, segments);
        parsed = output.str();
        if (!again)
            break;
        if (pass + 1 >= DlgChatControl::kMaxParsePasses) {
            LOG_W("A chat text still expands after %d passes: its last form is shown", DlgChatControl::kMaxParsePasses);
            break;
        }
        ChatKeepLinks(parsed, segments, kept);
        input = parsed;
    }
    ChatPairLinks(parsed, segments, kept);
    return parsed;
}

