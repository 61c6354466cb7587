// System-channel messages: most are shown as they come; shop-item, chat-expression, wedding and
// enhancement announcements arrive as '|' fields and are rebuilt into localised, marked-up lines.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/MarriageInfo.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/ISocialScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/utils/StringUtils.h"
#include "vkrn_client/User.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using SysFields = std::vector<kqv::string_t<32>>;

// The channel number SysSend puts on each line it hands over, whatever the message type.
constexpr int kSysLineChannel = 8;
constexpr size_t kSysLineMax = 255;
// Expression lines get a wider limit than kSysLineMax because two player links, with their tags,
// ids and names, may be filled into the table's text.
constexpr size_t kSysExpressionLineMax = 1023;
constexpr const char* kSysWeddingEffect = "Effects/didiver/scene/marry_01.beff";
constexpr int kSysWeddingEffectKind = 88;

// Follows atoi: leading digits count and the rest is ignored, so "12x" gives 12, while an empty or
// non-numeric field gives 0 and is then looked up as number 0.
int SysNumber(const kqv::string_t<32>& field)
{
    return std::atoi(field.c_str());
}

// A 0-based number counted from 1; the widest field stays in range.
long long SysNumberFromOne(const kqv::string_t<32>& field)
{
    // Widened before the addition, so a field of 2147483647 gives 2147483648 instead of
    // overflowing an int.
    return (long long)SysNumber(field) + 1;
}

// The same as the text shown, which "%d" takes as it stands.
std::string SysNumberFromOneText(const kqv::string_t<32>& field)
{
    return std::to_string(SysNumberFromOne(field));
}

// The ring a 0-based code names; a code at the top of the range names the last ring there is.
kqv::string_t<256> SysRingName(const kqv::string_t<32>& field)
{
    // The clamp brings 2147483648 back to 2147483647 before the cast to int; code 0 asks for ring
    // 1.
    return GetMarriageRingName(int(std::min<long long>(SysNumberFromOne(field), INT_MAX)));
}

// A link to a player's card in the chat markup; the id and name lose any markup of their own.
// The wedding form has a blank before the tag's end.
std::string SysPlayerLink(const char* id, const char* name, bool blank = false)
{
    // Id "7" and name "Al" give \x12player=7\x13Al\x12/player\x13. A null id or name counts as
    // empty, leaving the tags in place.
    return "\x12player=" + StripMarkupBytes(id ? id : "") + (blank ? " \x13" : "\x13") +
           StripMarkupBytes(name ? name : "") + "\x12/player\x13";
}

// Replaces the first marker: its markup form ("\x12NAME\x13") when present, else "[NAME]".
void SysReplaceMarker(std::string& text, const std::string& name, const std::string& by)
{
    // Both forms wrap the name in one byte on each side, so the single replace below serves
    // either: RECEIVER is 8 bytes and 10 are replaced.
    size_t at = text.find("\x12" + name + "\x13");
    if (at == std::string::npos)
        at = text.find("[" + name + "]");
    // A text without the marker stays as it is.
    if (at != std::string::npos)
        text.replace(at, name.size() + 2, by);
}

// The text cut to at most max bytes, never inside a UTF-8 character.
std::string SysCut(std::string text, size_t max)
{
    if (text.size() > max)
        text.resize(Utf8FitLength(text.c_str(), max));
    return text;
}

// Hands one system-channel line to the overlay.
void SysSend(int type, const _UserId& sender, const std::string& senderName, const _UserId& receiver,
             const std::string& receiverName, const std::string& text)
{
    sessionui::ChatLine(type, kSysLineChannel, sender, senderName, receiver, receiverName, text);
}

// The kind of shop-item announcement as a UI text.
int SysShopKindText(int kind)
{
    // An unlisted kind still gets a text, 661, so the announcement is not lost.
    switch (kind) {
    case 0: return 674;
    case 1: return 675;
    case 2: return 676;
    case 999: return 677;
    default: return 661;
    }
}

} // namespace

// Types with '|' fields go to their own builders before the overlay is looked at, because each
// builder makes that check itself and some have work to do without an overlay. Other types are
// passed on unchanged. The sender and name arguments are not used.
void CGameSession::OnSysMsg(MESSAGE_TYPE type, const _UserId&, const char*, const char* text)
{
    const char* body = text ? text : "";
    switch (int(type)) {
    case 202: SysMsgShopItem(SplitString(body, '|')); return;
    case 204: SysMsgChatExpression(SplitString(body, '|')); return;
    case 209: SysMsgWedding(SplitString(body, '|')); return;
    case 210: SysMsgEnhance(SplitString(body, '|')); return;
    default: break;
    }
    if (!ui::Social().OverlayExists())
        return;
    Game* game = Game::getInstance();
    // A plain line carries the local user as both sender and receiver; without a game or a current
    // user the id stays empty.
    const _UserId me = game && game->GetCurUser() ? game->GetCurUser()->m_userId : _UserId();
    const char* myName = m_client.GetCurUserName();
    SysSend(int(type), me, myName ? myName : "", me, myName ? myName : "", body);
}

// Reads the sender's id and name from fields 0 and 1, the shop item from 2 and the kind from 5.
// Fields 3 and 4 are not used, but they count towards the six required.
void CGameSession::SysMsgShopItem(const SysFields& fields)
{
    if (fields.size() < 6)
        return;
    std::string item;
    // An item without a text in the current language drops the whole announcement.
    if (!CDbStringMgr<String_Store>::GetUtf8String(SysNumber(fields[2]), item, DatabaseMgr::m_curLang.load(), false))
        return;
    const std::string kind = MenuText(SysShopKindText(SysNumber(fields[5])));
    const std::string line = FillText(MenuText(670), {kind, item}, kSysLineMax);
    if (!ui::Social().OverlayExists())
        return;
    SysSend(202, _UserId(fields[0].c_str()), StripMarkupBytes(fields[1].c_str()), _UserId(), "", line);
    ui::Social().ChatLineSent(line, false);
}

// Fields 0 and 1 are the sender's id and name, 2 is the ChatExpression row. The receiver's id and
// name in 3 and 4 are optional, so three fields are enough for an expression aimed at nobody.
void CGameSession::SysMsgChatExpression(const SysFields& fields)
{
    if (fields.size() < 3)
        return;
    const _UserId receiver = fields.size() >= 4 ? _UserId(fields[3].c_str()) : _UserId();
    std::string receiverName;
    // A name sent with the message wins, even an empty one; only without that field is the user
    // looked up by id.
    if (fields.size() >= 5) {
        receiverName = fields[4].c_str();
    } else if (!receiver.empty()) {
        const vkrn::User* user = m_client.GetUser(receiver, true);
        receiverName = user && user->GetName() ? user->GetName() : "";
    }
    receiverName = StripMarkupBytes(receiverName);
    const ChatExpression* row = nullptr;
    if (auto* table = DatabaseMgr::GetTable<ChatExpression>())
        row = table->GetEntry(uint32_t(SysNumber(fields[2])));
    if (!row)
        return;
    // Shown before the text is fetched, so a row that has an effect but no text still plays it.
    if (!row->c5.empty())
        ui::Social().ShowChatEffect(row->c5.c_str(), int(row->c7));
    const uint32_t textId = row->c10;
    std::string text;
    if (textId == 0 ||
        !CDbStringMgr<String_ChatExpression>::GetUtf8String(int(textId), text, DatabaseMgr::m_curLang.load(), false))
        return;
    const vkrn::CurrentUser& me = m_client.GetCurUser();
    const std::string myName = m_client.GetCurUserName() ? m_client.GetCurUserName() : "";
    // No receiver gives text 1191, the local user gives 1192, and another player gives a link to
    // their card.
    const std::string receiverPart = receiver.empty()           ? MenuText(1191)
                                     : receiver == me.m_userId ? MenuText(1192)
                                                               : SysPlayerLink(receiver.c_str(), receiverName.c_str());
    SysReplaceMarker(text, "RECEIVER", receiverPart);
    // The sender is matched by name, with both names compared as they came, before markup is
    // stripped for the link.
    const std::string senderPart =
        myName == fields[1].c_str() ? MenuText(1192) : SysPlayerLink(fields[0].c_str(), fields[1].c_str());
    SysReplaceMarker(text, "SENDER", senderPart);
    // Cut only after both markers are filled, since the links change the length.
    SysSend(200, me.m_userId, myName, receiver, receiverName, SysCut(text, kSysExpressionLineMax));
}

// Holds two triples of id, name and ring code: fields 0 to 2 and 3 to 5. It first settles the
// local user's own open proposal, then writes the chat line, then plays the effect.
void CGameSession::SysMsgWedding(const SysFields& fields)
{
    if (fields.size() < 6)
        return;
    const _UserId first(fields[0].c_str());
    const _UserId second(fields[3].c_str());
    ISocialScreens& screens = ui::Social();
    const _UserId me = m_client.GetCurUser().m_userId;
    if (MarriageRequest proposal; screens.OwnOpenProposal(me, proposal)) {
        const _UserId target(proposal.name2);
        // Applies only when the player proposed to is one of the couple and the local user is not;
        // that proposal can no longer be answered.
        if ((target == first || target == second) && me != first && me != second) {
            const vkrn::User* user = m_client.GetUser(target, true);
            const std::string name = StripMarkupBytes(user && user->GetName() ? user->GetName() : "");
            const std::string tip = FillText(MenuText(1675), {name}, 511);
            if (!tip.empty())
                ui::Common().ShowTopTip(tip, ui::kTipNotice);
            // Removed even when the tip text came out empty and nothing was shown.
            screens.MarriageRequestRemoved(proposal.id);
        }
    }
    if (screens.OverlayExists()) {
        // Each player is joined with the ring code of the other triple: for a|A|0|b|B|4, partA is
        // B with ring 1 and partB is A with ring 5. The limit covers the link alone; the ring name
        // is added after the cut.
        const std::string partA = SysCut(SysPlayerLink(fields[3].c_str(), fields[4].c_str(), true), kSysLineMax) +
                                  SysRingName(fields[2]).c_str();
        const std::string partB = SysCut(SysPlayerLink(fields[0].c_str(), fields[1].c_str(), true), kSysLineMax) +
                                  SysRingName(fields[5]).c_str();
        SysSend(209, _UserId(), "", _UserId(), "", FillText(MenuText(1659), {partA, partB}, 1023));
    }
    // Outside the overlay check, so the effect is asked for even when no line was written.
    screens.ShowChatEffect(kSysWeddingEffect, kSysWeddingEffectKind);
}

// Fields 0 and 1 give the player, 2 the race, 3 a number counted from 0, 4 the quality, and 5 and
// 6 the attribute. All seven are required.
void CGameSession::SysMsgEnhance(const SysFields& fields)
{
    ISocialScreens& screens = ui::Social();
    if (fields.size() < 7 || !screens.OverlayExists())
        return;
    // Stays empty when the table, the row or its text is missing; the line is still sent, without
    // the name.
    std::string fish;
    if (auto* races = DatabaseMgr::GetTable<CharacterRace>())
        if (const CharacterRace* race = races->GetEntry(uint32_t(SysNumber(fields[2]))))
            CDbStringMgr<String_Creature>::GetUtf8String(int(race->nameId), fish, DatabaseMgr::m_curLang.load(),
                                                         false);
    const std::string attribute = screens.AttributeText(unsigned(SysNumber(fields[5])), unsigned(SysNumber(fields[6])));
    // The order of the values must match the placeholders of text 1792. A field 3 of "4" is shown
    // as 5.
    const std::string line =
        FillText(MenuText(1792),
                 {SysCut(fish, 127), SysNumberFromOneText(fields[3]), screens.EnhanceQualityText(SysNumber(fields[4])),
                  attribute},
                 kSysLineMax);
    SysSend(210, _UserId(fields[0].c_str()), StripMarkupBytes(fields[1].c_str()), _UserId(), "", line);
}
