// The trophy showcase of the home aquarium.
#include "Game/menu/DlgTrophyShow.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/Honours.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHall.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <string>

namespace {

enum {
    kShowcaseTextTitle = 2164,
    kShowcaseTextTop = 2145,
    kShowcaseTextPlay = 1562,
    kShowcaseTextNoGuild = 994,
};
constexpr int kShowcaseKindTitle[DlgTrophyShow::KINDS] = {2191, 2191, 2192};
constexpr int kShowcaseKindCaption[DlgTrophyShow::KINDS] = {2168, 2162, 2163};
// Drawing ids are split by range: visitor slots from 0, owner slots from 10, the help panel from
// 100. More than 10 kinds would run the visitor ids into the owner range.
constexpr int kShowcaseHelpBase = 100;
constexpr int kShowcaseOwnerBase = 10;
constexpr uint32_t kShowcaseHonourAttr = 34;
constexpr size_t kShowcaseNameBytes = 511;
constexpr float kShowcaseIconFill = 0.57f;

// The creature name of a trophy prototype; empty without a row or a name id.
std::string ShowcaseTrophyName(int protoId)
{
    std::string name;
    CTableCache<NPCPrototype>* protos = DatabaseMgr::GetTable<NPCPrototype>();
    const NPCPrototype* row = protos ? protos->GetEntry(uint32_t(protoId)) : nullptr;
    // A row without a name id ends here with an empty name, before the string table is asked for
    // text 0.
    if (!row || row->nameId == 0)
        return name;
    CDbStringMgr<String_Creature>::GetUtf8String(int(row->nameId), name, DatabaseMgr::m_curLang.load(), false);
    return FillText("%s", {name}, kShowcaseNameBytes);
}

vkrn::vkrn_client* ShowcaseClient()
{
    CGameSession* session = CGameSession::s_instance.get();
    // Points into the session object, so it is fetched anew for each use and must not be kept
    // beyond the session.
    return session ? &session->m_client : nullptr;
}

DlgOtherAquarium* ShowcaseVisitScreen()
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<DlgOtherAquarium*>(lgm->GetDlg(LGM::DLG_OTHER_AQUARIUM)) : nullptr;
}

} // namespace

void DlgTrophyShow::st_item::init(BaseMenu*)
{
    // Without a root the slot keeps its pointers as they are, and RegisterDisplayCallback later
    // skips it for having no display.
    if (!root)
        return;
    auto find = [this](const char* name) { return RoradeVO::Find(name, root); };
    display = find("displaycallback01");
    playButton = find("btnplaygame01");
    helpButton = find("btntip01");
    DlgBase::setAnimFrame(helpButton, 0);
    titleText = find("txt");
    captionText = find("txtmedal02");
    nameText = find("txtmedal01");
}

DlgTrophyShow::DlgTrophyShow(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
    m_help.reset();
}

DlgTrophyShow::~DlgTrophyShow()
{
    m_help.clearModel();
}

bool DlgTrophyShow::Init()
{
    ScaleSwfAndSetPos(FindUnder("btn"), true, true);
    ScaleSwfAndSetPos(FindUnder("bgblack"), true, true);
    DlgBase::Init();
    m_pTitle = FindUnder("txttitle");
    m_pTopText = FindUnder("txttop");
    m_pPlayBtn = FindUnder("btnplaygame");
    DlgBase::setAnimFrame(m_pPlayBtn, 0);
    m_pPlayLabel = m_pPlayBtn ? FindUnder("text", m_pPlayBtn) : nullptr;
    m_pCloseBtn = FindUnder("btnWindowClose");
    DlgBase::setAnimFrame(m_pCloseBtn, 0);
    m_help.panel = FindUnder("bgtrophyexplain");
    m_help.init(m_pMenu);
    m_pVisitorGroup = FindUnder("liangge");
    m_pOwnerGroup = FindUnder("sange");
    // Both groups name their slots "jiangbei01" and on, so the search has to stay inside the given
    // group. The numbers differ by group: the week trophy is 2 for the owner but 1 for a visitor,
    // who has no guild slot.
    auto bind = [this](st_item& slot, fplayer::character* group, int number) {
        slot.root = group ? FindUnder(NumberedName("jiangbei%02d", number).c_str(), group) : nullptr;
        slot.init(m_pMenu);
    };
    bind(m_owner[KIND_GUILD], m_pOwnerGroup, 1);
    bind(m_visitor[KIND_WEEK], m_pVisitorGroup, 1);
    bind(m_owner[KIND_WEEK], m_pOwnerGroup, 2);
    bind(m_visitor[KIND_HONOUR], m_pVisitorGroup, 2);
    bind(m_owner[KIND_HONOUR], m_pOwnerGroup, 3);
    _InitText();
    Show(false);
    return true;
}

void DlgTrophyShow::_InitText()
{
    SetText(m_pTitle, MenuText(kShowcaseTextTitle));
    SetText(m_pTopText, MenuText(kShowcaseTextTop));
    for (int k = 0; k < KINDS; ++k)
        for (st_item* slot : {&m_visitor[k], &m_owner[k]}) {
            SetText(slot->titleText, MenuText(kShowcaseKindTitle[k]));
            SetText(slot->captionText, MenuText(kShowcaseKindCaption[k]));
        }
    SetText(m_pPlayLabel, MenuText(kShowcaseTextPlay));
}

void DlgTrophyShow::Show(bool show)
{
    if (show) {
        _InitText();
        Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
        // Counts as the player's own showcase unless a running game says another aquarium is being
        // visited; without a game it is the player's own.
        m_bOwn = !(game && game->m_bVisitingOtherAquarium);
        ShowTrophy(m_bOwn);
    }
    DlgBase::Show(show);
}

void DlgTrophyShow::ShowTrophy(bool own)
{
    SetClipVisible(m_pOwnerGroup, own);
    SetClipVisible(m_pVisitorGroup, !own);
    vkrn::vkrn_client* client = ShowcaseClient();
    vkrn::User* user = nullptr;
    // The visit screen is fetched only for another's showcase. A user found on that path proves it
    // is not null, which the honour lookup below relies on.
    DlgOtherAquarium* visit = own ? nullptr : ShowcaseVisitScreen();
    if (client && own)
        user = client->GetUser(client->GetCurUser().m_userId, true);
    else if (client && visit && Game::IsHaveInstance())
        user = client->GetUser(visit->GetOwnerGuid(), true);

    int honour = 0;
    // Another player's honour comes from the visit screen, the player's own from attribute 34. A
    // missing user or attribute leaves 0, and a negative value is raised to 0.
    if (user && !own)
        honour = visit->GetOwnerHonor();
    else if (user && user->ExistsGameUserAttr(kShowcaseHonourAttr))
        honour = SessionAttrInt(user->m_attrs.find(kShowcaseHonourAttr)->second);
    if (honour < 0)
        honour = 0;
    SetText(m_pTitle, MenuText(kShowcaseTextTitle));

    st_item* slots = own ? m_owner : m_visitor;
    FillHonourSlot(slots[KIND_HONOUR], honour, user != nullptr);
    const CRankMgr* ranks = CRankMgr::s_instance.get();
    // Without a user or the rank manager the week trophy id is 0, and the slot is still filled, so
    // nothing from an earlier showing remains.
    FillWeekSlot(slots[KIND_WEEK], user && ranks ? ranks->GetWeekTrophyId(user->m_userId, false) : 0);
    if (own)
        FillGuildSlot(m_owner[KIND_GUILD]);
    // Frame 2 is the disabled look, used on a visit. PlayUsable reads this frame back, so it also
    // decides whether the button reacts.
    DlgBase::setAnimFrame(m_pPlayBtn, own ? 0 : 2);
}

void DlgTrophyShow::FillHonourSlot(st_item& slot, int honour, bool hasUser)
{
    const int id = hasUser ? GetHonorId(honour) : 0;
    const int group = hasUser ? GetHonorGroup(honour) : 0;
    slot.protoId = id;
    // The pose is the step within the honour group: honour 9 in a group starting at 7 gives pose
    // 2. Honour 0 has no step and gives -1.
    slot.pose = honour != 0 ? honour - GetHonorGroupFirstLevel(group) : -1;
    SetTrophyModel(slot.model, id, slot.pose, 0.25f);
    slot.honourCamera = honour != 0;
    slot.scale = 0.4f;
    SetText(slot.nameText, ShowcaseTrophyName(id).c_str());
}

void DlgTrophyShow::FillWeekSlot(st_item& slot, int week)
{
    // The default trophy is drawn larger than the others, with 0.25 and 0.4 in place of 0.2 and
    // 0.3, so the model and slot scales have to change together.
    const bool standard = week == default_week_trophy_npc_id;
    slot.protoId = week;
    slot.pose = -1;
    SetTrophyModel(slot.model, week, -1, standard ? 0.25f : 0.2f);
    slot.scale = standard ? 0.4f : 0.3f;
    slot.honourCamera = false;
    SetText(slot.nameText, ShowcaseTrophyName(week).c_str());
}

void DlgTrophyShow::FillGuildSlot(st_item& slot)
{
    int index = -1;
    vkrn::vkrn_client* client = ShowcaseClient();
    GUILD* guild = client ? client->GetCurUserGuild() : nullptr;
    if (const CRankMgr* ranks = CRankMgr::s_instance.get(); ranks && guild)
        ranks->GetGuildTrophyIcon(*guild, slot.model, index, false);
    // Still -1 when there is no guild, no rank manager or no icon. The default must be set before
    // the name lookup below, where the index goes into a table.
    if (index < 0)
        index = default_guild_honor_icon_idx;
    m_guildTrophyIdx = index;
    // A guild with id 0 counts as none: the slot then takes the default week trophy's id and the
    // no-guild text, and the guild name table is not read.
    slot.protoId = guild && guild->id != 0 ? 0 : default_week_trophy_npc_id;
    slot.pose = -1;
    SetText(slot.nameText, MenuText(guild && guild->id != 0 ? guild_grophy_str_id[index] : kShowcaseTextNoGuild));
    slot.honourCamera = false;
    slot.scale = index == default_guild_honor_icon_idx ? 0.4f : 0.3f;
}

void DlgTrophyShow::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (int k = 0; k < KINDS; ++k) {
        if (m_visitor[k].display)
            AddDisplayCallback(callback, m_visitor[k].display, k);
        // The id carries both group and kind: owner kind 2 registers as 12, and displayCallback
        // takes the 10 off again to find the slot.
        if (m_owner[k].display)
            AddDisplayCallback(callback, m_owner[k].display, kShowcaseOwnerBase + k);
    }
    m_help.RegisterDisplayCallback(callback, m_displayCallbacks, kShowcaseHelpBase);
}

void DlgTrophyShow::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    // Tested first because help ids have no upper limit here; they go on unchanged, base included.
    // An id between the ranges finds no slot and draws nothing.
    if (id >= kShowcaseHelpBase) {
        m_help.displayCallback(x, y, w, h, id, colour);
        return;
    }
    st_item* slot = nullptr;
    if (id >= 0 && id < KINDS)
        slot = &m_visitor[id];
    else if (id >= kShowcaseOwnerBase && id < kShowcaseOwnerBase + KINDS)
        slot = &m_owner[id - kShowcaseOwnerBase];
    if (!slot)
        return;
    // The callback gives a position and a size, the rectangle wants two corners: x 10 with w 50
    // spans 10 to 60.
    const eng::core::rect<int> rect(x, y, x + w, y + h);
    RenderTrophyModel(slot->model, rect, slot->scale, kShowcaseIconFill,
                      slot->honourCamera ? g_trophy_model_camPos : g_trophy_week_model_camPos, nullptr);
}

bool DlgTrophyShow::Refused() const
{
    const UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    // Presses, releases and clicks all stop here, the close button included, while a wait is on or
    // an effect runs. Drags do not ask.
    return (waits && waits->IsWaiting()) || EffectRunning();
}

bool DlgTrophyShow::PlayUsable() const
{
    // The button's frame is its state: 0 and the pressed 1 are usable, 2 is not. The press and
    // release handlers check this first, since setting a frame on a disabled button would enable
    // it.
    return m_pPlayBtn && m_pPlayBtn->get_current_frame() != 2;
}

bool DlgTrophyShow::SlotButton(const fplayer::character* ch, int& kind, bool helpOnly) const
{
    if (!ch)
        return false;
    for (int k = 0; k < KINDS; ++k)
        for (const st_item* slot : {&m_visitor[k], &m_owner[k]})
            if (ch == slot->helpButton || (!helpOnly && ch == slot->playButton)) {
                kind = k;
                return true;
            }
    return false;
}

bool DlgTrophyShow::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Refused())
        return false;
    // The open help panel sees the press first but does not consume it; the buttons below are
    // still checked.
    if (m_help.IsVisible())
        m_help.onPressed(ch);
    int kind = 0;
    if (ch && ch == m_pCloseBtn)
        DlgBase::setAnimFrame(m_pCloseBtn, 1);
    else if (ch && ch == m_pPlayBtn && PlayUsable())
        DlgBase::setAnimFrame(m_pPlayBtn, 1);
    else if (SlotButton(ch, kind, true)) {
        // The character passed in is the slot's own help button, so its frame is set directly.
        // Returning here keeps the press from the base class.
        DlgBase::setAnimFrame(const_cast<fplayer::character*>(ch), 1);
        return true;
    }
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgTrophyShow::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Refused())
        return false;
    if (m_help.IsVisible())
        m_help.onReleased(ch);
    int kind = 0;
    if (ch && ch == m_pCloseBtn)
        DlgBase::setAnimFrame(m_pCloseBtn, 0);
    else if (ch && ch == m_pPlayBtn && PlayUsable())
        DlgBase::setAnimFrame(m_pPlayBtn, 0);
    else if (SlotButton(ch, kind, true)) {
        DlgBase::setAnimFrame(const_cast<fplayer::character*>(ch), 0);
        return true;
    }
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgTrophyShow::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    DlgBase::onDragged(path, ch, controller, cursor);
    return true;
}

bool DlgTrophyShow::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (Refused())
        return false;
    // A click the open help panel handles ends here; one it does not handle goes on to the
    // screen's buttons.
    if (m_help.IsVisible() && m_help.onClicked(ch))
        return true;
    int kind = 0;
    if (ch && ch == m_pCloseBtn) {
        Show(false);
    } else if (ch && ch == m_pPlayBtn && PlayUsable()) {
        DlgHall::ShowContestList(this, GetLastDlg());
    } else if (SlotButton(ch, kind, false)) {
        // Both buttons of a slot open the help for its kind. Visitor and owner slots share the
        // kind, so they lead to the same explanation.
        m_help.show(true, kind);
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}
