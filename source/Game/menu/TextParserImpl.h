#pragma once
// Expands the rich-text markup of chat, system, mail and script texts (tags between the bytes
// 0x12 and 0x13, quoted values between 0x14 and 0x15) into the markup the Flash text fields
// read, plus the link and teleport records of the text. Game thread only.
#include "Game/menu/TextSegment.h"
#include "base/thread/Singleton.h"
#include "base/utils/kqvString.h"

#include <list>
#include <map>
#include <string>
#include <vector>

class TextParserImpl : public Singleton<TextParserImpl> {
public:
    typedef std::list<CSegment*> SegmentList;
    typedef std::map<kqv::string_t<32>, kqv::string_t<32>> AttrMap;
    typedef void (TextParserImpl::*TagHandler)(bool isEnd);
    typedef void (TextParserImpl::*TextGetter)(kqv::string_basic& text);

    struct CTextParam {
        // 0 a text, 1 a number
        int m_type = 0;
        kqv::string_t<128> m_text;
        int m_value = 0;
    };
    struct CTextReplace {
        kqv::string_t<128> m_token;
        kqv::string_t<128> m_text;
        TextGetter m_getter = nullptr;
    };

    // Spans nested deeper than this are rendered flat: their text stays, their markup goes.
    static constexpr int kMaxNesting = 48;

    TextParserImpl();
    ~TextParserImpl() override;
    TextParserImpl(const TextParserImpl&) = delete;
    TextParserImpl& operator=(const TextParserImpl&) = delete;

    void Init();
    // Writes the display markup to out and hands the link and teleport records to segments
    // (which then owns them). True when the output holds table texts that are markup
    // themselves: the caller parses the output again.
    bool Parse(const kqv::string_basic& source, kqv::string_basic& out, SegmentList& segments);
    void Replace(kqv::string_basic& text);
    void Parse_tag(kqv::string_basic& body, AttrMap& attrs);
    void ProductionText(SegmentList::iterator first, SegmentList::iterator last, kqv::string_basic& out,
                        SegmentList& segments);
    void AppendTextSegment(const char* text);
    void LinkHandler(CSegmentLink::eLinkType type, bool isEnd);

    // Deletes every record of a caller's list and empties it.
    static void ClearSegments(SegmentList& segments);

    const std::vector<CTextParam*>& GetParams() const { return m_params; }
    size_t GetTagCount() const { return m_tagHandlers.size(); }

private:
    void _InitTextReplace();
    void _InitTagHandler();
    void AddReplace(const char* token, TextGetter getter);

    void GetClassString(kqv::string_basic& text);
    void GetRaceString(kqv::string_basic& text);
    void GetNameString(kqv::string_basic& text);
    void GetSexString(kqv::string_basic& text);
    void GetSpaceString(kqv::string_basic& text);

    // Formatting, conditions, random choice.
    void HandlerTag_b(bool isEnd);
    void HandlerTag_u(bool isEnd);
    void HandlerTag_br(bool isEnd);
    void HandlerTag_font(bool isEnd);
    void HandlerTag_size(bool isEnd);
    void HandlerTag_color(bool isEnd);
    void HandlerTag_span(bool isEnd);
    void HandlerTag_has_quest(bool isEnd);
    void HandlerTag_not_has_quest(bool isEnd);
    void HandlerTag_page(bool isEnd);
    void HandlerTag_hide(bool isEnd);
    void HandlerTag_popularity(bool isEnd);
    void HandlerTag_sex(bool isEnd);
    void HandlerTag_random(bool isEnd);
    void HandlerTag_randomtext(bool isEnd);
    // Names and texts from the tables.
    void HandlerTag_itemid(bool isEnd);
    void HandlerTag_spellid(bool isEnd);
    void HandlerTag_zoneid(bool isEnd);
    void HandlerTag_objid(bool isEnd);
    void HandlerTag_npcid(bool isEnd);
    void HandlerTag_expression(bool isEnd);
    void HandlerTag_creatureShoutContent(bool isEnd);
    void HandlerTag_StringScript(bool isEnd);
    void HandlerTag_string_mail(bool isEnd);
    void HandlerTag_param(bool isEnd);
    // Links and teleports.
    void HandlerTag_player(bool isEnd);
    void HandlerTag_item(bool isEnd);
    void HandlerTag_npc_track(bool isEnd);
    void HandlerTag_quest(bool isEnd);
    void HandlerTag_trade(bool isEnd);
    void HandlerTag_skill(bool isEnd);
    void HandlerTag_talent(bool isEnd);
    void HandlerTag_link_menu(bool isEnd);
    void HandlerTag_leaderboard(bool isEnd);
    void HandlerTag_script(bool isEnd);
    void HandlerTag_teleport(bool isEnd);

    // The current tag's attribute, null when absent; "linktype_value" is the main value.
    const kqv::string_t<32>* Attr(const char* key) const;
    const kqv::string_t<32>* MainValue() const { return Attr("linktype_value"); }
    void AppendSegment(CSegment* segment);
    void AppendEnd(int type) { AppendSegment(new CSegment(type, true)); }
    // A new text record (not merged with the one before it).
    void AppendNewText(const char* text, int length);
    void AppendNewText(const std::string& text) { AppendNewText(text.data(), (int)text.size()); }
    // A font record from the main value and the "font", "size" and "color" attributes.
    void FontHandler(bool isEnd, int mainField);
    // Fetches a string-table text into a new text record; true when the row exists.
    template <class T>
    bool TableTextHandler();
    // The innermost random still open, null when none.
    CSegmentRandom* OpenRandom() const { return m_openRandoms.empty() ? nullptr : m_openRandoms.back(); }

    void Render(SegmentList::iterator first, SegmentList::iterator last, std::string& out, SegmentList& segments);
    void RenderContent(SegmentList::iterator first, SegmentList::iterator last, std::string& out,
                       SegmentList& segments);
    static SegmentList::iterator FindClose(SegmentList::iterator from, SegmentList::iterator last);
    void TrimLineFeeds();
    void ClearOwnSegments();

    std::vector<CTextParam*> m_params;
    std::vector<CTextReplace> m_textReplaces;
    std::map<kqv::string_t<32>, TagHandler> m_tagHandlers;
    AttrMap m_tagAttrs;
    SegmentList m_segments;
    bool m_needReparse = false;

    // Bookkeeping of the running parse: the randoms not yet closed (innermost last), the last
    // link record, and the rendering depth.
    std::vector<CSegmentRandom*> m_openRandoms;
    CSegment* m_lastLink = nullptr;
    int m_depth = 0;
};
