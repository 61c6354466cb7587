// Tags that make the records handed to the caller: links of ten kinds and teleports.
#include "Game/menu/TextParserImpl.h"
#include "Game/menu/TextParserValues.h"

using namespace TextParserValues;

// Shared body of the nine plain link tags, and of the script tag when no link is open. A closing
// tag only appends an end record, so its attributes are not read. An opening tag fills one record:
// without a value the text stays empty, without "prefix" the number stays 0, and without "script"
// the id list stays empty.
void TextParserImpl::LinkHandler(CSegmentLink::eLinkType type, bool isEnd)
{
    if (isEnd) {
        AppendEnd(CSegment::SEGMENT_LINK);
        return;
    }
    CSegmentLink* link = new CSegmentLink();
    // CSegmentLink's default constructor leaves the base type at SEGMENT_TEXT, unlike the font and
    // teleport records, so the type has to be set here.
    link->m_type = CSegment::SEGMENT_LINK;
    link->m_linkType = type;
    if (const kqv::string_t<32>* value = MainValue())
        link->m_value = *value;
    if (const kqv::string_t<32>* prefix = Attr("prefix"))
        link->m_prefix = ReadInt(prefix->c_str());
    // A value such as "12;7" gives the ids 12 and 7. An attribute that is present but empty still
    // gives one id, 0.
    if (const kqv::string_t<32>* scripts = Attr("script"))
        link->m_scripts = ReadIdList(scripts->c_str());
    AppendSegment(link);
}

void TextParserImpl::HandlerTag_player(bool isEnd) { LinkHandler(CSegmentLink::LINK_PLAYER, isEnd); }

void TextParserImpl::HandlerTag_item(bool isEnd) { LinkHandler(CSegmentLink::LINK_ITEM, isEnd); }

void TextParserImpl::HandlerTag_npc_track(bool isEnd) { LinkHandler(CSegmentLink::LINK_NPC_TRACK, isEnd); }

void TextParserImpl::HandlerTag_quest(bool isEnd) { LinkHandler(CSegmentLink::LINK_QUEST, isEnd); }

void TextParserImpl::HandlerTag_trade(bool isEnd) { LinkHandler(CSegmentLink::LINK_TRADE, isEnd); }

void TextParserImpl::HandlerTag_skill(bool isEnd) { LinkHandler(CSegmentLink::LINK_SKILL, isEnd); }

void TextParserImpl::HandlerTag_talent(bool isEnd) { LinkHandler(CSegmentLink::LINK_TALENT, isEnd); }

void TextParserImpl::HandlerTag_link_menu(bool isEnd) { LinkHandler(CSegmentLink::LINK_MENU, isEnd); }

void TextParserImpl::HandlerTag_leaderboard(bool isEnd) { LinkHandler(CSegmentLink::LINK_LEADERBOARD, isEnd); }

// Inside an open link, an opening tag with value "5;6" adds 5 and 6 to that link's scripts and
// makes no record of its own.
void TextParserImpl::HandlerTag_script(bool isEnd)
{
    // The nearest link record decides: an open link takes the ids, otherwise this is a link.
    if (!m_lastLink || m_lastLink->m_isEnd) {
        // Here the tag's value is kept as text in m_value by LinkHandler; it is not split into
        // m_scripts.
        LinkHandler(CSegmentLink::LINK_SCRIPT, isEnd);
        return;
    }
    const kqv::string_t<32>* value = MainValue();
    if (isEnd || !value)
        return;
    // The cast is not checked at run time, so an m_lastLink that is not an end record must really
    // be a CSegmentLink.
    auto* link = static_cast<CSegmentLink*>(m_lastLink);
    for (int id : ReadIdList(value->c_str()))
        link->m_scripts.push_back(id);
}

// Builds a complete teleport record before appending it. Attributes that are absent keep the
// defaults of CSegmentTeleport: -1 for the target and 0 for the rest.
void TextParserImpl::HandlerTag_teleport(bool isEnd)
{
    if (isEnd) {
        AppendEnd(CSegment::SEGMENT_TELEPORT);
        return;
    }
    CSegmentTeleport* teleport = new CSegmentTeleport();
    if (const kqv::string_t<32>* target = MainValue())
        teleport->m_target = ReadInt(target->c_str());
    // Pairs an attribute name with the member it fills, so a further int attribute needs only one
    // more entry in the loop's list.
    struct IntField {
        const char* key;
        int CSegmentTeleport::*field;
    };
    for (const IntField& f : {IntField{"topzone", &CSegmentTeleport::m_topZone},
                              IntField{"moneytype", &CSegmentTeleport::m_moneyType},
                              IntField{"moneycount", &CSegmentTeleport::m_moneyCount}})
        if (const kqv::string_t<32>* value = Attr(f.key))
            teleport->*f.field = ReadInt(value->c_str());
    struct FloatField {
        const char* key;
        float CSegmentTeleport::*field;
    };
    for (const FloatField& f : {FloatField{"x", &CSegmentTeleport::m_x}, FloatField{"y", &CSegmentTeleport::m_y},
                                FloatField{"z", &CSegmentTeleport::m_z}, FloatField{"o", &CSegmentTeleport::m_o}})
        if (const kqv::string_t<32>* value = Attr(f.key))
            teleport->*f.field = ReadFloat(value->c_str());
    AppendSegment(teleport);
}
