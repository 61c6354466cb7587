// Laying out one message of the rich-text list: links written in place of their markers,
// measured in the list's text field so that touches find them, the header (sender) split from
// the body, and the full markup.
#include "Game/Network/CGameSession.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Honours.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/GetHtmlString.h"
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/strings/StringManager.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cstdio>
#include <string>

extern const char* g_strGuildIconAddr;

namespace {

const std::string kLinkMarker = "\x12link\x13";
const std::string kParagraphOpen = "\x12p\x13";
const std::string kParagraphClose = "\x12/p\x13";

std::string ImageTag(const std::string& file)
{
    return "\x12img src='" + file + "'/\x13";
}

std::string Coloured(const std::string& text, const eng::video::SColor& colour)
{
    kqv::string_t<128> html;
    GetHtmlString(text.c_str(), html, false, colour);
    return html.str();
}

std::string LinkColoured(const std::string& text, const HyperlinkImpl::tag_LinkItem& link)
{
    if (link.noColor)
        return text;
    return Coloured(text, link.color);
}

vkrn::vkrn_client* Client()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

// "[trophyNN.png title]" in the honour group's colour; empty without an honour title.
std::string HonourTitle(int honourValue)
{
    const int id = GetHonorId(honourValue);
    if (id <= 0)
        return std::string();
    CTableCache<NPCPrototype>* table = DatabaseMgr::GetTable<NPCPrototype>(true, false, false);
    const NPCPrototype* row = table ? table->GetEntry(id) : nullptr;
    std::string title;
    if (!row || !CDbStringMgr<String_Creature>::GetUtf8String((int)row->nameId, title, DatabaseMgr::m_curLang.load(),
                                                              false))
        return std::string();
    static const eng::video::SColor kGroupColours[5] = {
        {17, 168, 86, 255}, {188, 255, 242, 255}, {255, 174, 0, 255}, {255, 251, 152, 255}, {213, 100, 255, 255}};
    const int group = std::min(5, std::max(1, GetHonorGroup(honourValue)));
    const std::string file = NumberedName("texture/2d/symbol/trophy%02d.png", group);
    return Coloured("[" + ImageTag(file) + title + "]", kGroupColours[group - 1]);
}

} // namespace

void HyperlinkImpl::WriteUserLink(const tag_TextItem& item, const tag_LinkItem& link, std::string& out) const
{
    out = LinkColoured("[" + link.text + "]", link);
    if (!item.guildName.empty()) {
        vkrn::vkrn_client* client = Client();
        vkrn::User* user = client ? client->GetUser(link.userId, false) : nullptr;
        std::string logo = g_strGuildIconAddr;
        if (user && user->GetGuildlogoFileName() && *user->GetGuildlogoFileName())
            logo = user->GetGuildlogoFileName();
        std::string guild = "[" + ImageTag(logo);
        int index = -1;
        const std::string trophy = user ? GuildTrophyIconOf(user->GetGuildId(), index) : std::string();
        if (!trophy.empty() && index >= 0 && index != default_guild_honor_icon_idx)
            guild += ImageTag(trophy);
        guild += item.guildName + "]";
        const bool member = client && client->GetCurGuildMember(link.userId);
        out += Coloured(guild, member ? eng::video::SColor(0, 255, 222, 255) : eng::video::SColor(255, 255, 255, 255));
    }
    out += HonourTitle(item.honorValue);
}

void HyperlinkImpl::WriteLink(const tag_TextItem& item, size_t index, std::string& out) const
{
    const tag_LinkItem& link = item.links[index];
    out.clear();
    if (link.type == LINK_PLAIN) {
        out = LinkColoured(link.text, link);
    } else if (link.type == LINK_USER) {
        WriteUserLink(item, link, out);
    } else if (link.type == LINK_FLOWER) {
        if (index == 0 || item.links[index - 1].type != LINK_USER || item.kind == 8)
            return;
        std::string flower =
            "[" + ImageTag("texture/2d/symbol/flower.png") + std::to_string(item.flowerCount) + "]";
        if (item.ringValue > 0)
            flower += GetMarriageRingName(item.ringValue).c_str();
        out = LinkColoured(flower, link);
    } else {
        out = LinkColoured("[" + link.text + "]", link);
    }
}

void HyperlinkImpl::_LinkParse(tag_TextItem& item)
{
    const bool relayout = (item.flags & FLAG_LAID_OUT) != 0;
    const bool continuation = item.IsContinuation();
    std::string running, full;
    bool paragraph = false;
    bool headerEnded = false;
    float offset = 0;
    size_t pos = 0;
    for (size_t i = 0; i < item.links.size(); ++i) {
        const size_t at = item.rawText.find(kLinkMarker, pos);
        if (at == std::string::npos)
            break;
        const std::string before = item.rawText.substr(pos, at - pos);
        running += before;
        full += before;
        pos = at + kLinkMarker.size();

        tag_LinkItem& link = item.links[i];
        std::string html;
        WriteLink(item, i, html);
        const float h0 = MeasureHeight(running);
        float left = GetClipMember(m_pTxtChat, "textEndX");
        SetFieldText(m_pTxtChat, html);
        const float width = GetClipMember(m_pTxtChat, "textWidth");
        const float h1 = MeasureHeight(running + html);
        float lineY = std::max(0.0f, h0 - m_lineHeight);
        if (h0 > 0 && h1 - h0 > 0.000001f) {
            // The link would wrap: it starts a line of its own.
            running += kParagraphOpen;
            paragraph = true;
            left = 0;
            lineY = h0 + m_lineGap;
        }
        if (running.empty())
            left = 0;
        const float top = offset + lineY - m_lineGap / 2;
        const float local[4] = {left, top, left + width, top + m_lineHeight + m_lineGap};
        for (int k = 0; k < 4; ++k) {
            link.localRect[k] = local[k];
            link.rect[k] = (int)local[k];
        }
        running += html;
        if (headerEnded || continuation) {
            // A name inside the text is part of its sentence: the newest-line strip keeps it.
            if (link.type == LINK_USER || link.type == LINK_USER_ID)
                full += LinkColoured(link.text, link);
        } else if (link.type == LINK_USER && item.kind != 8) {
            full += LinkColoured(std::string(item.separator ? item.separator : "") + link.text +
                                     (CStringManager::m_nLanguage == 1 ? " : " : ": "),
                                 link);
        }

        const bool flowerFollows = i + 1 < item.links.size() && item.links[i + 1].type == LINK_FLOWER;
        const bool endsHeader = !continuation && ((link.type == LINK_USER && !(flowerFollows && item.kind != 8)) ||
                                                  link.type == LINK_FLOWER);
        if (!endsHeader)
            continue;
        if (paragraph)
            running += kParagraphClose;
        paragraph = false;
        kqv::string_t<128> header;
        GetHtmlStringNColor(running.c_str(), header, true);
        item.headerHtml = header.str();
        const float measured = MeasureHeight(item.headerHtml);
        item.headerHeight = measured + m_lineGap;
        item.headerLines = LinesOf(measured);
        item.flags = (item.flags & ~FLAG_HEADER_LINKS) | ((int)std::min<size_t>(i + 1, 15) << FLAG_HEADER_LINKS_SHIFT);
        offset = item.headerHeight;
        headerEnded = true;
        if (relayout)
            return;
        running = item.separator ? item.separator : "";
        if (item.kind != 8)
            running += " ";
    }
    if (relayout)
        return;
    if (!headerEnded) {
        item.headerHtml.clear();
        item.headerHeight = 0;
        item.headerLines = 0;
    }
    const std::string rest = pos < item.rawText.size() ? item.rawText.substr(pos) : std::string();
    running += rest;
    full += rest;
    if (paragraph)
        running += kParagraphClose;
    kqv::string_t<128> body, whole;
    if (item.flags & FLAG_NO_COLOR) {
        GetHtmlStringNColor(running.c_str(), body, true);
        GetHtmlStringNColor(full.c_str(), whole, true);
    } else {
        GetHtmlString(running.c_str(), body, true, item.color);
        GetHtmlString(full.c_str(), whole, true, item.color);
    }
    item.bodyHtml = body.str();
    item.fullHtml = whole.str();
    const float measured = MeasureHeight(item.bodyHtml);
    item.bodyHeight = measured + m_lineGap;
    item.bodyLines = LinesOf(measured);
}
