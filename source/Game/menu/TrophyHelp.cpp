/*
 * Runs a help panel that explains the trophies, one slot per grade, and leads on to the matching
 * leaderboard. The mode given to show decides everything that follows: 0 is the guild week trophy,
 * 1 the player week trophy and 2 the total honours. show fills the texts and display records, and
 * the display callback later draws those records by slot. The owner has to set panel before init,
 * and init has to find the clips before show can fill them. Hiding the panel frees its models.
 */
#include "Game/menu/TrophyHelp.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/Honours.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <string>

namespace {

// The clip number of each slot: slot 0 uses quyu04, slot 3 uses quyu01 and slot 4 uses quyu05.
constexpr int kSlotClip[st_trophy_help::kSlots] = {4, 3, 2, 1, 5};
constexpr size_t kSlotTextBytes = 511;
constexpr size_t kNameBytes = 63;
constexpr unsigned kShowcaseSlot = 62;

// The creature name of a trophy prototype; false without a row or a name id.
bool TrophyName(int protoId, std::string& name)
{
    // Cleared first, so a caller that ignores the result gets an empty name and not an old one.
    name.clear();
    CTableCache<NPCPrototype>* protos = DatabaseMgr::GetTable<NPCPrototype>();
    const NPCPrototype* row = protos ? protos->GetEntry(uint32_t(protoId)) : nullptr;
    if (!row || row->nameId == 0)
        return false;
    CDbStringMgr<String_Creature>::GetUtf8String(int(row->nameId), name, DatabaseMgr::m_curLang.load(), true);
    name = FillText("%s", {name}, kNameBytes);
    return true;
}

void ShowFrame(fplayer::character* clip, int frame)
{
    if (clip)
        RoradeVO::GotoFrame(clip, frame, false, -1);
}

} // namespace

st_trophy_help::st_trophy_help()
{
    reset();
}

void st_trophy_help::reset()
{
    menu = nullptr;
    panel = nullptr;
    closeButton = nullptr;
    title = nullptr;
    for (int i = 0; i < kSlots; ++i) {
        nameText[i] = secondText[i] = descText[i] = nullptr;
        models[i].reset();
    }
    firstIndex = 0;
    mode = 0;
}

// Empties the records but keeps the clips, so the panel can be shown again without another init.
void st_trophy_help::clearModel()
{
    for (_st_model_info& record : models)
        record.reset();
}

// Nothing here looks up the panel: without one, init stores the menu and stops. Clips that are not
// found stay null, and the later steps test for that.
void st_trophy_help::init(BaseMenu* owner)
{
    menu = owner;
    if (!menu || !panel)
        return;
    closeButton = RoradeVO::Find("btnWindowClose", panel);
    ShowFrame(closeButton, 0);
    title = RoradeVO::Find("txttitle", panel);
    playButton = RoradeVO::Find("btnplaygame", panel);
    ShowFrame(playButton, 0);
    for (int i = 0; i < kSlots; ++i) {
        const int n = kSlotClip[i];
        nameText[i] = RoradeVO::Find(NumberedName("quyu%02d.text01", n).c_str(), panel);
        secondText[i] = RoradeVO::Find(NumberedName("quyu%02d.txtsh01", n).c_str(), panel);
        displayClip[i] = RoradeVO::Find(NumberedName("quyu%02d.displaycallback01", n).c_str(), panel);
    }
    // Slot 4 is the only one given a description clip. Description texts sent to other slots are
    // dropped by the null test in SetSlotText.
    descText[4] = RoradeVO::Find(NumberedName("quyu%02d.textdes", 5).c_str(), panel);
    firstIndex = 0;
    if (fplayer::character* fit = RoradeVO::Find("btn", panel))
        ScaleSwfAndSetPos(fit, true, true);
    clearModel();
    panel->m_visible = false;
}

bool st_trophy_help::IsVisible() const
{
    return panel && panel->m_visible;
}

void st_trophy_help::SetSlotText(fplayer::character* clip, const char* text)
{
    if (clip)
        RoradeVO::SetText(clip, text, false);
}

void st_trophy_help::ClearSlotTexts(int slot)
{
    SetSlotText(nameText[slot], "");
    SetSlotText(secondText[slot], "");
    SetSlotText(descText[slot], "");
}

// The slots are filled before the panel turns visible. An unknown mode changes neither the slots
// nor the title.
void st_trophy_help::show(bool visible, int showMode)
{
    if (visible) {
        mode = showMode;
        if (fplayer::character* caption = playButton ? RoradeVO::Find("text", playButton) : nullptr)
            RoradeVO::SetText(caption, MenuText(2144), false);
        int titleId = 0;
        if (mode == 2) {
            setTotalTrophyInfo();
            titleId = 2163;
        } else if (mode == 1) {
            setTrophyInfo(true, false);
            titleId = 2162;
        } else if (mode == 0) {
            setTrophyInfo(false, true);
            titleId = 2168;
        }
        if (titleId)
            SetSlotText(title, MenuText(titleId));
        const Game* game = Game::getInstance();
        // Frame 2 is the disabled look of the play button, and PlayUsable reads the frame back, so
        // this line also switches the button off while another aquarium is visited.
        ShowFrame(playButton, game && game->m_bVisitingOtherAquarium ? 2 : 0);
    } else {
        clearModel();
    }
    if (panel)
        panel->m_visible = visible;
}

// player chooses which reward is read and guild chooses what the slots show, so callers pass
// opposite values.
void st_trophy_help::setTrophyInfo(bool player, bool guild)
{
    const CRankMgr* ranks = CRankMgr::s_instance.get();
    const LBReward* reward =
        ranks ? ranks->FindReward(int(player ? rank_board_week_trophy : rank_board_guild_week_trophy), false) : nullptr;
    if (!reward)
        return;
    for (int i = 0; i < kSlots; ++i) {
        // Rules run from best to worst but slots the other way: rule 0 lands in the last slot, the
        // one with the description.
        const int slot = kSlots - 1 - i;
        if (size_t(i) >= reward->rules.size()) {
            ClearSlotTexts(slot);
            continue;
        }
        _st_model_info& record = models[slot];
        record.reset();
        std::string name;
        if (guild) {
            // Guild trophies are icons, with name and picture taken at the same rule position.
            // Player trophies below are models, and their ids must be in rule order too.
            record.iconName = guild_honor_icon[i];
            name = MenuText(guild_grophy_str_id[i]);
        } else if (size_t(i) < ranks->m_weekTrophyIds.size()) {
            const int id = int(ranks->m_weekTrophyIds[size_t(i)]);
            TrophyName(id, name);
            SetTrophyModel(record, id, -1, 0.2f);
        }
        if (i == 0) {
            std::string desc;
            if (guild)
                desc = FillText(MenuText(2167), {"", name}, kSlotTextBytes);
            else if (!ranks->m_weekTrophyIds.empty())
                desc = FillText(MenuText(2142), {"", name}, kSlotTextBytes);
            SetSlotText(descText[slot], desc.c_str());
        }
        SetSlotText(nameText[slot], name.c_str());
        const RewardRule& rule = reward->rules[size_t(i)];
        std::string range;
        if (rule.type == 1) {
            // A rank rule holds just its last rank, so the first rank follows from the rule
            // before. Limits 1, 3 and 10 give 1, 2 to 3 and 4 to 10; the first has equal ends and
            // uses the single-rank text. This needs limits in rising order.
            const int lo = i == 0 ? 1 : reward->rules[size_t(i) - 1].value + 1;
            const int hi = rule.value;
            range = lo == hi ? FillText(MenuText(2177), {lo}, kSlotTextBytes)
                             : FillText(MenuText(2176), {lo, hi}, kSlotTextBytes);
        } else {
            // Any other rule type shows its value as it stands, as a threshold and not a range.
            range = FillText(MenuText(1211), {rule.value}, kSlotTextBytes);
        }
        SetSlotText(secondText[slot], range.c_str());
    }
}

// Slot i shows honour group i + 1, so group 0 has no slot. With 4 groups, slots 0 to 2 are filled
// and the rest are emptied.
void st_trophy_help::setTotalTrophyInfo()
{
    const int groups = GetHonorGroupCount();
    for (int i = 0; i < kSlots; ++i) {
        if (!nameText[i])
            continue;
        if (i + 1 >= groups) {
            // No honour group for this slot: nothing of an earlier showing may stay.
            ClearSlotTexts(i);
            models[i].reset();
            continue;
        }
        const int level = GetHonorGroupFirstLevel(i + 1);
        const int id = GetHonorId(level);
        std::string name;
        if (TrophyName(id, name)) {
            SetSlotText(nameText[i], name.c_str());
            // The top group is described by rank and its points line is blanked; lower groups show
            // the points they need.
            if (level == GetTopHonorGroupMinLevel()) {
                SetSlotText(descText[i], FillText(MenuText(1568), {GetTopHonorRank(level)}, kSlotTextBytes).c_str());
                SetSlotText(secondText[i], "");
            } else {
                SetSlotText(secondText[i], GetMoneyTextOrAvatarName(6, GetHonorPoint(level)).c_str());
            }
        }
        // Pose 0 holds the model still at the start of its animation, while the week trophies pass
        // -1 and are not frozen.
        SetTrophyModel(models[i], id, 0, 0.25f);
    }
}

// Claims one id per slot, counting up from first. Every slot adds its params to the list, even
// without a clip, so the ids stay in step with the slots. The clip is given the same pointer as
// the list, so the params must live as long as the callback can run.
void st_trophy_help::RegisterDisplayCallback(SwfDisplayCallback callback,
                                             std::vector<DlgBase::DisplayCallbackParams*>& list, int first)
{
    firstIndex = first;
    for (int i = 0; i < kSlots; ++i) {
        auto* params = new DlgBase::DisplayCallbackParams(first + i, menu);
        list.push_back(params);
        if (displayClip[i] && callback)
            RoradeVO::RegisterDisplayCallback(displayClip[i], callback, params);
    }
}

void st_trophy_help::displayCallback(int x, int y, int w, int h, int index, eng::video::SColor*)
{
    // Ids outside this panel's range belong to other clips. With first at 10, id 12 draws slot 2.
    if (index < firstIndex || index > firstIndex + kSlots - 1)
        return;
    const float scales[] = {0.45f, 0.3f, 0.5f};
    const float scale = mode >= 0 && mode <= 2 ? scales[mode] : 1.0f;
    const eng::core::vector3d<float> camera = mode == 2 ? g_trophy_model_camPos : g_trophy_week_model_camPos;
    // The scale affects models only; a guild icon fills the whole rectangle because the fill is 1.
    RenderTrophyModel(models[index - firstIndex], eng::core::rect<int>(x, y, x + w, y + h), scale, 1.0f, camera,
                      nullptr);
}

// Frames 0 and 1 are the normal and pressed looks; a higher frame means disabled.
bool st_trophy_help::PlayUsable() const
{
    return playButton && playButton->get_current_frame() <= 1;
}

// Answers true for any press while the panel is visible, whether or not it hit a button. A
// disabled play button keeps its frame, since moving it to 1 would make it usable.
bool st_trophy_help::onPressed(const fplayer::character* ch)
{
    if (ch && (ch == closeButton || (ch == playButton && PlayUsable())))
        ShowFrame(const_cast<fplayer::character*>(ch), 1);
    return IsVisible();
}

bool st_trophy_help::onReleased(const fplayer::character* ch)
{
    if (ch && (ch == closeButton || (ch == playButton && PlayUsable())))
        ShowFrame(const_cast<fplayer::character*>(ch), 0);
    return IsVisible();
}

bool st_trophy_help::onClicked(const fplayer::character* ch)
{
    if (!IsVisible())
        return false;
    // Worked out before the panel closes, so both buttons share the closing step and only play
    // goes on to the board.
    const bool play = ch && ch == playButton && PlayUsable();
    if (ch && (ch == closeButton || play)) {
        clearModel();
        panel->m_visible = false;
    }
    if (play)
        OpenTrophyBoard();
    return true;
}

// Relies on mode outliving the close. The showcase is hidden first, even if the honour dialog then
// turns out to be absent.
void st_trophy_help::OpenTrophyBoard()
{
    LGM* lgm = LGM::s_instance.get();
    if (!lgm)
        return;
    if (DlgBase* showcase = lgm->GetDlg(kShowcaseSlot); showcase && showcase->IsShow())
        showcase->Show(false);
    // Ordered by mode: guild week, player week, total. A mode outside 0 to 2 falls back to board
    // 0.
    const unsigned boards[] = {rank_board_guild_week_trophy, rank_board_week_trophy, rank_board_total_trophy};
    const unsigned board = mode >= 0 && mode <= 2 ? boards[mode] : 0;
    if (auto* honour = dynamic_cast<DlgRankHonor*>(lgm->GetDlg(LGM::DLG_RANK_HONOR)))
        honour->ShowTarRankDetail(board, lgm->GetDlg(LGM::DLG_AQUARIUM), 0);
}
