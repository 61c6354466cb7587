/*
 * Runs the match HUD panel that shows scores, rankings, experience, health and boss bars for the
 * current game mode. Init binds the movie clips and hides the mode-dependent ones; InitShow then
 * records the mode and reveals the group that fits it. Values arrive in two ways: setters such as
 * SetPveRankScore push ranks and scores in, while Update polls the playground, the focus hero and
 * the stored level and experience. Bars are clips whose frame is computed from a value, and
 * animations span several updates: one call starts a clip, and a later Update finds it finished
 * and stops it. displayCallback draws the flying effects and the level hooks, told apart by hook
 * id.
 */
#include "Game/menu/DlgHudTarget.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/AchievementRecord.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Unit.h"
#include "Game/menu/CHudTargetMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/HudTargetModes.h"
#include "Game/menu/IGM.h"
#include "Game/menu/LevelGoal.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/User.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace hud_target {

constexpr int kHtTextTip = 940, kHtTextHp = 1581, kHtTextScore = 161, kHtTextSurvival = 1821;
constexpr int kHtTextThunder = 1820, kHtTextDodgeBall = 1819;
constexpr int kHtTextTowerRound = 955, kHtTextWeaponLevel = 939, kHtTextTowerScore = 956, kHtTextPveTarget = 760;
// A boss's unit flags; the focus hero fights while its flags hold the player's.
constexpr unsigned kHtBossFlags = 0x180A, kHtFightingFlags = 0x480A;
// SetBossHp applies these as the boss bar changes colour: normal pitch in the blue band, a fifth
// higher in the red one.
constexpr float kHtPitchBlue = 1.0f, kHtPitchRed = 1.2f;
// The camera of the panel's 3D drawing (flying effects, the level target's model).
const eng::core::vector3d<float> kHtCamPos(-3.0f, 4.4f, 3.3f);
constexpr const char* kHtEnergyEffect = "Effects/didiver/scene/energy.beff";
constexpr const char* kHtEnergyEndEffect = "Effects/didiver/scene/energy_end.beff";
constexpr const char* kHtEnergySound = "sound/Sfxmenuloginreward.wav";
// Highest index ExpGoalFrame accepts for _level_up_exp and kExpStageFrames; both tables need an
// entry for it.
constexpr int kHtTopLevel = 5;
// The tutorial step that points at the player ranking.
constexpr int kHtRankTutorial = 6, kHtRankTutorialStep = 8;

// Frames count from zero, so a clip of 40 frames ends on 39. A null or frameless clip gives 0,
// which keeps the result usable as the upper bound of a clamp that starts at 0.
int TargetLastFrame(fplayer::character* clip)
{
    return clip ? std::max(0, clip->get_frame_count() - 1) : 0;
}

// A missing clip is not at its end, so an animation flag that waits on this stays set when its
// clip is absent. A one-frame clip is at its end at once.
bool TargetAtEnd(fplayer::character* clip)
{
    return clip && clip->get_current_frame() >= TargetLastFrame(clip);
}

// Jumps first and plays second, so a clip that already stands on its last frame starts over.
void TargetPlayFrom(fplayer::character* clip, int frame)
{
    if (!clip)
        return;
    clip->goto_frame(frame);
    clip->set_play_state(fplayer::character::PLAY);
}

// Asks whether the game exists before fetching it, so callers get null to test when there is none.
Game* PanelGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

void SetBossMusicPitch(float pitch)
{
    if (ZoneMgr* zones = ZoneMgr::s_instance.get())
        zones->m_bgSound.SetBGPlayPitch(pitch);
}

bool PanelObserver()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->m_client.GetCurUser().IsObserver();
}

_UserId PanelCurUser()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId : _UserId();
}

// The race's own fish: the watched player's for an observer, else the current user's.
_UserId PanelMe()
{
    // An observer has no fish of their own in the race, so the watched hero stands in. Watching
    // nobody gives the empty id.
    if (PanelObserver()) {
        ObjectMgr* objects = ObjectMgr::s_instance.get();
        const Player* watched = objects ? objects->GetFocusHero() : nullptr;
        return watched ? watched->m_userId : _UserId();
    }
    return PanelCurUser();
}

// A default-built id means "nobody". The eat-fish slots use it to mark themselves free.
bool IsEmptyUser(const _UserId& user)
{
    return user == _UserId();
}

// The session's name for the user wins; the name stored on the score board is the fallback when
// there is no session or its answer is null or empty. Markup is stripped from whichever one is
// used.
std::string PanelPlayerName(const ScoreBoardMember& member)
{
    CGameSession* session = CGameSession::s_instance.get();
    const char* known = session ? session->GetUserNameByUid(member.userId) : nullptr;
    return StripMarkupBytes(known && *known ? known : member.name);
}

// The first player with the most fish eaten (null without players).
const ScoreBoardMember* EatLeader(const std::vector<ScoreBoardMember>& board)
{
    const ScoreBoardMember* leader = nullptr;
    // The strict comparison keeps the earlier entry on a tie: with kills of 3, 5 and 5 the second
    // member leads.
    for (const ScoreBoardMember& member : board)
        if (!leader || member.kills > leader->kills)
            leader = &member;
    // The pointer refers into the caller's vector, so it must not be kept once the board may
    // change.
    return leader;
}

// The race runs between the two sides of a team match.
constexpr int kEatTeams = 2;
constexpr int kHtEatFishMode = 3;

} // namespace hud_target

using namespace hud_target;

// The cast yields null both when the dialog does not exist and when it is of another type, so
// callers have one case to check.
DlgHudTarget* IgmHudTargetPanel()
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<DlgHudTarget*>(igm->GetDlg(IGM::DLG_HUD_TARGET)) : nullptr;
}

DlgHudTarget::DlgHudTarget(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

// The flying effects and the level target's model go with their members.
DlgHudTarget::~DlgHudTarget() = default;

// Binds one experience block. Its level animation and health clip start stopped and hidden:
// InitShow reveals the health clip, and RefreshCurLevelAndExp reveals the animation at the first
// change of level or experience. Without a root the other members are left untouched.
void DlgHudTarget::InitExp(_st_exp& exp, fplayer::character* root)
{
    exp.root = root;
    if (!root)
        return;
    exp.animlv = FindUnder("animlv", root);
    exp.bghp = FindUnder("bghp", root);
    exp.bglight = FindUnder("animlv.bglight", root);
    for (fplayer::character* clip : {exp.animlv, exp.bghp}) {
        StopClipOnFrame(clip, 0);
        SetClipVisible(clip, false);
    }
}

bool DlgHudTarget::Init()
{
    DlgBase::Init();
    m_pTip = FindUnder("bgtip");
    StopClipOnFrame(m_pTip, 0);
    SetClipVisible(m_pTip, false);
    RegisterChNewPos(m_pTip, ADJUST_TOP_LEFT);
    // The resting height is kept because PlayBombRainTipAnim sets the position from it each time;
    // adding the offset to the current position would make the tip creep with every call.
    m_tipRestY = GetClipMember(m_pTip, "_y");
    m_pEffectHook = FindUnder("displaycallback");

    st_tower_group& t = m_tower;
    t.root = FindUnder("bgTowerScore");
    BindUnder(t.root, {{&t.bombrank, "bombrank"},
                       {&t.bgbomb, "bombrank.bgbomb"},
                       {&t.bgline, "bombrank.bgline"},
                       {&t.txtlv02_01, "bombrank.txtlv02_01"},
                       {&t.txtlv02, "bombrank.txtlv02"},
                       {&t.bgscoregroup, "bgscoregroup"},
                       {&t.txtnumber, "bgscoregroup.bgTower.txtnumber"},
                       {&t.txtScore, "bgscoregroup.txtScore"}});
    st_pve_group& p = m_pve;
    p.root = FindUnder("bgpvescore");
    BindUnder(p.root, {{&p.bgblue, "bgblue"},
                       {&p.bgtargetgroup, "bgtargetgroup"},
                       {&p.bgtarget, "bgtargetgroup.bgtarget"},
                       {&p.txttarget, "bgtargetgroup.txttarget"},
                       {&p.bgscore, "bgscore"},
                       {&p.bgscoreNum, "bgscore.bgscoreNum"},
                       {&p.scoreAnim, "bgscoregroup.bgscore"},
                       {&p.txtscore, "bgscoregroup.bgscore.anim.txtscore"},
                       {&p.bgscoreIcon, "bgscoreIcon"},
                       {&p.btnscore, "bgscoreIcon.btnscore"},
                       {&p.bgblood, "bgblood"},
                       {&p.bgtutiontarget, "bgtutiontarget"},
                       {&p.tutionText, "bgtutiontarget.text"}});
    if (p.root)
        InitExp(p.exp, FindUnder("bglv", p.root));
    st_multi_group& m = m_multi;
    BindMultiGroup();
    m_live.root = FindUnder("bgSurvival");
    if (m_live.root) {
        m_live.text = FindUnder("text", m_live.root);
        // Clip names count from 01 while the array counts from 0, so fish[0] is bgfish01.
        for (int i = 0; i < kFishIcons; ++i) {
            m_live.fish[i] = FindUnder(NumberedName("bgfish%02d", i + 1).c_str(), m_live.root);
            StopClipOnFrame(m_live.fish[i], 0);
        }
    }
    m_pReward = FindUnder("bgreward");
    m_pRewardNumber = FindUnder("txtnumber", m_pReward);
    m_pRewardText = FindUnder("text", m_pReward);
    m_pBoss = FindUnder("bgboss");
    InitExp(m_bossExp, m_pBoss);
    m_pBoss01 = FindUnder("bgboss01");
    InitExp(m_boss01Exp, m_pBoss01);

    // Everything that depends on the mode starts hidden, and InitShow later reveals what the mode
    // needs. A new group that is not listed here would show in every mode.
    for (fplayer::character* hidden : {t.root, m_live.root, m_pReward, m_pBoss, m_pBoss01, p.bgblue, p.bgtargetgroup,
                                       p.bgscore, p.bgblood, p.bgtutiontarget, m.playerrank01, m.bgeatfish,
                                       m.playerrank, m.teamrank, m.eggrank})
        SetClipVisible(hidden, false);
    for (fplayer::character* stopped : {t.bgbomb, t.bgline, p.bgblue, p.bgtarget, p.bgscoreNum, p.scoreAnim,
                                        p.bgscoreIcon, p.bgblood, m.animetrankme, m.teamrankHide, m.eggrankHide,
                                        m.blueegganim, m.redegganim})
        StopClipOnFrame(stopped, 0);
    for (fplayer::character* root : {t.root, p.root, m.root, m_live.root, m_pReward, m_pBoss, m_pBoss01})
        RegisterChNewPos(root, ADJUST_TOP_LEFT);

    for (const char* name : {"bgtutiontarget", "bgpveegg", "bgbloodgroup", "bgbossblood"})
        SetClipVisible(FindUnder(name), false);
    // The order matters to InitShow and SetBossHp: entries 0 to 2 belong to bgboss and 3 to 5 to
    // bgboss01. In each trio the first bar serves a single boss and the other two serve a pair.
    const char* bars[6] = {"bgboss.bgbos",   "bgboss.bgbos01",   "bgboss.bgbos02",
                           "bgboss01.bgbos", "bgboss01.bgbos01", "bgboss01.bgbos02"};
    for (int i = 0; i < 6; ++i) {
        m_pBossBars[i] = FindUnder(bars[i]);
        StopClipOnFrame(m_pBossBars[i], 0);
        SetClipVisible(m_pBossBars[i], false);
        SetClipVisible(FindUnder("bgtiao.bgbosslv", m_pBossBars[i]), false);
    }
    InitLevelGroup();
    // Must be set before InitRankBtn, which binds no buttons in level mode. InitShow and the
    // update methods read the flag too.
    m_bLevelMode = IsStoryMode();
    SetClipVisible(m_levelGroup.bgmax, false);
    InitRankBtn();
    _InitText();
    DlgBase::Show(false);
    // The router gets its turn only after the clips, the level mode and the texts are ready,
    // because this panel's InitShow relies on them.
    if (CHudTargetMgr* router = CHudTargetMgr::s_instance.get())
        router->InitShow();
    InitResponseArea();
    return true;
}

// Ties the background of the player ranking to its tutorial step. The clip is passed both as the
// area and as the sole entry of the responding list. Without a tutorial manager or that clip
// nothing is registered.
void DlgHudTarget::InitResponseArea()
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    fplayer::character* area = FindUnder("bg", m_multi.playerrank);
    if (!tuition || !area)
        return;
    using point = eng::core::vector2d<float>;
    std::vector<fplayer::character*> responding{area};
    tuition->InitResponseCh(kHtRankTutorial, kHtRankTutorialStep, this, area, &responding, point(4.0f, 14.0f), true,
                            false, false, point(0, 0), true, false, point(0, 0));
}

// Writes every target, storing null when the root is missing, so no pointer from an earlier
// binding survives and later code can simply test for null.
void DlgHudTarget::BindUnder(fplayer::character* root,
                             std::initializer_list<std::pair<fplayer::character**, const char*>> clips)
{
    for (const auto& [out, path] : clips)
        *out = root ? FindUnder(path, root) : nullptr;
}

void DlgHudTarget::BindMultiGroup()
{
    st_multi_group& m = m_multi;
    m.root = FindUnder("rank");
    BindUnder(m.root, {{&m.playerrank01, "playerrank01"},
                       {&m.bgeatfish, "bgeatfish"},
                       {&m.playerrank, "playerrank"},
                       {&m.animetrankme, "playerrank.animetrankme"},
                       {&m.txtRankme02, "playerrank.animetrankme.txtPlayerRankme02"},
                       {&m.txtRankme01, "playerrank.animetrankme.txtPlayerRankme01"},
                       {&m.txtRanknumber, "playerrank.txtPlayerRanknumber"},
                       {&m.txtScore01, "playerrank.txtScore01"},
                       {&m.txtScore, "playerrank.txtScore"},
                       {&m.teamrank, "teamrank"},
                       {&m.teamrankHide, "teamrank.teamrank_hide"},
                       {&m.txtteamblue, "teamrank.txtteamblue"},
                       {&m.txtteamred, "teamrank.txtteamred"},
                       {&m.eggrank, "eggrank"},
                       {&m.eggrankHide, "eggrank.eggrank_hide"},
                       {&m.blueegganim, "eggrank.bgblueegggroup.blueegganim"},
                       {&m.redegganim, "eggrank.bgredegggroup.redegganim"}});
    // The fresh object comes first because assigning it later would wipe the root. The root is
    // then set before init, which is handed nothing but the menu.
    m.eatRank = hudrace::st_eat_fish_rank();
    m.eatRank.root = m.playerrank01;
    m.eatRank.init(m_pMenu);
    m.eatRankAnim = false;
    m.eatRes.reset();
    m.eatRes.root = m.bgeatfish;
    m.eatRes.init(m_pMenu);
    // Frees all slots, so players from an earlier race do not keep their places.
    for (st_multi_group::EatSlot& slot : m.eatSlots)
        slot = st_multi_group::EatSlot();
}

// Binds the level-mode widgets. Without bgguanka it returns early and the group stays unbound,
// which is why _InitText checks the root before searching under it.
void DlgHudTarget::InitLevelGroup()
{
    st_level_group& l = m_levelGroup;
    l.root = FindUnder("bgguanka");
    if (!l.root)
        return;
    BindUnder(l.root, {{&l.bgjindan, "bgjindan"},
                       {&l.bgjindan01, "bgjindan01"},
                       {&l.bgjinbi01, "bgjinbi01"},
                       {&l.bgjinbi, "bgjinbi"},
                       {&l.bgdaojishi, "bgdaojishi"},
                       {&l.bgtime, "bgdaojishi.bgtime"},
                       {&l.bgmax, "bgmax"},
                       {&l.bgcombo01, "bgcombo01"},
                       {&l.bgcombo02, "bgcombo02"},
                       {&l.bgblood, "bgblood"},
                       {&l.bgtutiontarget, "bgtutiontarget"},
                       {&l.tutionText, "bgtutiontarget.text"},
                       {&l.targetHook, "bgjindan.displayCallback"},
                       {&l.roundHook, "bgjindan01.displayCallback"}});
    InitExp(l.exp, FindUnder("bglv", l.root));
    for (const char* name : {"bgjindan", "bgjindan01", "bgjinbi01", "bgjinbi", "bgdaojishi", "bgjinbi.bggold",
                             "bgdaojishi01", "bgdaojishi.bgEndless", "bgjindan01.bgmax", "bgcombo01", "bgcombo02",
                             "bgblood", "bgtutiontarget"})
        SetClipVisible(FindUnder(name, l.root), false);
    // Collects numbered clips from 01 up and skips missing ones, so positions in the result can
    // shift: with 01 and 03 present but 02 absent, index 1 holds 03. Users should go by the size
    // of the list, not by the count asked for.
    const auto hooks = [this, &l](const char* format, int count) {
        std::vector<fplayer::character*> found;
        for (int n = 1; n <= count; ++n) {
            if (fplayer::character* hook = FindUnder(NumberedName(format, n).c_str(), l.root))
                found.push_back(hook);
        }
        return found;
    };
    // Pairs each hook with -1, a value no decimal digit can have.
    const auto digits = [&hooks](const char* format, int count) {
        std::vector<DigitHook> found;
        for (fplayer::character* hook : hooks(format, count))
            found.push_back({hook, -1});
        return found;
    };
    l.targetDigitHooks = hooks("bgjindan.displayCallback%02d", st_level_group::kTargetDigits);
    l.roundDigitHooks = hooks("bgjindan01.displayCallback%02d", st_level_group::kTargetDigits);
    l.coin01Digits = digits("bgjinbi01.displayCallback%02d", st_level_group::kCoinDigits);
    l.coinDigits = digits("bgjinbi.displayCallback%02d", st_level_group::kCoinDigits);
    l.timeDigits = digits("bgdaojishi.displayCallback%02d", st_level_group::kTimeDigits);
    for (fplayer::character* clip : {l.bgcombo01, l.bgcombo02, l.bgjindan01, l.bgjinbi01, l.bgjinbi, l.bgdaojishi})
        RegisterChNewPos(clip, ADJUST_TOP_RIGHT);
    for (fplayer::character* clip : {l.bgjindan, l.exp.root, l.bgtutiontarget})
        RegisterChNewPos(clip, ADJUST_TOP_LEFT);
    // The whole group stays hidden until InitShow finds the panel in level mode.
    SetClipVisible(l.root, false);
}

// Resets every caption and blanks the values. It runs from Init and again at each Show(true), so
// scores stay blank until the next setter or Update writes them. The reward caption depends on
// m_mode, so a Show after InitShow gives it the right text.
void DlgHudTarget::_InitText()
{
    SetText(FindUnder("text", m_pTip), MenuText(kHtTextTip));
    SetText(m_pve.txttarget, "");
    SetText(m_pve.txtscore, "");
    SetText(m_pve.tutionText, "");
    // Each block has its own copies of the stage numbers 1 to 5 and of the health caption, so both
    // are filled, and a block that was not found is skipped.
    for (_st_exp* exp : {&m_pve.exp, &m_levelGroup.exp}) {
        if (!exp->root)
            continue;
        for (int n = 1; n <= 5; ++n)
            SetText(FindUnder(("txtnumber" + std::to_string(n)).c_str(), exp->root), std::to_string(n).c_str());
        SetText(FindUnder("txthp", exp->bghp), MenuText(kHtTextHp));
    }
    SetText(FindUnder("txthp", m_pve.bgblood), "Hp");
    SetText(m_levelGroup.root ? FindUnder("bgblood.txthp", m_levelGroup.root) : nullptr, "Hp");
    for (fplayer::character* text : {m_multi.txtRankme02, m_multi.txtRankme01, m_multi.txtRanknumber, m_multi.txtScore,
                                     m_multi.txtteamblue, m_multi.txtteamred})
        SetText(text, "");
    SetText(m_multi.txtScore01, MenuText(kHtTextScore));
    SetText(m_live.text, MenuText(kHtTextSurvival));
    SetText(m_pRewardNumber, "");
    SetText(m_pRewardText, "");
    if (m_mode == hudtarget::kThunderStrikeMode)
        SetText(m_pRewardText, MenuText(kHtTextThunder));
    else if (m_mode == hudtarget::kDodgeBallMode)
        SetText(m_pRewardText, MenuText(kHtTextDodgeBall));
}

// Chooses the clips that act as ranking tab and buttons for the current mode. Pressing, releasing
// and clicking compare the touched clip with these pointers, so a mode that sets none of them has
// no ranking button.
void DlgHudTarget::InitRankBtn()
{
    // Cleared first so that a button chosen for an earlier mode cannot keep reacting.
    m_pRankTab = m_pRankBlue = m_pBtnPlayerRank = m_pBtnTeamRank = m_pBtnEgg = nullptr;
    if (m_bLevelMode)
        return;
    Game* game = PanelGame();
    const int mode = game ? game->GetGameModeID() : 0;
    if (hudtarget::IsPveMode(mode)) {
        // Solo play and mode 9 get no ranking button, so the icon that carries it is hidden as
        // well.
        if (PlayGround::IsSoloMode() || mode == 9) {
            SetClipVisible(m_pve.bgscoreIcon, false);
        } else {
            m_pRankTab = m_pve.bgscoreIcon;
            m_pBtnPlayerRank = m_pve.btnscore;
        }
    } else {
        if (mode == hudtarget::kEggMode) {
            m_pRankTab = m_multi.eggrankHide;
            m_pRankBlue = FindUnder("bgblue", m_multi.eggrank);
        } else if (mode == 35) {
            m_pBtnPlayerRank = FindUnder("btn", m_multi.bgeatfish);
        } else if (mode == 3) {
            m_pBtnPlayerRank = FindUnder("btnplayerrank", m_multi.playerrank01);
        } else if (PlayGround::IsTeamMode()) {
            m_pRankTab = m_multi.teamrankHide;
            m_pRankBlue = FindUnder("bgblue", m_multi.teamrank);
        } else {
            m_pRankTab = FindUnder("rank_hide", m_multi.playerrank);
            m_pRankBlue = FindUnder("bgblue", m_multi.playerrank);
            m_pBtnPlayerRank = FindUnder("btnplayerrank", m_multi.playerrank);
        }
        // These two are bound in every mode outside PvE; whether they can be clicked depends on
        // their parent groups, which InitShow shows or leaves hidden.
        m_pBtnTeamRank = FindUnder("btnteamrank", m_multi.teamrank);
        m_pBtnEgg = FindUnder("btnegggroup", m_multi.eggrank);
    }
    StopClipOnFrame(m_pBtnPlayerRank, 0);
    // Rests the tab on the last frame of its first half: 20 frames give 20 / 2 - 1 = 9. The lower
    // bound catches a one-frame clip, which would otherwise give -1.
    if (m_pRankTab)
        StopClipOnFrame(m_pRankTab, std::max(0, m_pRankTab->get_frame_count() / 2 - 1));
}

// Reveals the widgets for the mode. The order of the branches decides: level mode wins over
// everything, then tower, then PvE, then the versus modes, and the first three return as soon as
// they are done.
void DlgHudTarget::InitShow(int mode)
{
    m_mode = mode;
    if (m_bLevelMode)
        SetTuitionTarget();
    CHudTargetMgr* router = CHudTargetMgr::s_instance.get();
    const size_t keyUnits = router ? router->m_keyUnits.size() : 0;
    // Chooses the block m_pExp points at, and UpdateMyHp, RefreshCurLevelAndExp and UpdateEff all
    // work through that pointer. In level mode the choice depends on whether there are key units,
    // in other modes on whether it is a boss mode.
    if (_b_active_hp_attribute) {
        if (m_bLevelMode)
            m_pExp = keyUnits == 0 ? &m_levelGroup.exp : &m_boss01Exp;
        else
            m_pExp = hudtarget::IsBossMode(mode) ? &m_bossExp : &m_pve.exp;
        // UpdateMyHp skips a hidden health clip, so this is also what switches the health display
        // on.
        SetClipVisible(m_pExp->bghp, true);
        fplayer::character* bar = FindUnder("bgexpbar", m_pExp->root);
        // The flying effects travel to the centre of the experience bar, converted from movie
        // units to screen units. The point is computed once here, so moving the bar or changing
        // the scale later calls for another InitShow.
        m_effTarget = eng::core::vector2d<float>(GetChrCenterSwfX(bar) * scaling_X_swf,
                                                 GetChrCenterSwfY(bar) * scaling_Y_swf);
    }
    SetClipVisible(m_pTip, hudtarget::IsBombRainTipMode(mode));
    if (m_bLevelMode) {
        SetClipVisible(m_levelGroup.root, true);
        SetClipVisible(FindUnder("bgblue", m_tower.bgscoregroup), false);
        SetClipVisible(m_tower.txtScore, false);
        // Key units replace the plain experience block with the boss one. One unit shows the
        // single bar and two show the pair. With three or more, no bar is shown here, and
        // SetBossHp reveals the bars of the first two when their health comes in.
        if (keyUnits > 0) {
            SetClipVisible(m_pBoss01, true);
            SetClipVisible(m_levelGroup.exp.root, false);
            SetClipVisible(m_pBossBars[3], keyUnits == 1);
            SetClipVisible(m_pBossBars[4], keyUnits == 2);
            SetClipVisible(m_pBossBars[5], keyUnits == 2);
        }
        return;
    }
    if (hudtarget::IsTowerMode(mode)) {
        SetClipVisible(m_tower.root, true);
        // Must follow the line that shows the root, because SetTowerInfo ignores calls while the
        // root is hidden.
        SetTowerInfo(0, 0, 0);
        return;
    }
    if (hudtarget::IsPveMode(mode)) {
        if (hudtarget::IsBossMode(mode)) {
            // Hiding this root also makes RefreshPveTarShow and UpdatePveScoreTargetShow return
            // early, so score and target stay out of boss fights.
            SetClipVisible(m_pve.root, false);
            SetClipVisible(m_pBoss, true);
            // Mode 38 shows the pair of boss bars; the other boss modes show the single one.
            SetClipVisible(m_pBossBars[0], mode != 38);
            SetClipVisible(m_pBossBars[1], mode == 38);
            SetClipVisible(m_pBossBars[2], mode == 38);
        }
        return;
    }
    if (mode == hudtarget::kEggMode) {
        SetClipVisible(m_multi.eggrank, true);
    } else if (mode == hudtarget::kThunderStrikeMode) {
        SetClipVisible(m_live.root, true);
    } else if (mode == hudtarget::kDodgeBallMode) {
        SetClipVisible(m_multi.playerrank, true);
    } else if (hudtarget::IsEatFishMode(mode)) {
        SetClipVisible(m_multi.bgeatfish, true);
    } else {
        // The clip holds one frame per language, so the language index picks the frame.
        StopClipOnFrame(FindUnder("bgwin", m_multi.bgeatfish), CStringManager::m_nLanguage);
        // Without a playground neither ranking is shown. Otherwise exactly one is: the team table
        // in a team match, the player table in any other.
        if (MatchPlayGround()) {
            const bool team = PlayGround::IsTeamMode();
            SetClipVisible(m_multi.playerrank, !team);
            SetClipVisible(m_multi.teamrank, team);
        }
    }
}

void DlgHudTarget::Show(bool show)
{
    if (show)
        _InitText();
    DlgBase::Show(show);
}

// Advances the panel by one frame. Tower mode replaces the score, experience and ranking steps
// with its own refresh, while health, the level target and the flying effects run in every mode.
void DlgHudTarget::Update(int ms)
{
    DlgBase::Update(ms);
    if (hudtarget::IsTowerMode(m_mode)) {
        UpdateTowerGroupInfo();
    } else {
        UpdatePveScoreTargetShow();
        UpdateExpInLevel(ms);
        m_multi.eatRes.updateRank(ms);
        RefreshMultiModeScore();
        RefreshStealEggScore();
        UpdateMultiRankAnim();
    }
    if (hudtarget::IsBombRainTipMode(m_mode))
        UpdateBombRainAnim();
    UpdateMyHp();
    UpdateLevelModeTarget();
    if (m_mode == hudtarget::kThunderStrikeMode) {
        // Counts down locally between calls of RefreshThunderStrikeTime and stops at zero. The
        // text shows whole seconds rounded down, so 1999 ms reads 1 and 999 ms reads 0.
        m_thunderTime = std::max(0, m_thunderTime - ms);
        SetText(m_pRewardNumber, NumberedName("%d", m_thunderTime / 1000).c_str());
        UpdateDodgeBallLiveFishNum();
    }
    // Runs after UpdateExpInLevel, so a light started by an arriving effect is first tested for
    // its end on the next update.
    UpdateEff();
}

// Id 0 is the effect hook from RegisterDisplayCallback, and any other id goes to the level hooks.
// The effects ignore the rectangle, since they fly across the panel instead of filling the hook.
void DlgHudTarget::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id == 0)
        RenderEff();
    else
        DrawLevelHook(x, y, w, h, id);
}

// ---- rank buttons ----

bool DlgHudTarget::IsRankButton(const fplayer::character* ch) const
{
    // The null test is needed because buttons the mode does not use are null too; without it a
    // null clip would count as a button.
    return ch && (ch == m_pBtnPlayerRank || ch == m_pBtnTeamRank || ch == m_pBtnEgg);
}

bool DlgHudTarget::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || ch != m_pBtnPlayerRank)
        return false;
    // Frame 1 is used as the pressed look only when the clip has a second frame; onReleased
    // returns it to frame 0 under the same condition.
    if (m_pBtnPlayerRank->get_frame_count() >= 2)
        SetClipFrame(m_pBtnPlayerRank, 1);
    return true;
}

bool DlgHudTarget::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || ch != m_pBtnPlayerRank)
        return false;
    IGM* igm = IGM::s_instance.get();
    // Letting go of the button closes the ranking table if it is open.
    if (DlgBase* table = igm ? igm->GetDlg(IGM::DLG_IG_RANK) : nullptr; table && table->IsShow())
        table->Show(false);
    if (m_pBtnPlayerRank->get_frame_count() >= 2)
        SetClipFrame(m_pBtnPlayerRank, 0);
    return true;
}

bool DlgHudTarget::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (!IsRankButton(ch))
        return false;
    // A click ends the score clip's animation at once instead of letting UpdateExpInLevel count
    // out its repeats.
    if (m_pve.bgscoreNum && m_pve.bgscoreNum->get_play_state() == fplayer::character::PLAY)
        StopClipOnFrame(m_pve.bgscoreNum, 0);
    IGM* igm = IGM::s_instance.get();
    auto* hud = igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr;
    // The table opens only while the HUD's menu bar is open. Otherwise the click ends here,
    // without reaching the base class.
    if (!hud || !hud->IsMenuBarOpen())
        return true;
    if (DlgBase* table = igm->GetDlg(IGM::DLG_IG_RANK)) {
        // The HUD is recorded as the previous dialog before the table is shown.
        table->SetLastDlg(hud);
        table->Show(true);
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

void DlgHudTarget::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Id 0 is reserved for the effects, because displayCallback sends every other id to the level
    // hooks.
    AddDisplayCallback(callback, m_pEffectHook, 0);
    RegisterLevelHooks(callback);
}

// ---- tower ----

void DlgHudTarget::SetTowerInfo(int a, int b, int level)
{
    // While the root is hidden the call is dropped altogether, so m_towerLevel keeps its old value
    // as well as the texts.
    if (!m_tower.root || !m_tower.root->m_visible)
        return;
    m_towerLevel = level;
    SetText(m_tower.txtnumber, FillText(MenuText(kHtTextTowerRound), {a, b}, 63).c_str());
    // Levels are stored from zero and shown from one: a stored 2 reads as 3.
    const std::string weapon = FillText(MenuText(kHtTextWeaponLevel), {level + 1}, 63);
    SetText(m_tower.txtlv02_01, weapon.c_str());
    SetText(m_tower.txtlv02, weapon.c_str());
}

void DlgHudTarget::SetTowerRankScore(int, int, int score)
{
    SetText(m_tower.txtScore, FillText(MenuText(kHtTextTowerScore), {score}, 31).c_str());
}

// An observer gets the watched hero's team. The answer 0 is also the fallback when there is no
// object manager or hero, so it does not prove that the player is on team 0. Callers that index by
// the result check or clamp its range themselves.
int DlgHudTarget::OwnTeam() const
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!objects)
        return 0;
    if (PanelObserver())
        return objects->GetFocusHeroTeamId();
    Hero* hero = objects->GetHero();
    return hero ? hero->GetTeamId() : 0;
}

void DlgHudTarget::UpdateTowerGroupInfo()
{
    PlayGround* ground = MatchPlayGround();
    // Returns before touching anything, so outside a team match the root keeps the visibility
    // InitShow gave it.
    if (!ground || !PlayGround::IsTeamMode() || m_bLevelMode)
        return;
    if (m_tower.bgline && !g_mapWeaponUpgradePoints.empty()) {
        const int team = OwnTeam();
        // A team outside the seats gives -1, which skips the upgrade bar and leaves it as it was.
        const int points = team >= 0 && team < PlayGround::kSeats ? ground->m_seatValues[size_t(team)] : -1;
        if (points >= 0) {
            // With _i_auto_add_item_level at 5, the bar shows while m_towerInfo[2] is at most 3.
            const bool shown = ground->m_towerInfo[2] + 1 < _i_auto_add_item_level;
            SetClipVisible(m_tower.bombrank, shown);
            if (shown) {
                // A level without an entry counts as 0 points, so the first stretch of the bar
                // starts from zero.
                const auto entry = [](int level) {
                    const auto it = g_mapWeaponUpgradePoints.find(level);
                    return it != g_mapWeaponUpgradePoints.end() ? it->second : 0;
                };
                // The bar measures progress between two neighbouring entries, rounded to the
                // nearest frame. With entries 100 and 300, 150 points and a last frame of 40, it
                // is 40 * 50 / 200 = 10.
                const int lower = entry(m_towerLevel - 1), upper = entry(m_towerLevel);
                const int last = TargetLastFrame(m_tower.bgline);
                // Equal entries leave nothing to divide: the bar is full.
                const int frame = upper == lower ? last
                                                 : int(float(last) * float(points - lower) / float(upper - lower) + 0.5f);
                // Points can lie outside the two entries, for instance before SetTowerInfo has
                // delivered a new level, so the frame is clamped.
                SetClipFrame(m_tower.bgline, std::clamp(frame, 0, last));
                SetClipFrame(m_tower.bgbomb, std::clamp(m_towerLevel, 0, TargetLastFrame(m_tower.bgbomb)));
            }
        }
    }
    // This comes last and overrides what InitShow chose: the group stays visible only while
    // m_towerInfo[1] is above zero.
    SetClipVisible(m_tower.root, ground->m_towerInfo[1] > 0);
}

// ---- bomb-rain tip ----

void DlgHudTarget::PlayBombRainTipAnim(bool show)
{
    if (!m_pTip)
        return;
    // Showing plays up to a holding frame in mid-clip; hiding lets the clip run on from there to
    // its last frame. UpdateBombRainAnim does the stopping in both cases.
    m_tipStopFrame = show ? kTipStopFrame : m_pTip->get_frame_count() - 1;
    Game* game = PanelGame();
    // A current PvE target shifts the tip by kTipOffset from its resting height.
    const bool target = game && game->GetCurUnlockPveTargetAchievement(game->GetGameModeID());
    SetClipMember(m_pTip, "_y", m_tipRestY + (target ? kTipOffset : 0));
    m_pTip->set_play_state(fplayer::character::PLAY);
}

void DlgHudTarget::UpdateBombRainAnim()
{
    if (!m_pTip || m_pTip->get_play_state() != fplayer::character::PLAY ||
        m_pTip->get_current_frame() < m_tipStopFrame)
        return;
    // Tells the two uses apart by where the stop lies. In a clip of 60 frames hiding stops at 59,
    // which is not below 58, so the clip rewinds to frame 0 for the next showing. An earlier stop
    // holds the tip in place, so kTipStopFrame must stay below the frame count minus two.
    if (m_tipStopFrame < m_pTip->get_frame_count() - 2) {
        StopClipOnFrame(m_pTip, m_tipStopFrame);
    } else {
        m_tipStopFrame = 0;
        StopClipOnFrame(m_pTip, 0);
    }
}

// ---- PvE score ----

void DlgHudTarget::SetPveRankScore(int, int, int score)
{
    // Stored so that RefreshPveTarShow can rebuild the text without being handed the score again.
    m_pveScore = score;
    RefreshPveTarShow();
}

void DlgHudTarget::RefreshPveTarShow()
{
    Game* game = PanelGame();
    // Only a root that exists and is hidden stops the refresh; with a missing root the code goes
    // on.
    if ((m_pve.root && !m_pve.root->m_visible) || !game)
        return;
    const int mode = game->GetGameModeID();
    const AchievementRecord* target =
        mode == 32 ? ChapterLevelAchievement(*game, mode) : game->GetCurUnlockPveTargetAchievement(mode);
    // The first condition's amount is the target.
    const int amount = target ? target->Col(27) : 0;
    std::string score;
    if (amount >= 1) {
        SetText(m_pve.txttarget, FillText(MenuText(kHtTextPveTarget), {NumberedName("%d", amount)}, 63).c_str());
        // Observers and tutorial levels see the plain score with the target bar at its start, not
        // progress towards the target.
        if (PanelObserver() || game->m_bTutorialLevel) {
            score = std::string(MenuText(kHtTextScore)) + ": " + std::to_string(m_pveScore);
            SetClipFrame(m_pve.bgblue, 0);
        } else {
            // With a score of 30 and a target of 120 the text is "30/120", and a bar of 100 frames
            // goes to 100 * 30 / 120 = 25. The product is taken in 64 bits so that a large score
            // cannot overflow it, and a score past the target stays on the last frame.
            score = std::to_string(m_pveScore) + "/" + std::to_string(amount);
            if (m_pve.bgblue)
                SetClipFrame(m_pve.bgblue, std::clamp(int(int64_t(m_pve.bgblue->get_frame_count()) * m_pveScore / amount),
                                                      0, TargetLastFrame(m_pve.bgblue)));
        }
    } else {
        // Without a target only the number is shown, and the target text and bar are left alone.
        score = std::to_string(m_pveScore);
    }
    SetText(m_pve.txtscore, score.c_str());
}

void DlgHudTarget::UpdatePveScoreTargetShow()
{
    if (m_bLevelMode || (m_pve.root && !m_pve.root->m_visible))
        return;
    if (!hudtarget::IsPveMode(m_mode) || hudtarget::IsBossMode(m_mode) || hudtarget::IsTowerMode(m_mode) || m_mode == 9)
        return;
    // Called on every update but acts once: after bgscore has been shown, this test returns. It
    // also holds back while the target group is visible, so the two do not appear together.
    if (!m_pve.bgtargetgroup || !m_pve.bgscore || m_pve.bgtargetgroup->m_visible || m_pve.bgscore->m_visible)
        return;
    SetClipVisible(m_pve.bgscore, true);
    StopClipOnFrame(m_pve.scoreAnim, 0);
    SetClipVisible(m_pve.bgblue, true);
}

// ---- experience ----

namespace hud_target {

// The level animation's frame that level and experience reach; -1 outside the tables.
int ExpGoalFrame(int level, int exp)
{
    // Turns level and experience into a frame by interpolating between two stage frames. If the
    // stages were 10 and 30 and the level needed 200 points, 50 points would give 10 + 50 * 20 /
    // 200 = 15. Experience is not capped, so more than the level needs goes past the stage.
    if (level < 0 || level > kHtTopLevel)
        return -1;
    const int* stage = DlgHudTarget::kExpStageFrames;
    // A level that needs no experience sits on its stage frame. The test also keeps the division
    // below from dividing by zero.
    if (_level_up_exp[level] == 0)
        return stage[level];
    // Level 0 has no stage before it to interpolate from, so it stays at the start.
    if (level == 0)
        return 0;
    return int(stage[level - 1] + int64_t(exp) * (stage[level] - stage[level - 1]) / _level_up_exp[level]);
}

} // namespace hud_target

void DlgHudTarget::UpdateExpInLevel(int)
{
    fplayer::character* light = m_pExp ? m_pExp->bglight : nullptr;
    // The light is started by UpdateEff when an effect arrives; here it is hidden again once it
    // has played through.
    if (light && light->m_visible && TargetAtEnd(light)) {
        StopClipOnFrame(light, 0);
        SetClipVisible(light, false);
    }
    // Called every frame even when nothing has changed, because the running level animation has to
    // be caught at its goal.
    RefreshCurLevelAndExp(m_level, m_exp);
    fplayer::character* score = m_pve.bgscoreNum;
    // The counter stands last in the condition so that it grows only on updates that find the
    // playing clip on its last frame. After kScoreShakeTimes such updates the clip stops.
    if (m_pve.root && m_pve.root->m_visible && score && score->get_play_state() == fplayer::character::PLAY &&
        TargetAtEnd(score) && ++m_scoreShake >= kScoreShakeTimes) {
        m_scoreShake = 0;
        StopClipOnFrame(score, 0);
    }
}

void DlgHudTarget::RefreshCurLevelAndExp(int level, int exp)
{
    if (!hudtarget::IsExpMode(m_mode) || !m_pExp)
        return;
    fplayer::character* anim = m_pExp->animlv;
    const int goal = ExpGoalFrame(level, exp);
    // Nothing has changed, so all that is left is to stop an animation started by an earlier call
    // once it gets where it should be.
    if (level == m_lastLevel && exp == m_lastExp) {
        if (!anim)
            return;
        if (level == kHtTopLevel) {
            if (anim->get_play_state() == fplayer::character::PLAY && anim->get_current_frame() == kExpStageFrames[level])
                StopClipOnFrame(anim, kExpStageFrames[level]);
        } else if (level >= 1 && goal >= 0 && (goal == 0 || anim->get_current_frame() == goal + 1)) {
            // Playback is caught one frame past the goal and set back onto it. A clip already
            // resting on the goal does not match, so it is not stopped again every frame.
            StopClipOnFrame(anim, goal);
        }
        return;
    }
    // The old values are needed below to tell growth from loss. The new ones are stored before the
    // range check, so an excessive level is logged once per change and not on every frame.
    const int lastLevel = m_lastLevel, lastExp = m_lastExp;
    m_lastLevel = level;
    m_lastExp = exp;
    if (level > kHtTopLevel) {
        LOG_E("target panel: level %d is beyond the experience table", level);
        return;
    }
    // Dropping from the top level to level 1 sets off the score clip; UpdateExpInLevel ends it.
    if (lastLevel == kHtTopLevel && level == 1)
        TargetPlayFrom(m_pve.bgscoreNum, 0);
    SetClipVisible(anim, true);
    // Growth is animated and sends an effect flying. A level-up counts even though experience
    // falls: going from level 1 with 90 to level 2 with 5 passes on the level alone. Negative old
    // values mean nothing was shown yet, so the first refresh is placed directly.
    if ((lastLevel >= 0 && level > lastLevel) || (lastExp >= 0 && exp > lastExp)) {
        if (anim)
            anim->set_play_state(fplayer::character::PLAY);
        ShowEff(kHtEnergyEffect, 0);
    } else if (anim && level >= 0 && goal >= 0 && goal < anim->get_frame_count() - 1) {
        // A loss or a first refresh jumps straight to the goal without animation.
        StopClipOnFrame(anim, goal);
    }
}

// ---- flying effects ----

void DlgHudTarget::ShowEff(const char* effectFile, int soundId)
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const GameUnit* unit = objects ? objects->GetFocusPlayerUnit() : nullptr;
    // The effect starts at the focus unit, so without one, or without its model, neither effect
    // nor sound is played.
    if (!unit || !unit->GetModel())
        return;
    // The fish is seen from the effects' own camera, the one their flight is drawn through.
    eng::core::vector2d<float> origin;
    Get2DPointFrom3DPositionAimed(kHtCamPos, eng::core::vector3d<float>(0, 0, 0), unit->GetPosition(), origin);
    m_effects.Launch(effectFile, origin, m_effTarget);
    VurSoundManager* sounds = VurSoundManager::s_instance.get();
    if (!sounds)
        return;
    // Sound id 0 selects the built-in energy sound; any other id is looked up as a sound item.
    if (soundId == 0)
        sounds->Play2D(kHtEnergySound, 0, false, 0, 0, false);
    else
        CSoundUtility::PlaySoundItem(unsigned(soundId), nullptr, 0, true, 1.0f);
}

void DlgHudTarget::UpdateEff()
{
    // EndArrived comes first in the condition so that arriving effects are still finished when no
    // experience block is chosen.
    if (!m_effects.EndArrived(kHtEnergyEndEffect) || !m_pExp)
        return;
    TargetPlayFrom(m_pExp->bglight, 0);
    SetClipVisible(m_pExp->bglight, true);
}

void DlgHudTarget::RenderEff()
{
    m_effects.Render(m_effTarget, kHtCamPos);
}

// ---- health ----

void DlgHudTarget::UpdateMyHp()
{
    if (!m_pExp || !m_pExp->bghp || !m_pExp->bghp->m_visible)
        return;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const GameUnit* hero = objects ? objects->GetFocusHero() : nullptr;
    if (!hero)
        return;
    const int last = TargetLastFrame(m_pExp->bghp);
    const int64_t maximum = hero->GetInt32Value(UNIT_MAX_HEALTH);
    // A maximum of zero or less makes the upper bound 0, because a clamp needs its bounds in
    // order.
    const int64_t current = std::clamp<int64_t>(hero->GetInt32Value(UNIT_HEALTH), 0, maximum > 0 ? maximum : 0);
    // The clip runs backwards: full health is frame 0 and none is the last frame. With 30 of 120
    // health and a last frame of 50 it is 50 - 30 * 50 / 120 = 38. A hero without the fighting
    // flags is shown as empty whatever the health.
    if (maximum > 0 && hero->HasFlag(0, kHtFightingFlags))
        SetClipFrame(m_pExp->bghp, int(last - current * last / maximum));
    else
        SetClipFrame(m_pExp->bghp, last);
}

// ---- boss bars ----

void DlgHudTarget::SetBossHp(const GameUnit* unit)
{
    CHudTargetMgr* router = CHudTargetMgr::s_instance.get();
    if (!unit || !router)
        return;
    // Story mode uses the second trio of bars, so below bars[0] is the single bar and bars[1] and
    // bars[2] are the pair.
    fplayer::character** bars = IsStoryMode() ? &m_pBossBars[3] : &m_pBossBars[0];
    const std::vector<uint32_t>& keys = router->m_keyUnits;
    const bool boss = unit->HasFlag(0, kHtBossFlags);
    // The key units are stored as 32-bit ids, so the unit's GUID is cut to the same width before
    // comparing.
    const uint32_t id = uint32_t(unit->GetGUID());
    fplayer::character* bar = nullptr;
    // The position in the key list decides the bar: the first unit gets bars[1] and the second
    // bars[2]. A unit that is not a key unit, or lacks the boss flags, finds no bar and is
    // ignored.
    if (keys.size() >= 2 && bars[1] && bars[2]) {
        if (boss && id == keys[0])
            bar = bars[1];
        else if (boss && id == keys[1])
            bar = bars[2];
    } else if (keys.size() == 1 && bars[0] && boss && id == keys[0]) {
        bar = bars[0];
    }
    if (!bar)
        return;
    SetClipVisible(bar, true);
    const int64_t maximum = unit->GetInt32Value(UNIT_MAX_HEALTH);
    // Below the threshold the bar has already been made visible but its frame and colour stay as
    // they are.
    if (maximum < kBossHpThreshold)
        return;
    const int64_t current = std::clamp<int64_t>(unit->GetInt32Value(UNIT_HEALTH), 0, maximum);
    // The frame grows with lost health: 250 left of 1000 with a last frame of 100 gives 75.
    const int frame = int((maximum - current) * TargetLastFrame(bar) / maximum);
    SetClipFrame(bar, frame);
    SetClipVisible(FindUnder("bgtiao.bgbosslv", bar), false);
    fplayer::character* blue = FindUnder("bgtiao.bgbosslan", bar);
    fplayer::character* yellow = FindUnder("bgtiao.bgbosshuang", bar);
    fplayer::character* red = FindUnder("bgtiao.bgbossred", bar);
    // Shows one band and hides the other two, so exactly one colour is visible.
    const auto colour = [&](fplayer::character* shown) {
        for (fplayer::character* band : {blue, yellow, red})
            SetClipVisible(band, band == shown);
    };
    // A missing clip falls through to the next colour. m_bossBand remembers which pitch was set
    // last, so the music is touched only when the band changes. Yellow sets neither, so a bar that
    // enters yellow keeps the pitch it had.
    if (frame <= kBlueBandEnd && blue) {
        colour(blue);
        if (m_bossBand != 2) {
            SetBossMusicPitch(kHtPitchBlue);
            m_bossBand = 2;
        }
    } else if (frame <= kYellowBandEnd && yellow) {
        colour(yellow);
    } else if (red) {
        colour(red);
        if (m_bossBand != 3) {
            SetBossMusicPitch(kHtPitchRed);
            m_bossBand = 3;
        }
    }
}

// ---- rankings ----

void DlgHudTarget::SetMultiRankScore(int rank, int count, int score)
{
    // The clip carries two numbers, the rank shown so far and the new one, and its animation moves
    // from one to the other. A change that arrives while it runs updates the text without a
    // restart: with 3 shown and 2 arriving, a 1 during playback ends on 1.
    m_newRank = rank;
    SetText(m_multi.txtRankme02, NumberedName("%d", m_shownRank).c_str());
    SetText(m_multi.txtRankme01, NumberedName("%d", m_newRank).c_str());
    if (m_newRank != m_shownRank && !m_bRankAnim && m_multi.animetrankme) {
        m_bRankAnim = true;
        TargetPlayFrom(m_multi.animetrankme, 0);
    }
    SetText(m_multi.txtRanknumber, NumberedName("/%d", count).c_str());
    SetText(m_multi.txtScore, NumberedName("%d", score).c_str());
}

void DlgHudTarget::SetEatFishScoreInfo(int rank, int count, int score)
{
    hudrace::st_eat_fish_rank& r = m_multi.eatRank;
    // Works like SetMultiRankScore but on the eat-fish clips and with its own running flag, while
    // the rank fields are shared by both.
    m_newRank = rank;
    SetText(FindUnder("txtPlayerRankme02", r.animetrankme), NumberedName("%d", m_shownRank).c_str());
    SetText(FindUnder("txtPlayerRankme01", r.animetrankme), NumberedName("%d", m_newRank).c_str());
    if (m_newRank != m_shownRank && !m_multi.eatRankAnim && r.animetrankme) {
        m_multi.eatRankAnim = true;
        TargetPlayFrom(r.animetrankme, 0);
    }
    const int kills = _i_kill_fish_times_to_finish_game;
    const PlayGround* ground = MatchPlayGround();
    const ScoreBoardMember* leader = ground ? EatLeader(ground->m_scoreBoard) : nullptr;
    // The leader's line gives the name and progress towards the winning count, such as "7/20".
    // With an empty board it keeps its last text.
    if (leader) {
        SetText(r.txtfrist, PanelPlayerName(*leader).c_str());
        SetText(r.txtnumber, FillText("%d/%d", {leader->kills, kills}, 31).c_str());
    }
    // Hidden when the leader is the current user, and also when there is no leader.
    SetClipVisible(r.bgfrist, leader && !(leader->userId == PanelCurUser()));
    SetText(r.txtScore, FillText("%d/%d", {score, kills}, 31).c_str());
    SetText(r.txtPlayerRanknumber, NumberedName("/%d", count).c_str());
}

void DlgHudTarget::SetEatFishNumInfo(int rank, int, int)
{
    // Only the rank is taken from the arguments; the counts are read from the playground, by team
    // or by player.
    m_newRank = rank;
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    if (PlayGround::IsTeamMode())
        SetTeamEatPoints(*ground);
    else
        SetPlayerEatPoints(*ground);
}

void DlgHudTarget::SetEatPoint(int slot, bool me, int colour, int count, bool shown)
{
    // The last point is reserved for the player's own side. When the slot is their own, its
    // regular point is hidden and the reserved one is filled instead, so the same count is not
    // shown twice. The slot must be a valid index into points.
    hudrace::st_eat_fish_rank_res& res = m_multi.eatRes;
    hudrace::st_eat_fish_rank_point& own = res.points[hudrace::st_eat_fish_rank_res::kPoints - 1];
    if (me)
        res.points[slot].setVisible(false);
    hudrace::st_eat_fish_rank_point& point = me ? own : res.points[slot];
    point.setNum(m_pMenu, colour, count);
    point.setVisible(shown);
}

void DlgHudTarget::SetTeamEatPoints(const PlayGround& ground)
{
    const int own = OwnTeam();
    // The strict comparison leaves a tie with the lower team, so at 0 to 0 team 0 leads.
    int leader = -1;
    for (int team = 0; team < kEatTeams; ++team)
        if (leader < 0 || ground.m_seatKills[size_t(team)] > ground.m_seatKills[size_t(leader)])
            leader = team;
    for (int team = 0; team < kEatTeams; ++team) {
        const bool me = team == own;
        // Colour 0 marks the own team, 1 the leader and 2 the rest. Own comes first, so a leading
        // own team still gets 0.
        SetEatPoint(team, me, me ? 0 : team == leader ? 1 : 2, ground.m_seatKills[size_t(team)], true);
    }
}

void DlgHudTarget::SetPlayerEatPoints(const PlayGround& ground)
{
    const std::vector<ScoreBoardMember>& board = ground.m_scoreBoard;
    auto listed = [&board](const _UserId& user) -> const ScoreBoardMember* {
        for (const ScoreBoardMember& member : board)
            if (member.userId == user)
                return &member;
        return nullptr;
    };
    st_multi_group::EatSlot* slots = m_multi.eatSlots;
    // Slots keep their players; a player who left frees the slot for the first one not yet in any.
    for (int i = 0; i < kFishIcons; ++i) {
        const ScoreBoardMember* member = IsEmptyUser(slots[i].user) ? nullptr : listed(slots[i].user);
        // Takes the current count for a player who is still listed and empties the slot of one who
        // has gone.
        slots[i] = member ? st_multi_group::EatSlot{member->userId, member->kills} : st_multi_group::EatSlot();
    }
    for (int i = 0; i < kFishIcons; ++i) {
        if (!IsEmptyUser(slots[i].user))
            continue;
        // Goes through the board in order and takes the first player without a slot. If slot 1
        // falls free and only the fifth member is unplaced, that member moves in. When everyone is
        // placed, the slot stays empty.
        for (const ScoreBoardMember& member : board) {
            const bool placed = std::any_of(slots, slots + kFishIcons, [&](const st_multi_group::EatSlot& slot) {
                return slot.user == member.userId;
            });
            if (!placed) {
                slots[i] = {member.userId, member.kills};
                break;
            }
        }
    }
    const ScoreBoardMember* leader = EatLeader(board);
    const _UserId me = PanelMe();
    for (int i = 0; i < kFishIcons; ++i) {
        // The held test matters because an empty slot equals an empty own id, and without it a
        // free slot would be drawn as the player's own.
        const bool held = !IsEmptyUser(slots[i].user);
        const bool mine = held && slots[i].user == me;
        const int colour = mine ? 0 : (held && leader && slots[i].user == leader->userId) ? 1 : 2;
        SetEatPoint(i, mine, colour, slots[i].count, held);
    }
}

void DlgHudTarget::UpdateMultiRankAnim()
{
    if (m_multi.eatRankAnim && TargetAtEnd(m_multi.eatRank.animetrankme)) {
        m_multi.eatRankAnim = false;
        StopClipOnFrame(m_multi.eatRank.animetrankme, 0);
    }
    // Waits until the clip started by SetMultiRankScore has played to its end.
    if (!m_bRankAnim || !TargetAtEnd(m_multi.animetrankme))
        return;
    m_bRankAnim = false;
    StopClipOnFrame(m_multi.animetrankme, 0);
    // Both numbers get the new rank, so the rewound clip shows the right value on frame 0. Storing
    // it as the shown rank lets the next change be noticed.
    SetText(m_multi.txtRankme02, NumberedName("%d", m_newRank).c_str());
    SetText(m_multi.txtRankme01, NumberedName("%d", m_newRank).c_str());
    m_shownRank = m_newRank;
}

void DlgHudTarget::SetMultiGroupVisible(bool visible)
{
    SetClipVisible(m_multi.root, visible);
}

void DlgHudTarget::RefreshMultiModeScore()
{
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    // Clamped to the two sides so that both own and 1 - own are valid indexes. Blue is the
    // player's side whatever its team number, and red is the opponent.
    const int own = std::clamp(OwnTeam(), 0, 1);
    // The eat-fish race counts the fish each team ate, not its score.
    const auto& values = m_mode == kHtEatFishMode && _i_kill_fish_times_to_finish_game > 0 ? ground->m_seatKills
                                                                                            : ground->m_seatValues;
    SetText(m_multi.txtteamblue, NumberedName("%d", values[size_t(own)]).c_str());
    SetText(m_multi.txtteamred, NumberedName("%d", values[size_t(1 - own)]).c_str());
}

void DlgHudTarget::RefreshStealEggScore()
{
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    // Uses the same own-side-is-blue rule as RefreshMultiModeScore. Here the team's value is the
    // frame itself, so 3 shows frame 3, limited to the clip's last frame.
    const int own = std::clamp(OwnTeam(), 0, 1);
    for (auto [anim, team] : {std::pair{m_multi.blueegganim, own}, std::pair{m_multi.redegganim, 1 - own}})
        if (anim)
            StopClipOnFrame(anim, std::clamp(ground->m_seatValues[size_t(team)], 0, TargetLastFrame(anim)));
}

// ---- dodge ball and thunder strike ----

void DlgHudTarget::SetFishIcons(int count)
{
    // Shows one icon per fish in the match and puts the living ones on frame 1. With m_totalFish
    // at 6 and a count of 4, the first four are on frame 1, the next two on frame 0 and the rest
    // hidden. m_totalFish must be up to date before the call.
    for (int i = 0; i < kFishIcons; ++i) {
        SetClipVisible(m_live.fish[i], i < m_totalFish);
        if (m_live.fish[i] && m_live.fish[i]->m_visible)
            StopClipOnFrame(m_live.fish[i], i < count ? 1 : 0);
    }
}

void DlgHudTarget::RefreshDodgeBallInfo(int rate, int count)
{
    // A negative count means there is no news about living fish, so the icons keep their state and
    // only the number changes.
    if (count >= 0) {
        m_aliveFish = count;
        SetFishIcons(count);
    }
    SetText(m_pRewardNumber, NumberedName("%d", rate).c_str());
    SetClipVisible(m_pReward, true);
}

void DlgHudTarget::UpdateDodgeBallLiveFishNum()
{
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    const int total = int(ground->m_unitList.size());
    // A null entry counts towards the total but not among the living.
    const int alive = int(std::count_if(ground->m_unitList.begin(), ground->m_unitList.end(),
                                        [](const GameUnit* unit) { return unit && !unit->IsDead(); }));
    // Called on every update in thunder strike mode, so the icons are redrawn only when a number
    // has changed.
    if (total == m_totalFish && alive == m_aliveFish)
        return;
    // Set before SetFishIcons, which reads the total to decide how many icons to show.
    m_totalFish = total;
    m_aliveFish = alive;
    SetFishIcons(alive);
}

void DlgHudTarget::RefreshThunderStrikeTime(int ms)
{
    // Restarts the countdown that Update runs in thunder strike mode, and the text follows on the
    // next update. A negative time is taken as zero.
    m_thunderTime = std::max(0, ms);
    SetClipVisible(m_pReward, true);
}
