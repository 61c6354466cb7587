// Rich-text markup of chat, mail and script texts: the parser's output, its handed-over records
// and the reparse the chat performs while the parser asks for it (bounded here), and the chat's
// own passes, after which every link marker has its link.
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/data/StringRows.h"
#include "Game/menu/ChatRichText.h"
#include "Game/menu/TextParserImpl.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "driver/Seeds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Hands out one parser for the whole run. The static initialiser runs on the first call only, so
// the table rows, the hero and the parser's own state stay in place from one input to the next,
// and nothing here frees them.
TextParserImpl* Parser()
{
    static TextParserImpl* parser = [] {
        DatabaseMgr::instance();
        TextParserImpl* p = Singleton<TextParserImpl>::newInstance();
        p->Init();
        auto* hero = new Hero(KIND_HERO);
        // The name carries the name tag itself, so putting it into a text brings in markup again
        // instead of plain characters.
        hero->m_name = "\x12name\x13&nbsp";
        hero->SetU32Value(4, 2);
        hero->SetGUID(1);
        ObjectMgr::instance()->SetHeroGuid(1);
        ObjectMgr::instance()->AddUnit(hero);
        // Script texts that bring links and further passes of their own.
        const char* scripts[] = {"\x12player=7\x13" "a\x12/player\x13\x12string_script=2\x13",
                                 "\x12link\x13\x12item=5\x13" "b\x12/item\x13\x12link=0\x13", "\x12string_script=3\x13"};
        // Row ids start at 1 and the array at 0: id 1 holds scripts[0], which names row 2, whose
        // text holds links. Row 3 names itself, so expanding it asks for row 3 again.
        for (uint32_t id = 1; id <= 3; ++id) {
            String_Script row;
            row.id = id;
            row.text = scripts[id - 1];
            DatabaseMgr::GetTable<String_Script>(false)->AddEntry(&row);
        }
        return p;
    }();
    return parser;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextParserImpl* parser = Parser();
    kqv::string_t<128> in(reinterpret_cast<const char*>(data), (int)size);
    kqv::string_t<128> out;
    TextParserImpl::SegmentList segments;
    // A true result asks for another pass over the output. Parse runs at most four times, because
    // a text such as script 3, which names itself, might never settle.
    for (int round = 0; round < 4 && parser->Parse(in, out, segments); ++round)
        in = out;
    for (const CSegment* s : segments)
        if (s->m_refCount != 0 || (s->m_type != CSegment::SEGMENT_LINK && s->m_type != CSegment::SEGMENT_TELEPORT))
            __builtin_trap();
    // The same list goes to ChatParseText next, where its size is compared with the markers, so
    // the records of the first half must be gone by then.
    TextParserImpl::ClearSegments(segments);

    // The chat's passes: as many markers in its text as links handed over, each a link.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string shown = ChatParseText(text, segments);
    size_t markers = 0;
    for (size_t at = shown.find("\x12link\x13"); at != std::string::npos; at = shown.find("\x12link\x13", at + 1))
        ++markers;
    if (markers != segments.size())
        __builtin_trap();
    for (const CSegment* s : segments)
        if (s->m_type != CSegment::SEGMENT_LINK || s->m_isEnd)
            __builtin_trap();
    TextParserImpl::ClearSegments(segments);

    kqv::string_t<32> body(reinterpret_cast<const char*>(data), (int)size);
    TextParserImpl::AttrMap attrs;
    parser->Parse_tag(body, attrs);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    // Literals are split wherever a hex digit follows an escape, since a hex escape takes in every
    // hex digit after it: \x12 followed directly by b would be read as the single value 0x12b.
    // Keep the split when adding texts.
    for (const char* text :
         {"\x12" "b\x13" "bold\x12/b\x13", "\x12" "font=Arial size=12 color=red\x13x\x12/font\x13",
          "\x12span style=\x14" "font-weight:bold;color:#00ff00\x15\x13x\x12/span\x13",
          "\x12random\x13\x12randomtext\x13" "a\x12/randomtext\x13\x12randomtext\x13" "b\x12/randomtext\x13\x12/random\x13",
          "\x12sex=f\x13" "a\x12/sex\x13\x12popularity=3\x13" "b\x12/popularity\x13",
          "\x12player=Ann\x13\x12" "b\x13" "Ann\x12/b\x13\x12/player\x13",
          "\x12quest=8\x13\x12script=3;4\x13go\x12/script\x13\x12/quest\x13",
          "\x12teleport=5 topzone=2 x=10.5 y=0 z=-3 o=1.57 moneytype=1 moneycount=200\x13here\x12/teleport\x13",
          "\x12x=\x14" "a b\x15,k=\x14" "c d\x15\x13", "\x12itemid=5 prefixid=2\x13\x12spellid=7\x13\x12" "expression=3\x13",
          "\x12string_mail=12 p=100;250\x13\x12param=1\x13",
          "\x12player=1\x13x\x12/player\x13 \x12string_script=1\x13 \x12link\x13\x12link=9\x13", "Hi \x12name\x13&nbsp;\r\n\x12" "br /\x13"})
        seeds.push_back(text);
}
