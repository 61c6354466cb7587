/*
 * Turns marked-up text into display markup in two stages that share m_segments. Parse first
 * substitutes fixed tokens, then cuts the text into records: plain runs become text records, and
 * each known tag is split into attributes by Parse_tag and passed to its handler, which appends
 * records. TrimLineFeeds then tidies the flat list, and Render walks it recursively, pairing
 * opening and closing records by type. Link and teleport records that reach the result pass to the
 * caller's list, marked by their reference count, and Parse deletes the rest. Init has to run
 * before the first Parse, since it fills both the token and the tag table.
 */
#include "Game/menu/TextParserImpl.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"

#include "Game/game/entities/Entity.h"

#include <cstdio>
#include <cstring>

namespace {

const char kOpen = 0x12;
const char kClose = 0x13;
const char kQuoteOpen = 0x14;
const char kQuoteClose = 0x15;

// Serves both directions: it builds the tokens looked for in the input and the tags written to the
// output.
std::string Tag(const char* name)
{
    return std::string(1, kOpen) + name + kClose;
}

bool IsOpenText(const CSegment* s)
{
    return s->m_type == CSegment::SEGMENT_TEXT && !s->m_isEnd;
}

// Removes every occurrence of what from text.
void EraseAll(std::string& text, const std::string& what)
{
    // The search resumes at p itself, because the erase has moved the following text to that
    // position.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p))
        text.erase(p, what.size());
}

} // namespace

TextParserImpl::TextParserImpl() = default;

TextParserImpl::~TextParserImpl()
{
    ClearOwnSegments();
    for (CTextParam* param : m_params)
        delete param;
}

// Meant to run once: AddReplace appends, so a second call would list each token twice, while the
// tag map would just be overwritten.
void TextParserImpl::Init()
{
    _InitTextReplace();
    _InitTagHandler();
}

void TextParserImpl::AddReplace(const char* token, TextGetter getter)
{
    CTextReplace entry;
    entry.m_token = token;
    entry.m_getter = getter;
    m_textReplaces.push_back(entry);
}

// The tokens include the delimiters, so a bare "sex" tag is replaced here before tags are parsed,
// while "sex=f" does not match and reaches HandlerTag_sex. Entries are applied in this order, each
// on the result of the one before.
void TextParserImpl::_InitTextReplace()
{
    AddReplace(Tag("class").c_str(), &TextParserImpl::GetClassString);
    AddReplace(Tag("race").c_str(), &TextParserImpl::GetRaceString);
    AddReplace(Tag("name").c_str(), &TextParserImpl::GetNameString);
    AddReplace(Tag("sex").c_str(), &TextParserImpl::GetSexString);
    AddReplace("&nbsp", &TextParserImpl::GetSpaceString);
}

void TextParserImpl::_InitTagHandler()
{
    // Names must equal what Parse_tag stores as "linktype", which is everything before the first
    // '='. That is why "span style" has its own entry, while plain "span" is what its closing tag
    // looks up.
    static const struct {
        const char* name;
        TagHandler handler;
    } kTags[] = {
        {"b", &TextParserImpl::HandlerTag_b},
        {"u", &TextParserImpl::HandlerTag_u},
        {"br", &TextParserImpl::HandlerTag_br},
        {"font", &TextParserImpl::HandlerTag_font},
        {"size", &TextParserImpl::HandlerTag_size},
        {"color", &TextParserImpl::HandlerTag_color},
        {"has_quest", &TextParserImpl::HandlerTag_has_quest},
        {"not_has_quest", &TextParserImpl::HandlerTag_not_has_quest},
        {"popularity", &TextParserImpl::HandlerTag_popularity},
        {"sex", &TextParserImpl::HandlerTag_sex},
        {"random", &TextParserImpl::HandlerTag_random},
        {"randomtext", &TextParserImpl::HandlerTag_randomtext},
        {"page", &TextParserImpl::HandlerTag_page},
        {"hide", &TextParserImpl::HandlerTag_hide},
        {"itemid", &TextParserImpl::HandlerTag_itemid},
        {"spellid", &TextParserImpl::HandlerTag_spellid},
        {"zoneid", &TextParserImpl::HandlerTag_zoneid},
        {"objid", &TextParserImpl::HandlerTag_objid},
        {"npcid", &TextParserImpl::HandlerTag_npcid},
        {"span style", &TextParserImpl::HandlerTag_span},
        {"span", &TextParserImpl::HandlerTag_span},
        {"param", &TextParserImpl::HandlerTag_param},
        {"player", &TextParserImpl::HandlerTag_player},
        {"item", &TextParserImpl::HandlerTag_item},
        {"npc_track", &TextParserImpl::HandlerTag_npc_track},
        {"quest", &TextParserImpl::HandlerTag_quest},
        {"trade", &TextParserImpl::HandlerTag_trade},
        {"skill", &TextParserImpl::HandlerTag_skill},
        {"talent", &TextParserImpl::HandlerTag_talent},
        {"leaderboard", &TextParserImpl::HandlerTag_leaderboard},
        {"expression", &TextParserImpl::HandlerTag_expression},
        {"link_menu", &TextParserImpl::HandlerTag_link_menu},
        {"script", &TextParserImpl::HandlerTag_script},
        {"teleport", &TextParserImpl::HandlerTag_teleport},
        {"creature_shout_content", &TextParserImpl::HandlerTag_creatureShoutContent},
        {"string_script", &TextParserImpl::HandlerTag_StringScript},
        {"string_mail", &TextParserImpl::HandlerTag_string_mail},
    };
    for (const auto& tag : kTags)
        m_tagHandlers[kqv::string_t<32>(tag.name)] = tag.handler;
}

void TextParserImpl::GetClassString(kqv::string_basic& text) { text.clear(); }

void TextParserImpl::GetRaceString(kqv::string_basic&) {}

// Clearing first matters because the entry's text is kept between parses: without a hero the token
// becomes empty instead of showing the previous name.
void TextParserImpl::GetNameString(kqv::string_basic& text)
{
    text.clear();
    if (SubstanceObject* hero = ObjectMgr::FindHero())
        text.assign(hero->m_name.c_str(), (int)hero->m_name.size());
}

void TextParserImpl::GetSexString(kqv::string_basic& text) { text.clear(); }

void TextParserImpl::GetSpaceString(kqv::string_basic& text) { text.assign(" "); }

void TextParserImpl::Replace(kqv::string_basic& text)
{
    for (CTextReplace& entry : m_textReplaces) {
        const std::string_view token = entry.m_token.view();
        std::string_view source = text.view();
        size_t p = source.find(token);
        // An empty token would match at every position without moving forward, and the loop below
        // would not end.
        if (token.empty() || p == std::string_view::npos)
            continue;
        // Produced at every use, so that a name reflects the hero of this parse.
        (this->*entry.m_getter)(entry.m_text);
        // One pass that resumes after each inserted text: a replacement holding its own token
        // cannot loop.
        std::string result;
        result.reserve(source.size());
        size_t from = 0;
        // For "a&nbsp&nbspb" the token is found at 1 and at 6, from moves to 6 and then 11, and
        // the result is "a", two spaces and "b".
        for (; p != std::string_view::npos; p = source.find(token, from)) {
            result.append(source.substr(from, p - from));
            result.append(entry.m_text.view());
            from = p + token.size();
        }
        result.append(source.substr(from));
        // source is a view into text, so text may be overwritten only now that the tail has been
        // copied.
        text.assign(result.data(), (int)result.size());
    }
}

// Splits "item=5 color=red" into linktype "item", linktype_value "5" and color "red". A body
// without '=' yields just the name, up to the first space, and bodyText is left unchanged. A key
// given twice keeps its last value.
void TextParserImpl::Parse_tag(kqv::string_basic& bodyText, AttrMap& attrs)
{
    std::string body = bodyText.str();
    const size_t eq = body.find('=');
    if (eq == std::string::npos) {
        attrs[kqv::string_t<32>("linktype")] = kqv::string_t<32>(body.substr(0, body.find(' ')));
        return;
    }
    attrs[kqv::string_t<32>("linktype")] = kqv::string_t<32>(body.substr(0, eq));

    // Quoted runs are set aside; only the opening quote byte stays in the body.
    std::vector<std::string> runs;
    // Taking quoted runs out first keeps the spaces and '=' inside them from splitting the tag.
    // With [ and ] standing for the quote bytes, "a=[x y],b=2" becomes "a=[ b=2" and runs holds "x
    // y"; the comma after the closing quote turns into the separating space.
    for (size_t q = body.find(kQuoteOpen, eq + 1); q != std::string::npos; q = body.find(kQuoteOpen, q + 1)) {
        const size_t r = body.find(kQuoteClose, q + 1);
        // Without a closing quote the rest of the body is the value, so no attribute can follow
        // it.
        if (r == std::string::npos) {
            runs.push_back(body.substr(q + 1));
            body.erase(q + 1);
            break;
        }
        runs.push_back(body.substr(q + 1, r - q - 1));
        body.erase(q + 1, r - q);
        if (q + 1 < body.size() && body[q + 1] == ',')
            body[q + 1] = ' ';
    }
    size_t nextRun = 0;
    // Reads up to the next space and reports where it stopped; npos ends the loop below. A lone
    // quote byte stands for the next run set aside, so values must be cut from left to right to
    // get their own runs.
    auto cutValue = [&](size_t start, size_t& end) {
        end = body.find(' ', start);
        std::string value = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (value.size() == 1 && value[0] == kQuoteOpen && nextRun < runs.size())
            value = runs[nextRun++];
        return value;
    };

    size_t end = 0;
    attrs[kqv::string_t<32>("linktype_value")] = kqv::string_t<32>(cutValue(eq + 1, end));
    while (end != std::string::npos) {
        const size_t keyEq = body.find('=', end);
        // Trailing words without '=' are dropped, such as the slash in "color=red /".
        if (keyEq == std::string::npos)
            break;
        size_t keyStart = end;
        while (keyStart < keyEq && body[keyStart] == ' ')
            ++keyStart;
        const std::string key = body.substr(keyStart, keyEq - keyStart);
        attrs[kqv::string_t<32>(key)] = kqv::string_t<32>(cutValue(keyEq + 1, end));
    }
    bodyText.assign(body.data(), (int)body.size());
}

// The pointer leads into m_tagAttrs, which Parse clears at the next opening tag, so handlers copy
// what they want to keep.
const kqv::string_t<32>* TextParserImpl::Attr(const char* key) const
{
    auto it = m_tagAttrs.find(kqv::string_t<32>(key));
    return it == m_tagAttrs.end() ? nullptr : &it->second;
}

// From here on m_segments owns the record. m_lastLink merely refers to it.
void TextParserImpl::AppendSegment(CSegment* segment)
{
    if (segment->m_type == CSegment::SEGMENT_LINK)
        m_lastLink = segment;
    m_segments.push_back(segment);
}

void TextParserImpl::AppendNewText(const char* text, int length)
{
    CSegment* segment = new CSegment(CSegment::SEGMENT_TEXT, false);
    segment->m_text.assign(text, length);
    AppendSegment(segment);
}

// Extends the preceding open text record where possible, so a line break stays in the same record
// as the text before it. AppendNewText starts a new record instead.
void TextParserImpl::AppendTextSegment(const char* text)
{
    if (!m_segments.empty() && IsOpenText(m_segments.back())) {
        m_segments.back()->m_text += text;
        return;
    }
    AppendNewText(text, (int)std::strlen(text));
}

void TextParserImpl::ClearSegments(SegmentList& segments)
{
    for (CSegment* segment : segments)
        delete segment;
    segments.clear();
}

// m_openRandoms and m_lastLink point into m_segments, so they have to be reset together with it.
void TextParserImpl::ClearOwnSegments()
{
    ClearSegments(m_segments);
    m_openRandoms.clear();
    m_lastLink = nullptr;
}

// When no record comes out, as with empty input, out keeps the text as Replace left it and the
// caller's list is not touched.
bool TextParserImpl::Parse(const kqv::string_basic& source, kqv::string_basic& out, SegmentList& segments)
{
    m_needReparse = false;
    ClearOwnSegments();
    m_tagAttrs.clear();

    // source and out may be the same string, in which case the text is already in place.
    if (&out != &source)
        out.assign(source.c_str(), source.length());
    Replace(out);
    // The scan works on a copy because out is cleared and rewritten once the records are complete.
    const std::string text = out.str();
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n) {
        if (text[pos] != kOpen) {
            size_t next = text.find(kOpen, pos);
            if (next == std::string::npos)
                next = n;
            AppendNewText(text.data() + pos, (int)(next - pos));
            pos = next;
            continue;
        }
        const size_t close = text.find(kClose, pos + 1);
        // A tag that is not closed is shown as it stands, opening byte included, together with
        // everything after it.
        if (close == std::string::npos) {
            AppendNewText(text.data() + pos, (int)(n - pos));
            break;
        }
        // A closing tag is looked up by the name after the slash. An unknown one is dropped,
        // unlike an unknown opening tag, which is printed.
        if (text[pos + 1] == '/') {
            auto it = m_tagHandlers.find(kqv::string_t<32>(text.substr(pos + 2, close - pos - 2)));
            if (it != m_tagHandlers.end())
                (this->*it->second)(true);
        } else {
            // Keeps attributes of an earlier tag from being taken for this one's.
            m_tagAttrs.clear();
            kqv::string_t<32> body(text.substr(pos + 1, close - pos - 1));
            Parse_tag(body, m_tagAttrs);
            auto it = m_tagHandlers.find(m_tagAttrs[kqv::string_t<32>("linktype")]);
            if (it != m_tagHandlers.end()) {
                (this->*it->second)(false);
                // A self-closed tag such as "br /" gets both calls. The space matters: "br/" would
                // be looked up under that whole name and not be found.
                if (text[close - 1] == '/')
                    (this->*it->second)(true);
            } else {
                AppendNewText(text.data() + pos, (int)(close + 1 - pos));
            }
        }
        pos = close + 1;
        // Swallows a CR LF pair directly after a tag, so a tag standing alone on its line leaves
        // no blank line.
        if (pos + 1 < n && text[pos] == '\r' && text[pos + 1] == '\n')
            pos += 2;
    }

    if (!m_segments.empty()) {
        ClearSegments(segments);
        out.clear();
        TrimLineFeeds();
        ProductionText(m_segments.begin(), m_segments.end(), out, segments);
        // Render raised the count of each record it handed to the caller. A link in the result
        // stands at 1 here, drops to 0 and lives on in segments; a link nested in another link was
        // already lowered to 0 and is deleted.
        for (CSegment* segment : m_segments) {
            if (segment->m_refCount > 0)
                --segment->m_refCount;
            else
                delete segment;
        }
        // Clears without deleting, since the remaining records now belong to the caller's list.
        m_segments.clear();
        m_openRandoms.clear();
        m_lastLink = nullptr;
    }
    m_tagAttrs.clear();
    return m_needReparse;
}

// Removes one line feed after an opening tag and one before a closing tag, so tags can be written
// on their own lines: a bold span holding "\nhi\n" keeps "hi". A second line feed in a row stays.
void TextParserImpl::TrimLineFeeds()
{
    for (auto it = m_segments.begin(); it != m_segments.end(); ++it) {
        CSegment* s = *it;
        if (s->m_type == CSegment::SEGMENT_TEXT || s->m_type == CSegment::SEGMENT_TELEPORT)
            continue;
        if (!s->m_isEnd) {
            auto next = std::next(it);
            if (next != m_segments.end() && IsOpenText(*next) && !(*next)->m_text.empty() &&
                (*next)->m_text[0] == '\n')
                (*next)->m_text.replace(0, 1, "", 0);
        } else if (it != m_segments.begin()) {
            CSegment* prev = *std::prev(it);
            const int length = prev->m_text.length();
            if (IsOpenText(prev) && length > 0 && prev->m_text[length - 1] == '\n')
                prev->m_text.resize(length - 1);
        }
    }
}

// Counts just records of the opening one's type. For random, random, /random, /random the depth
// goes 1, then 0, and the second closing record is returned. Without a match the result is last,
// so the span runs to the end of the range.
TextParserImpl::SegmentList::iterator TextParserImpl::FindClose(SegmentList::iterator from, SegmentList::iterator last)
{
    const int type = (*from)->m_type;
    int depth = 0;
    for (auto it = std::next(from); it != last; ++it) {
        if ((*it)->m_type != type)
            continue;
        if (!(*it)->m_isEnd)
            ++depth;
        else if (depth == 0)
            return it;
        else
            --depth;
    }
    return last;
}

void TextParserImpl::ProductionText(SegmentList::iterator first, SegmentList::iterator last, kqv::string_basic& out,
                                    SegmentList& segments)
{
    ClearSegments(segments);
    std::string text;
    Render(first, last, text, segments);
    out.assign(text.data(), (int)text.size());
}

// Renders one level deeper into a scratch list, then moves its records behind the existing ones.
// This keeps link records in the same order as the link tags in the text.
void TextParserImpl::RenderContent(SegmentList::iterator first, SegmentList::iterator last, std::string& out,
                                   SegmentList& segments)
{
    SegmentList scratch;
    std::string text;
    ++m_depth;
    Render(first, last, text, scratch);
    --m_depth;
    out += text;
    segments.splice(segments.end(), scratch);
}

void TextParserImpl::Render(SegmentList::iterator first, SegmentList::iterator last, std::string& out,
                            SegmentList& segments)
{
    // At 48 levels the formatting cases step over the opening record alone, and their content is
    // handled by this same loop. The cases that would recurse are skipped, which bounds the stack
    // use.
    const bool flat = m_depth >= kMaxNesting;
    for (auto it = first; it != last;) {
        CSegment* s = *it;
        // Closing records arrive here when nothing opened them or when their span was flattened.
        if (s->m_isEnd) {
            ++it;
            continue;
        }
        switch (s->m_type) {
        case CSegment::SEGMENT_TEXT:
            out.append(s->m_text.c_str(), (size_t)s->m_text.length());
            ++it;
            continue;
        case CSegment::SEGMENT_RANDOM_ITEM:
        case CSegment::SEGMENT_TELEPORT:
            if (s->m_type == CSegment::SEGMENT_TELEPORT) {
                // Marks the record as handed on, so that Parse does not delete it. A teleport adds
                // nothing to the text.
                ++s->m_refCount;
                segments.push_back(s);
            }
            ++it;
            continue;
        case CSegment::SEGMENT_FONT:
        case CSegment::SEGMENT_BOLD:
        case CSegment::SEGMENT_UNDERLINE:
            if (flat) {
                ++it;
                continue;
            }
            break;
        case CSegment::SEGMENT_HAS_QUEST:
        case CSegment::SEGMENT_NOT_HAS_QUEST:
        case CSegment::SEGMENT_POPULARITY:
        case CSegment::SEGMENT_SEX:
            if (flat && static_cast<CSegmentCondition*>(s)->m_met) {
                auto next = std::next(it);
                if (next != last && IsOpenText(*next) && !(*next)->m_text.empty() && (*next)->m_text[0] == '\n')
                    (*next)->m_text.replace(0, 1, "", 0);
                ++it;
                continue;
            }
            break;
        default:
            break;
        }

        // For an unclosed span contentEnd and after are both last: the content is everything left,
        // and the loop ends after it.
        auto close = FindClose(it, last);
        auto contentEnd = close;
        auto after = close == last ? last : std::next(close);
        auto contentBegin = std::next(it);
        const bool hasContent = contentBegin != contentEnd;

        switch (s->m_type) {
        case CSegment::SEGMENT_FONT: {
            auto* font = static_cast<CSegmentFont*>(s);
            // Bold and underline wrap the font tag and are closed in reverse order below.
            if (font->m_bold)
                out += Tag("b");
            if (font->m_underline)
                out += Tag("u");
            out += kOpen;
            out += "font ";
            // Only properties that were set are written: face Arial and size 14 without a colour
            // give "font face='Arial' size='14'".
            if (!font->m_face.empty())
                out += "face='" + font->m_face.str() + "'";
            // The longest results, " color='#ffffffff'" and " size='2147483647'", are 18
            // characters each, so 48 is ample.
            char number[48];
            if (!font->m_noColor) {
                std::snprintf(number, sizeof(number), " color='#%x'", font->m_color);
                out += number;
            }
            if (font->m_size > 0) {
                std::snprintf(number, sizeof(number), " size='%d'", font->m_size);
                out += number;
            }
            out += kClose;
            RenderContent(contentBegin, contentEnd, out, segments);
            out += Tag("/font");
            if (font->m_underline)
                out += Tag("/u");
            if (font->m_bold)
                out += Tag("/b");
            break;
        }
        case CSegment::SEGMENT_BOLD:
        case CSegment::SEGMENT_UNDERLINE: {
            const char* name = s->m_type == CSegment::SEGMENT_BOLD ? "b" : "u";
            out += Tag(name);
            RenderContent(contentBegin, contentEnd, out, segments);
            out += Tag((std::string("/") + name).c_str());
            break;
        }
        case CSegment::SEGMENT_RANDOM: {
            auto* random = static_cast<CSegmentRandom*>(s);
            if (flat || random->m_items.empty() || !hasContent)
                break;
            // Brings any choice into range, including one that was not drawn because there was a
            // single option: 3 of 3 becomes 0. It also keeps the index below valid.
            if (random->m_choice < 0 || random->m_choice >= (int)random->m_items.size())
                random->m_choice = (int)((unsigned)random->m_choice % random->m_items.size());
            const CSegment* option = random->m_items[(size_t)random->m_choice];
            // m_items holds pointers, but rendering needs a list position, so the option is
            // searched for in the content. Text between options and the options not chosen are
            // left out, along with their links.
            for (auto o = contentBegin; o != contentEnd; ++o) {
                if (*o == option) {
                    RenderContent(std::next(o), FindClose(o, contentEnd), out, segments);
                    break;
                }
            }
            break;
        }
        // The text receives just a bare "link" tag as a placeholder, while the visible content
        // goes into the record's m_text. The tags and the link records match by order. Below the
        // nesting limit the tag and record remain, but the content is not rendered.
        case CSegment::SEGMENT_LINK: {
            ++s->m_refCount;
            out += Tag("link");
            if (hasContent && !flat) {
                SegmentList scratch;
                std::string text;
                ++m_depth;
                Render(contentBegin, contentEnd, text, scratch);
                --m_depth;
                if (!text.empty()) {
                    // Placeholders of inner links must go, because their records are released
                    // below and nothing would match them.
                    if (!scratch.empty())
                        EraseAll(text, Tag("link"));
                    s->m_text.assign(text.data(), (int)text.size());
                }
                // Records inside a link's content are not handed on: the parse deletes them.
                for (CSegment* inner : scratch)
                    --inner->m_refCount;
            }
            segments.push_back(s);
            break;
        }
        default: {
            // Conditions: the content shows only when met.
            auto* condition = static_cast<CSegmentCondition*>(s);
            // Leaving here skips the whole span, so links inside an unmet condition are not handed
            // on either.
            if (!condition->m_met || !hasContent)
                break;
            // TrimLineFeeds has already taken one leading line feed; this takes a second, so
            // "\n\nhi" shows as "hi".
            CSegment* firstInner = *contentBegin;
            if (IsOpenText(firstInner) && !firstInner->m_text.empty() && firstInner->m_text[0] == '\n')
                firstInner->m_text.replace(0, 1, "", 0);
            RenderContent(contentBegin, contentEnd, out, segments);
            break;
        }
        }
        // Continues behind the closing record, so content that was rendered or skipped is not
        // walked again.
        it = after;
    }
}
