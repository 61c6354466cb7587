// Marriage over the game server: the user's marriage and requests kept in the marriage manager,
// the answers to the marriage screen's requests, flirts and the marriage rules.
#include "Common/screen/ScreenMetrics.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/data/MarriageInfo.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/ISocialScreens.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/ui/Screens.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"
#include "vkrn_client/User.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Turns the server's marriage packets into calls on the social screens and packs the user's own
// marriage requests for sending. A handler reads its packet into local values first, and where it
// checks for a cut record it returns before the screens are touched, so what they hold stays as it
// was. The screens' answers then decide whether a tip is shown. The marriage rules are plain
// globals filled by the configuration packet; the flirt display reads its goodwill figure from
// them, so the packet's newest values are the ones shown.
constexpr int32_t kMarriageProposal = 0;
constexpr int32_t kMarriageDivorce = 1;
// Newcomer tasks that a new marriage may complete; HandleAccountMarriageCreate reports each one
// the screens still call open.
constexpr unsigned kMarriageNewcomerTasks[] = {877, 970};
constexpr size_t kMarriageTextBytes = 511;

// The flirting kinds' effects, by kind.
constexpr const char* kFlirtEffects[] = {
    "Effects/didiver/scene/warmed_01.beff",
    "Effects/didiver/scene/dinner_01.beff",
    "Effects/didiver/scene/shopping.beff",
    "Effects/didiver/scene/world.beff",
};

void MarriageTopTip(int text)
{
    ui::Common().ShowTopTip(MenuText(text), ui::kTipNotice);
}

// A value of the rules, when the packet still holds one; else the value stays.
void MarriageReadInt(INetPacket& p, int& value)
{
    // With fewer than four bytes left nothing is read, so a packet that ends early leaves the
    // remaining rules at their current values.
    if (p.Remaining() >= 4) {
        int32_t v = 0;
        p >> v;
        value = v;
    }
}

// A count of the rules and its entries, one value of each list per entry. The count kept is held
// to the lists' slots; entries past them are read past with a 'W' line.
void MarriageReadEntries(INetPacket& p, int count, std::initializer_list<int*> lists, const char* what)
{
    if (count > kMarriageConfigSlots)
        LOG_W("marriage configuration: %d %s, the ones past %d are skipped", count, what, kMarriageConfigSlots);
    // The count comes straight from the packet: a negative one runs no round, and one that is too
    // large stops when the bytes run out.
    for (int i = 0; i < count && p.Remaining() >= 4; ++i)
        for (int* list : lists) {
            // An entry cut in the middle stores 0 for its missing values: with three lists and
            // four bytes left, the first list gets its value and the other two get 0 in that slot.
            int value = 0;
            MarriageReadInt(p, value);
            if (i < kMarriageConfigSlots)
                list[i] = value;
        }
}

// The count of a list, as the screens may use it.
int MarriageHeldCount(int count)
{
    // A negative count becomes 0 and a large one stops at the slot count, so a loop up to the kept
    // count stays inside the lists.
    return std::clamp(count, 0, kMarriageConfigSlots);
}

// A user's shown name, from the user cache (asked for when missing); empty when not cached.
std::string MarriageUserName(vkrn::vkrn_client& client, const char* id)
{
    const vkrn::User* user = client.GetUser(_UserId(id), true);
    return user ? StripMarkupBytes(user->GetName()) : std::string();
}

// The flirt's effect over the menu and its goodwill floating up (kind 0 to 3).
void ShowFlirt(int kind)
{
    if (EffectManager* effects = EffectManager::s_instance.get()) {
        const int handle = effects->CreateEffectInstance(kFlirtEffects[kind]);
        // A negative handle means no instance was made; the goodwill text below is still drawn.
        if (handle >= 0) {
            // The handle is not kept after this function, so the effect has to destroy itself when
            // it finishes.
            effects->SetDestroyWhenFinish(handle, true);
            effects->SetPosition(handle, {0, 0, 0});
            effects->SetScale(handle, eng::core::vector3d<float>(1.5f, 1.5f, 1.5f));
            effects->SetVisible(handle, true);
            effects->ShowEffectInMenu(handle);
        }
    }
    FontMgr* fonts = FontMgr::s_instance.get();
    if (!fonts)
        return;
    // Both this lookup and the effect's index their tables directly with the kind, which is why
    // the caller passes it through FlirtKind first.
    const std::string text = FillText("+ %d \x12img src='texture/2d/symbol/heart01.png' width='150'/\x13",
                                      {_iFlirtingAddGoodwill[kind]}, kMarriageTextBytes);
    // Centred across the screen and 35% of the way down: on a 1280 by 720 screen this is (640,
    // 252).
    const eng::core::vector3d<float> at(float(SCREEN_WIDTH) * 0.5f, float(SCREEN_HEIGHT) * 0.35f, 0);
    fonts->autoDraw2dText(text.c_str(), at, eng::video::SColor(0xFF00FFFF), 20, 0.6f, 10, FontMgr::FONT_TTF,
                          FONT_STYLE_SHADOW, eng::video::SColor(0xFF000000), false, 0);
}

} // namespace

const char* CGameSession::FlirtEffectFile(int kind)
{
    return kFlirtEffects[FlirtKind(kind)];
}

int CGameSession::FlirtKind(int kind)
{
    // Brings any number into the effect table's range: with four effects, -1 gives 0, 2 stays 2
    // and 9 gives 3.
    return std::clamp(kind, 0, int(std::size(kFlirtEffects)) - 1);
}

// ---- requests ----

void CGameSession::SendAccountMarriageCommitRequest(const _UserId& user, unsigned kind, const char* text, int ring,
                                                    const char* name)
{
    CNetPacket<256> p(208);
    // The id goes with its terminating zero while it fits the 11 bytes an id may take.
    const uint16_t len = uint16_t(std::min<size_t>(std::strlen(user.c_str()) + 1, _UserId::kMaxLen));
    // The length counts the terminating zero when it fits: an id of 8 characters goes out as
    // length 9 and 9 bytes, one of 11 characters as length 11 without the zero.
    p << len;
    p.Append(user.c_str(), len);
    p << uint32_t(kind);
    sessionwire::Put(p, text);
    p << int32_t(ring);
    sessionwire::Put(p, name);
    SendGamePacket(p);
}

void CGameSession::SendAccountMarriageRequestReturn(unsigned request, bool accept, int ring, const char* text)
{
    // The casts fix the width of each field on the wire: four bytes for the request, one for the
    // answer, four for the ring, then the text.
    Send(210, uint32_t(request), uint8_t(accept ? 1 : 0), int32_t(ring), text);
}

void CGameSession::SendAccountMarriageFlirting(int kind)
{
    Send(213, int32_t(kind));
}

void CGameSession::SendAccountMarriageRequestCancel(unsigned request)
{
    Send(215, uint32_t(request));
}

// ---- answers ----

void CGameSession::HandleAccountGetMarriageInfo(INetPacket& p)
{
    // A record follows only when this byte is set. For an unmarried user the screens get an empty
    // record together with false.
    uint8_t married = 0;
    p >> married;
    MarriageInfo info;
    if (married) {
        info.Load(p);
        // Checked before the screens are called, since a half-read record would otherwise replace
        // the marriage they hold.
        if (p.ReadFailed()) {
            LOG_E("marriage info: the record is cut, the marriage is kept as it was");
            return;
        }
    }
    ui::Social().MarriageInfoArrived(married != 0, info);
}

void CGameSession::HandleAccountGetMarriageRequest(INetPacket& p)
{
    uint8_t replace = 0;
    p >> replace;
    std::vector<MarriageRequest> requests;
    // When the list can't be read, the replace flag isn't passed on either, so the requests
    // already held are not cleared.
    if (!ReadMarriageRequests(p, requests))
        return;
    ui::Social().MarriageRequestsArrived(replace != 0, requests);
}

void CGameSession::HandleAccountRemoveRequest(INetPacket& p)
{
    uint32_t id = 0;
    p >> id;
    // An id of 0 names no request, so the screens are not asked to remove one.
    if (id != 0)
        ui::Social().MarriageRequestRemoved(id);
}

void CGameSession::HandleAccountMarriageCreate(INetPacket& p)
{
    MarriageInfo info;
    info.Load(p);
    if (p.ReadFailed()) {
        LOG_E("marriage created: the record is cut and dropped");
        return;
    }
    ISocialScreens& screens = ui::Social();
    // The screens decide whether this marriage concerns them; when they answer false, neither the
    // tip nor the newcomer tasks follow.
    if (!screens.MarriageCreated(info))
        return;
    MarriageTopTip(1669);
    if (!Game::getInstance())
        return;
    for (unsigned task : kMarriageNewcomerTasks)
        if (screens.NewcomerTaskOpen(int(task)))
            SendCompleteNewbieQuest(m_client.GetCurUser().m_userId, task);
}

void CGameSession::HandleAccountModifyGoodwill(INetPacket& p)
{
    uint32_t before = 0, after = 0;
    p >> before >> after;
}

void CGameSession::HandleAccountMarriageCommitRequest(INetPacket& p)
{
    uint8_t success = 0;
    p >> success;
    if (success) {
        // The request list itself comes by 202.
        MarriageRequest request;
        request.Load(p);
        return;
    }
    // Only a refusal reaches this point. Code 0 picks text 1677 and every other code text 1678.
    uint32_t code = 0;
    p >> code;
    sessionui::ShowNotice(MenuText(code == 0 ? 1677 : 1678));
}

void CGameSession::HandleAccountMarriageRequestRet(INetPacket& p)
{
    uint8_t success = 0;
    p >> success;
    if (!success) {
        ShowOperateFailedTip();
        return;
    }
    uint8_t kind = 0;
    uint32_t unused = 0;
    p >> kind >> unused;
    // Only kind 0 leads to a tip; other kinds end here without a message.
    if (kind != 0)
        return;
    ISocialScreens& screens = ui::Social();
    const _UserId me = m_client.GetCurUser().m_userId;
    std::string text;
    // The divorce must have been asked for by this user, so name1 is compared with the own id; the
    // tip then names the other side, name2.
    if (MarriageRequest divorce; screens.OwnDivorceRequest(divorce) && me == divorce.name1)
        text = FillText(MenuText(1679), {MarriageUserName(m_client, divorce.name2)}, kMarriageTextBytes);
    // Looked at second, so an own proposal replaces the divorce text when both are held.
    if (MarriageRequest proposal; screens.OwnProposal(me, proposal))
        text = FillText(MenuText(1675), {MarriageUserName(m_client, proposal.name2)}, kMarriageTextBytes);
    // With neither request held the text stays empty and no tip appears.
    if (!text.empty())
        ui::Common().ShowTopTip(text, ui::kTipNotice);
}

void CGameSession::HandleAccountDivorceResult(INetPacket& p)
{
    uint32_t id = 0;
    _UserId first, second;
    p >> id;
    first.unpack(p);
    second.unpack(p);
    // The tip depends on the screens accepting the request id, so a divorce they don't take up
    // passes silently.
    if (ui::Social().MarriageDivorced(id))
        MarriageTopTip(1676);
}

void CGameSession::HandleAccountMarriageFlirting(INetPacket& p)
{
    uint8_t success = 0;
    int32_t kind = -1;
    p >> success >> kind;
    if (!success) {
        // A refused flirt has to end here too, because the comparison with the own id further down
        // is not reached.
        ui::Social().OwnFlirtEnded();
        ShowOperateFailedTip();
        return;
    }
    _UserId flirting;
    flirting.unpack(p);
    // The effect below plays whoever flirted, but only the user's own flirt is reported as ended.
    if (flirting == m_client.GetCurUser().m_userId)
        ui::Social().OwnFlirtEnded();
    // The kind comes from the server, so it is clamped before it indexes the effect and goodwill
    // tables.
    ShowFlirt(FlirtKind(kind));
}

void CGameSession::HandleAccountMarriageConfig(INetPacket& p)
{
    // Starts from the count in use, so a packet without this field keeps it. The fields have no
    // tags: the order of the reads below is the packet's layout.
    int flirtKinds = _iFlirtingTypeNum;
    MarriageReadInt(p, flirtKinds);
    _iFlirtingTypeNum = MarriageHeldCount(flirtKinds);
    // Takes the count as sent, not the held one. If two kinds exceed the slots, their six values
    // must still be read, or the punish values after them would be taken from the wrong place.
    MarriageReadEntries(p, flirtKinds, {_iFlirtingCost, _iFlirtingCurrency, _iFlirtingAddGoodwill}, "flirting kinds");
    MarriageReadInt(p, _iFlirtingPunishDay);
    MarriageReadInt(p, _iFlirtingPunishPercentage);
    MarriageReadInt(p, _iDivorcePunishPercentage);
    // This count starts at 0 and is not kept; it only says how many durations follow.
    int durations = 0;
    MarriageReadInt(p, durations);
    MarriageReadEntries(p, durations, {_iMarriageRequestDuration}, "request durations");
    int proposalKinds = _iProposalTypeNum;
    MarriageReadInt(p, proposalKinds);
    _iProposalTypeNum = MarriageHeldCount(proposalKinds);
    MarriageReadEntries(p, proposalKinds, {_iProposalCostItem, _iProposalRewardGoodwill, _iProposalCostItemStoreId},
                        "proposal kinds");
    int levels = _iMarriageLevelNum;
    MarriageReadInt(p, levels);
    _iMarriageLevelNum = MarriageHeldCount(levels);
    MarriageReadEntries(p, levels, {_iMarriageLevel, _iMarriageLevelSkill}, "marriage levels");
    MarriageReadInt(p, _iFlirtingTimesPerDay);
    MarriageReadInt(p, _iDivorceForceCost);
}

void CGameSession::HandleAccountMateChange(INetPacket& p)
{
    _UserId mate;
    mate.unpack(p);
    // An empty mate id shows the tip used for a divorce, any other id the one used for a new
    // marriage.
    MarriageTopTip(mate.empty() ? 1676 : 1669);
}
