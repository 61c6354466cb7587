// Tags that put names and texts from the data tables into a rich text: items (with prefix and
// quality colour), spells, zones, scene objects, creatures, emoticons, and the string-table
// texts that are markup themselves (the caller parses again).
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ItemRows.h"
#include "Game/data/SpellRows.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/TextParserImpl.h"
#include "Game/menu/TextParserValues.h"

#include <string>

using namespace TextParserValues;

namespace {

// Reads the language on each call, so a change of language applies from the next tag on. False
// means that out must not be used.
template <class T>
bool GetText(int id, std::string& out)
{
    return CDbStringMgr<T>::GetUtf8String(id, out, DatabaseMgr::m_curLang.load(), false);
}

// Null stands both for a table that could not be had and for what GetEntry returns as null, so
// callers need a single test.
template <class T>
const T* GetRow(int id)
{
    CTableCache<T>* table = DatabaseMgr::GetTable<T>(true, false, false);
    return table ? table->GetEntry(id) : nullptr;
}

} // namespace

// The result tells the caller whether text was really appended; the tags whose texts hold markup
// ask for another parse only then.
template <class T>
bool TextParserImpl::TableTextHandler()
{
    const kqv::string_t<32>* value = MainValue();
    std::string text;
    if (!value || !GetText<T>(ReadInt(value->c_str()), text))
        return false;
    AppendNewText(text);
    return true;
}

// Resolves the item's name, lets an optional prefix wrap it, and appends the result in brackets
// between a font record and its end. An unknown item or a missing name appends nothing, while a
// missing prefix only leaves the plain name.
void TextParserImpl::HandlerTag_itemid(bool isEnd)
{
    const kqv::string_t<32>* value = MainValue();
    if (isEnd || !value)
        return;
    const ItemPrototype* item = GetRow<ItemPrototype>(ReadInt(value->c_str()));
    std::string name;
    if (!item || !GetText<String_Item>((int)item->nameId, name))
        return;
    const unsigned quality = item->c4_13[1];
    if (const kqv::string_t<32>* prefixId = Attr("prefixid")) {
        // Ids of 0 or below, which include a value without digits, mean no prefix and skip the
        // table.
        const int id = ReadInt(prefixId->c_str());
        const Prefix* prefix = id > 0 ? GetRow<Prefix>(id) : nullptr;
        std::string pattern;
        if (prefix && GetText<String_Item>((int)prefix->c1_20[0], pattern)) {
            // The marker is three characters: 0x12, the letter N and 0x13. If the pattern is
            // "Sturdy " followed by the marker and the name is "Axe", the name becomes "Sturdy
            // Axe". A pattern without the marker is ignored.
            const size_t at = pattern.find("\x12N\x13");
            if (at != std::string::npos)
                name = pattern.replace(at, 3, name);
        }
    }
    CSegmentFont* font = new CSegmentFont();
    const eng::video::SColor* color = BaseMenu::GetQualityColor(quality);
    // Packs the channels as CSegmentFont expects: alpha 255, red 255, green 128 and blue 0 give
    // 0xFFFF8000.
    font->m_color = (color->getAlpha() << 24) | (color->getRed() << 16) | (color->getGreen() << 8) | color->getBlue();
    font->m_noColor = false;
    AppendSegment(font);
    AppendNewText("[" + name + "]");
    // Ends the colour run, so the text after the item does not belong to it.
    AppendEnd(CSegment::SEGMENT_FONT);
}

void TextParserImpl::HandlerTag_spellid(bool isEnd)
{
    const kqv::string_t<32>* value = MainValue();
    if (isEnd || !value)
        return;
    const SpellPrototype* spell = GetRow<SpellPrototype>(ReadInt(value->c_str()));
    std::string name;
    if (spell && GetText<String_Spell>((int)spell->c4_9[1], name))
        AppendNewText(name);
}

void TextParserImpl::HandlerTag_zoneid(bool isEnd)
{
    if (!isEnd)
        TableTextHandler<String_Zones>();
}

void TextParserImpl::HandlerTag_objid(bool isEnd)
{
    if (!isEnd)
        TableTextHandler<String_SceneObject>();
}

void TextParserImpl::HandlerTag_npcid(bool isEnd)
{
    if (!isEnd)
        TableTextHandler<String_Creature>();
}

// The icon is added as an img tag between the 0x12 and 0x13 marks, through AppendTextSegment and
// without setting m_needReparse.
void TextParserImpl::HandlerTag_expression(bool isEnd)
{
    const kqv::string_t<32>* value = MainValue();
    if (isEnd || !value)
        return;
    if (const ChatExpression* row = GetRow<ChatExpression>(ReadInt(value->c_str())))
        AppendTextSegment(("\x12img src='chat/" + row->icon + "'/\x13").c_str());
}

void TextParserImpl::HandlerTag_creatureShoutContent(bool isEnd)
{
    if (!isEnd && TableTextHandler<String_ShoutContent>())
        m_needReparse = true;
}

void TextParserImpl::HandlerTag_StringScript(bool isEnd)
{
    if (!isEnd && TableTextHandler<String_Script>())
        m_needReparse = true;
}

// Appends the mail's text and swaps the parameter list. The list is emptied even if the text is
// not found or "p" is absent. The new numbers must outlast this call, since param tags inside the
// mail's text are met only when that text is parsed again.
void TextParserImpl::HandlerTag_string_mail(bool isEnd)
{
    if (isEnd)
        return;
    if (TableTextHandler<String_Mail>())
        m_needReparse = true;
    // A mail's numbers replace those of any earlier mail, so "param" counts from this mail's first.
    for (CTextParam* param : m_params)
        delete param;
    m_params.clear();
    const kqv::string_t<32>* p = Attr("p");
    if (!p)
        return;
    // With p set to "30;5", param 1 then prints 30 and param 2 prints 5.
    for (int number : ReadIdList(p->c_str())) {
        CTextParam* param = new CTextParam();
        param->m_type = 1;
        param->m_value = number;
        m_params.push_back(param);
    }
}

void TextParserImpl::HandlerTag_param(bool isEnd)
{
    const kqv::string_t<32>* value = MainValue();
    if (isEnd || !value)
        return;
    const int n = ReadInt(value->c_str());
    // Parameters count from 1. A value without digits reads as 0 and is dropped here, as is a
    // number past the end of the list.
    if (n < 1 || n > (int)m_params.size())
        return;
    const CTextParam* param = m_params[(size_t)n - 1];
    std::string text;
    if (param->m_type == 0)
        text = param->m_text.str();
    else if (param->m_type == 1)
        text = std::to_string(param->m_value);
    AppendNewText(text);
}
