// The running information of the game modes: flags taken and returned, ghosts caught, enemy
// tips, dodge-ball rates, thunder, tower rounds and upgrade points, round tips, special events,
// new computer players and key units.
#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/Screens.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"
#include "eng/scene/ISceneNode.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads the packets that report how a match mode is going and turns them into system text lines,
// sounds, effects and calls to the match screens. The handlers read their fields in wire order,
// and several of them ignore a packet meant for another mode or another hero. Tower modes keep the
// most state between packets: a starting round clears the hit counters, an ending round turns them
// into stars, and the upgrade points stored per weapon level help decide whether a change of
// points earns an effect. Rounds, levels and points of the tower modes are range-checked before
// they are stored or added to.
constexpr uint32_t kCyan = 0xFF00FFFF;
constexpr uint32_t kBlue = 0xFF2B60E6;
constexpr uint32_t kYellow = 0xFFF5DE50;
constexpr int kFlagTutorial = 7;
// The largest round, weapon level and upgrade points a mode packet may carry: the HUD, the
// pause screen and the tower's wave sums count on from them.
constexpr int kMaxModeRound = 100000;
constexpr int kMaxTowerLevel = 1000;
constexpr int kMaxUpgradePoints = 1 << 30;

// Both ends are allowed: 0 and high pass, -1 and high + 1 are logged and refused. The dropping
// itself is left to the caller, which has to return on false.
bool ModeInfoInRange(const char* what, int value, int high)
{
    if (value >= 0 && value <= high)
        return true;
    LOG_E("mode information: %s %d is outside 0..%d, the packet is dropped", what, value, high);
    return false;
}

int ModeInfoModeId()
{
    // With no game running the id reads as 0, so HandleSpawnNewAI then lets only a packet for mode
    // 0 past its mode check.
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}

bool ModeInfoModeIn(int mode, std::initializer_list<int> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

bool IsTowerModeId(int mode)
{
    return ModeInfoModeIn(mode, {19, 20, 23, 25});
}

void ModeInfoLine(const std::string& text, uint32_t colour)
{
    // Without a font manager the line is lost and the caller is not told.
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->StartSysInfoText(text.c_str(), eng::video::SColor(colour), 0);
}

// A UI text filled with values, cut to 256 bytes.
std::string ModeInfoText(int id, std::initializer_list<TextValue> values)
{
    return FillText(MenuText(id), values, 256);
}

// The name of a unit the registry knows; empty otherwise.
std::string ModeInfoUnitName(uint64_t guid)
{
    Unit* unit = ObjectServer::FindUnit(guid);
    return unit ? unit->m_name : std::string();
}

// The stars of a finished tower round: the base kept, and the two hit ratios.
int TowerRoundStars()
{
    // One star comes from the base alone, so a round in which nothing was counted in
    // g_iHitSumTimes can still give 1 but not more.
    int stars = g_bTowerAttacked ? 0 : 1;
    if (g_iHitSumTimes != 0) {
        // _i_kill_b and _i_kill_a are percentages of g_iHitSumTimes, and adding 0.5 before the cut
        // to int rounds to the nearest whole hit. With 30 counted and a percentage of 52, 15.6 +
        // 0.5 is cut to 16, so 16 target hits earn the star. The two stars are tested separately,
        // so one round can earn both.
        if (g_iHitTargetTimes >= int(double(_i_kill_b) * 0.01 * g_iHitSumTimes + 0.5))
            ++stars;
        if (g_iHitTargetTimes >= int(double(g_iHitSumTimes) * _i_kill_a * 0.01 + 0.5))
            ++stars;
    }
    return stars;
}

// The focus player's score when it is on the score board.
bool FocusBoardScore(const PlayGround& ground, uint64_t focus, int& score)
{
    // The cast gives null both for an unknown unit and for a unit that is no Player; either way
    // score keeps the caller's value.
    const auto* player = dynamic_cast<const Player*>(ObjectServer::FindUnit(focus));
    if (!player)
        return false;
    // The board is keyed by user id, not by unit GUID, which is why the Player had to be found
    // first.
    for (const ScoreBoardMember& member : ground.m_scoreBoard)
        if (member.userId == player->m_userId) {
            score = member.score;
            return true;
        }
    return false;
}

// The flag tutorial's steps that a flag packet moves on.
void FlagTutorialStep(bool taken, bool ours, bool returned)
{
    int step = 0;
    if (!ui::Match().TutorialStep(kFlagTutorial, step))
        return;
    // With the other team's flag, taking it moves step 10 to 12 and step 11 to 14, and losing it
    // without a return moves 14 back to 11, so taking it again leads to 14 once more. The tutorial
    // ends only from step 14, when the own team's flag is returned.
    if (taken && !ours && (step == 10 || step == 11))
        ui::Match().TutorialStepSet(step == 10 ? 12 : 14);
    else if (!taken && !ours && !returned && step == 14)
        ui::Match().TutorialStepSet(11);
    else if (!taken && ours && returned && step == 14)
        ui::Match().TutorialStepDone();
}

// The storm of special event 5: off every player's fish, then, when it starts, on those not in
// fake death; the focus hero's storm sound starts once.
void SetStormOnPlayers(bool starts)
{
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const uint64_t focus = objects ? objects->GetFocusHeroGuid() : 0;
    for (GameUnit* unit : ground->m_playerList) {
        // Stopping comes first for starts as well, so a repeated start packet ends the running
        // storm before a new one begins.
        unit->StopStorm();
        if (starts && !unit->IsInFakeDeath())
            unit->StartStorm(unit->GetGUID() == focus);
    }
}

} // namespace

// New upgrade points are worth a signal once some were held, unless the focus player's score
// has passed what the level before the automatic items holds.
bool CGameSession::TowerUpgradeSignalled(int previous, int points, const PlayGround& ground, uint64_t focus)
{
    // The first points of a match have no earlier value to differ from and give no signal. After
    // that the test is for a difference, so a fall in points passes it as well as a rise.
    if (previous < 1 || previous == points)
        return false;
    int score = 0;
    // A focus player who is not on the score board cannot be compared, and the change is then
    // signalled.
    if (!FocusBoardScore(ground, focus, score))
        return true;
    // The lookup uses find so that asking does not add a level to the map. With
    // _i_auto_add_item_level at 10 it reads level 8: if 500 points are stored there, a score of
    // 500 still signals and 501 does not. A level with nothing stored gives no signal.
    const auto entry = g_mapWeaponUpgradePoints.find(_i_auto_add_item_level - 2);
    return entry != g_mapWeaponUpgradePoints.end() && entry->second >= score;
}

// ---- 2416 ----

void CGameSession::HandleModeInfo(INetPacket& p)
{
    // The kind decides the layout of all that follows, so each branch reads its own fields. A kind
    // without a branch is ignored.
    int32_t kind = 0;
    p >> kind;
    if (IsTowerModeId(kind)) {
        ModeInfoTower(p);
    } else if (kind == 4) {
        uint8_t skipped8 = 0;
        uint64_t guid = 0;
        uint32_t skipped32 = 0;
        // The skipped fields still have to be read, because the GUID lies between them.
        p >> skipped8 >> guid >> skipped32 >> skipped8;
        if (ObjectServer::FindUnit(guid))
            ModeInfoLine(ModeInfoText(301, {ModeInfoUnitName(guid)}), kCyan);
    } else if (kind == 7) {
        ModeInfoFlag(p);
    } else if (ModeInfoModeIn(kind, {11, 16, 26, 29, 12, 13, 14, 15})) {
        uint8_t show = 0;
        int32_t v1 = 0, v2 = 0, v3 = 0;
        // The three values are on the wire only when the tip is shown; a hidden tip passes zeros.
        p >> show;
        if (show)
            p >> v1 >> v2 >> v3;
        // The arguments are not in wire order: values sent as 1, 2, 3 are passed as 3, 1, 2.
        if (PlayGround* ground = MatchPlayGround())
            ground->m_enemyTips[0].setEnemyTipInfo(show != 0, v3, v1, v2);
    } else if (kind == 36) {
        int32_t count = 0;
        p >> count;
        std::vector<std::pair<uint64_t, int32_t>> rates;
        // An entry takes 12 bytes, a GUID of 8 and a rate of 4. Checking the bytes left keeps a
        // count larger than the packet from growing the list: a count of 100 with 30 bytes left
        // gives two entries. A negative count gives an empty list, which is still handed on.
        for (int32_t i = 0; i < count && p.Remaining() >= 12; ++i) {
            std::pair<uint64_t, int32_t> rate;
            p >> rate.first >> rate.second;
            rates.push_back(rate);
        }
        ui::Match().DodgeBallRatesChanged(std::move(rates));
    } else if (kind == 37) {
        int32_t time = 0;
        p >> time;
        ui::Match().ThunderStrikeTimeChanged(time);
    }
}

void CGameSession::ModeInfoFlag(INetPacket& p)
{
    uint8_t taken = 0, returned = 0;
    uint64_t guid = 0;
    int32_t team = 0;
    p >> taken >> guid >> team >> returned;
    // Whose flag it is can only be told against the focus hero's team, so without a hero the
    // packet has no effect.
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!objects || !objects->GetHero())
        return;
    const bool known = ObjectServer::FindUnit(guid) != nullptr;
    const std::string name = ModeInfoUnitName(guid);
    const bool ours = team == objects->GetFocusHeroTeamId();
    int text = 0;
    uint32_t colour = kCyan;
    int sound = 0;
    // The returned flag counts only when the flag is not taken. A taken flag gives 297 or 295 and
    // no sound; otherwise the other team's flag gives 300 or 296 and the own one 299 or 298, and
    // only the two returned cases set a sound.
    if (taken) {
        text = ours ? 297 : 295;
        colour = ours ? kBlue : kYellow;
    } else if (!ours) {
        text = returned ? 300 : 296;
        sound = returned ? 85 : 0;
        colour = kBlue;
    } else {
        text = returned ? 299 : 298;
        sound = returned ? 84 : 0;
        colour = kYellow;
    }
    if (sound)
        ui::Match().PlayUiSound(sound);
    // The sound and the tutorial step come before the name check, so an unknown unit GUID holds
    // back the text but not the tutorial.
    FlagTutorialStep(taken != 0, ours, returned != 0);
    // Without the unit the lines that carry a name would be left unset: nothing is shown.
    if (!known && (taken || returned))
        return;
    ModeInfoLine(ModeInfoText(text, {name}), colour);
}

void CGameSession::ModeInfoTower(INetPacket& p)
{
    int32_t value1 = 0, value2 = 0, level = 0, points = 0;
    uint64_t guid = 0;
    p >> value1 >> value2 >> guid >> level >> points;
    // All four values are checked before any is stored, so a refused packet leaves the points map
    // and the last points as they were.
    if (!ModeInfoInRange("tower round", value1, kMaxModeRound) ||
        !ModeInfoInRange("tower round", value2, kMaxModeRound) ||
        !ModeInfoInRange("weapon level", level, kMaxTowerLevel) ||
        !ModeInfoInRange("upgrade points", points, kMaxUpgradePoints))
        return;
    // Only the focus hero's own packet counts; the map and the last points hold one player's
    // progress.
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!objects || guid != objects->GetFocusHeroGuid())
        return;
    g_mapWeaponUpgradePoints[level] = points;
    // The old value has to be saved before it is overwritten, because TowerUpgradeSignalled
    // compares the two. A move from 200 to 350 may signal, a repeat of 350 does not.
    const int previous = lastWeaponUpgradePoints;
    lastWeaponUpgradePoints = points;
    if (PlayGround* ground = MatchPlayGround()) {
        ground->ModifyTDModeInfo(value1, value2, level);
        Unit* unit = ObjectServer::FindUnit(guid);
        if (unit && TowerUpgradeSignalled(previous, points, *ground, guid)) {
            Model* model = unit->GetModel();
            // A missing model or root node does not cancel the effect; it is then played with a
            // null node.
            eng::scene::ISceneNode* root = model ? model->GetRootNode() : nullptr;
            unit->PlayEffect("Effects/didiver/player/resurrection_01.beff",
                             root ? root->getSceneNodeFromName("dummy_center-node") : nullptr);
            unit->Play3DSfx("sound/sfxgameeggget.wav");
        }
    }
    ui::Match().TowerRoundChanged(value1, value2, level);
}

// ---- ghosts ----

void CGameSession::HandleTipGhostSustainTime(INetPacket& p)
{
    uint32_t skipped = 0;
    uint64_t guid = 0;
    int32_t turns = 1, time = 0, maxTurns = 4;
    p >> skipped >> guid >> skipped >> turns >> time >> maxTurns;
    // This lets through times up to 59999 and drops 60000 and above. The subtraction is done in 64
    // bits because a very negative time would overflow an int.
    if (int64_t(time) - 30000 > 29999)
        return;
    // Turns 1 and 2 are tested first, so they give 303 even when maxTurns is 2. The text is also
    // given the turn times 30, so turn 3 passes 90; widening before the multiplication keeps a
    // large turn from overflowing.
    const int text = turns == 1 || turns == 2 ? 303 : (turns == maxTurns ? 305 : 304);
    ModeInfoLine(ModeInfoText(text, {ModeInfoUnitName(guid), static_cast<long long>(turns) * 30}), kCyan);
}

// The ghost's two GUID words, and its life's start on the real-time clock.
void CGameSession::HandleTipGhostTurnStart(INetPacket& p)
{
    int32_t mode = 0, guidLow = 0, guidHigh = 0, elapsed = 0;
    uint32_t skipped = 0;
    uint8_t show = 0;
    p >> mode >> guidLow >> guidHigh >> skipped >> elapsed >> show;
    if (!Game::IsHaveInstance() || mode != ModeInfoModeId())
        return;
    // Each word goes through uint32_t first, or a negative low word would fill the upper half with
    // ones. Low -1 and high 1 give 0x00000001FFFFFFFF.
    const uint64_t guid = uint64_t(uint32_t(guidLow)) | uint64_t(uint32_t(guidHigh)) << 32;
    const uint32_t now = MatchClockNow();
    // The packet tells how long the life has lasted, so the start is now minus that: at 100000
    // with 4000 elapsed it is 96000.
    Game::getInstance()->SetGhostLiveInfo(guid, now - uint32_t(elapsed), show != 0);
}

// ---- rounds ----

void CGameSession::HandleTipRoundInfo(INetPacket& p)
{
    int32_t mode = 0, round = 0, duration = 0, value = 0;
    uint8_t starts = 0;
    p >> mode >> starts >> round >> duration >> value;
    const bool counted = IsTowerModeId(mode) || ModeInfoModeIn(mode, {27, 28, 30, 36});
    // Only modes that go on counting from the round are bounded. The value has an upper limit but
    // no lower one, so a negative value passes.
    if (counted && (!ModeInfoInRange("round", round, kMaxModeRound) || value > kMaxModeRound)) {
        if (value > kMaxModeRound)
            LOG_E("mode information: round cycle %d is past %d, the packet is dropped", value, kMaxModeRound);
        return;
    }
    if (IsTowerModeId(mode)) {
        ModeInfoTowerRound(p, starts != 0, round, value);
        return;
    }
    if (ModeInfoModeIn(mode, {27, 28, 30, 36})) {
        // A start of round 0 shows only its own line and leaves the play ground and the round
        // display alone.
        if (starts && round == 0) {
            ModeInfoLine(MenuText(1162), kCyan);
            return;
        }
        // Rounds count from 0 on the wire and from 1 on screen, so round 4 is shown as 5. The
        // limit checked above leaves room for the added 1.
        if (PlayGround* ground = MatchPlayGround())
            ground->ModifyTDModeInfo(round + 1, round + 1, 0);
        ui::Match().DodgeBallRoundChanged(round + 1);
        return;
    }
    // The pattern is joined from up to three texts before it is filled once with the round and the
    // whole seconds: 90000 ms gives 90, and 999 ms gives 0.
    std::string pattern = MenuText(461);
    if (!starts)
        pattern.append(" ").append(MenuText(462));
    if (duration >= 1)
        pattern.append(" ").append(MenuText(444));
    ModeInfoLine(FillText(pattern.c_str(), {round, duration / 1000}, 256), kCyan);
}

void CGameSession::ModeInfoTowerRound(INetPacket& p, bool starts, int round, int value)
{
    // Without the tower pause screen the packet is passed over whole, counters included.
    if (!ui::Match().TowerPauseScreenExists())
        return;
    if (starts) {
        // The counters must be cleared at the start, since TowerRoundStars reads them when the
        // round ends.
        g_bTowerAttacked = false;
        g_iHitSumTimes = 0;
        g_iHitTargetTimes = 0;
        g_iHitPerfectTimes = 0;
        if (IsStoryMode()) {
            mapProtoId.clear();
            // In story mode the wave is listed in the packet as pairs of 8 bytes. A prototype sent
            // twice keeps its last count, and a remainder shorter than a pair is left unread.
            while (p.Remaining() >= 8) {
                int32_t proto = 0, count = 0;
                p >> proto >> count;
                mapProtoId[proto] = count;
            }
        } else {
            GetTowerAIDisplayInfo(round, value);
        }
        ui::Match().TowerWaveStarting(round == 1, mapProtoId);
        return;
    }
    ui::Match().TowerWaveEnded(round, TowerRoundStars());
}

// ---- events ----

void CGameSession::HandleTriggerSpecialEvent(INetPacket& p)
{
    int32_t event = 0;
    uint8_t starts = 1;
    p >> event >> starts;
    // Text ids of one event: the name is put into text 1065 for the start, the end text is shown
    // as it stands.
    struct EventTexts {
        int event, name, end;
    };
    static const EventTexts kEvents[] = {{1, 1067, 1071}, {2, 1066, 1070}, {3, 1068, 1072}, {4, 1069, 1073}};
    std::string banner, end;
    for (const EventTexts& e : kEvents)
        if (e.event == event) {
            banner = ModeInfoText(1065, {MenuText(e.name)});
            end = MenuText(e.end);
        }
    // The storm names its texts only as it starts: its end shows an empty line.
    if (event == 5 && starts) {
        banner = ModeInfoText(1065, {MenuText(1813)});
        end = MenuText(1814);
    } else if (event == 6) {
        banner = MenuText(1895);
    }
    if (event == 5)
        SetStormOnPlayers(starts != 0);
    if (FontMgr* fonts = FontMgr::s_instance.get()) {
        // The place follows the screen size: on 1000 by 600 it is 500, 180.
        const eng::core::vector3d<float> at(float(SCREEN_WIDTH) * 0.5f, float(SCREEN_HEIGHT) * 0.3f, 0);
        fonts->autoDraw2dText((starts ? banner : end).c_str(), at, eng::video::SColor(0xFFFFFFFF), 30, 0.8f, 1,
                              FontMgr::FONT_TTF, FONT_STYLE_OUTLINE, eng::video::SColor(0xFF0000FF), true, 0);
    }
    // The sound marks an end, whatever the event number.
    if (!starts)
        CSoundUtility::PlaySoundItem(CSoundUtility::GetSoundItemByName("sound/sfxgamefeverbonus.wav", nullptr),
                                     nullptr, 0, true, 1.0f);
}

void CGameSession::HandleSpawnNewAI(INetPacket& p)
{
    int32_t mode = 0;
    uint8_t flag = 0;
    p >> mode >> flag;
    if (mode != ModeInfoModeId())
        return;
    // Mode 17 is not in the list, so it shows its line whether or not the flag is set.
    if (flag && ModeInfoModeIn(mode, {11, 16, 26, 29, 31, 32, 33}))
        ModeInfoLine(MenuText(430), kCyan);
    else if (mode == 17)
        ModeInfoLine(MenuText(771), kCyan);
}

void CGameSession::HandleKeyUnitInfo(INetPacket& p)
{
    int32_t count = 0;
    p >> count;
    std::vector<uint32_t> ids;
    // The loop ends at the count or when fewer than 4 bytes are left, so the list may be shorter
    // than announced; the screens get it even when empty.
    for (int32_t i = 0; i < count && p.Remaining() >= 4; ++i) {
        uint32_t id = 0;
        p >> id;
        ids.push_back(id);
    }
    ui::Match().KeyUnitsChanged(std::move(ids));
}
