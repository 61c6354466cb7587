// What a player reads from the packets that describe a person (character entry, create packet,
// achievements, held game items), and its fake-death cinematic with the focus hand-off.
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/animation/AnimTraceMgr.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/strings/StringManager.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"
#include "eng/scene/ISceneNode.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <iterator>

namespace {

// Longest fake-death message in bytes; longer text is cut.
constexpr size_t kFakeDeathTextMax = 127;

// Reads a value only when all its bytes remain, else leaves the target as it was.
template <class T>
void ReadEntryField(IStreamBuffer& in, T& out)
{
    if (in.Remaining() >= sizeof(T))
        in.Read(&out, sizeof(T));
}

// A value that is not fully there leaves the player's old one in place, so a short packet never
// writes zeros.
void ReadEntryValue(IStreamBuffer& in, Player& player, unsigned index)
{
    uint32_t value = 0;
    if (in.Remaining() >= 4 && in.Read(&value, 4))
        player.SetU32Value(index, value);
}

PlayGround* FakeDeathGround(const Player& player)
{
    return player.m_pPlayGround;
}

bool ModeIn(int mode, std::initializer_list<int> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// Mode 0 stands for no game.
int CurrentModeId()
{
    Game* game = Game::getInstance();
    return game ? game->GetGameModeID() : 0;
}

// Both pointers refer to string literals, so ShowDeathModel can keep them in the player without
// copying.
struct DeathLook {
    const char* model;
    const char* animation;
};

// Every mode gets a look: two special groups are tested first and the plain bone is left for the
// rest.
DeathLook DeathLookOfMode(int mode)
{
    if (mode == 21 || mode == 22)
        return {"model/item/fish_boom/fish_boom.bdae", "disappear"};
    if (ModeIn(mode, {27, 28, 30, 36}))
        return {"model/item/bone_ball/bone_ball.bdae", "idle"};
    return {"model/item/bone/bone.bdae", "idle"};
}

// A held item of the flagged kind in the first slot lets the HUD show its item button.
void NoteHeldGameItem(int item)
{
    constexpr uint32_t kHeldItemShowsButton = 0x4000;
    // An empty slot is -1 and drops out at the range test. Once the flag is set the table is not
    // looked at again, and nothing here clears it.
    if (item < 0 || item > 93 || _b_has_game_item || !ObjectServer::s_instance ||
        !ObjectServer::s_instance->GetPlayGround())
        return;
    const NPCPrototype* row = GameUnit::ItemRow(item);
    if (row && (row->flags & kHeldItemShowsButton))
        _b_has_game_item = true;
}

} // namespace

// Reads one entry of the character list. The entry begins with the stream position where it ends,
// and the fields follow in a fixed order, so the order of the reads below is the packet format and
// must not change.
void Player::LoadFromCharacterListPacket(IStreamBuffer& p)
{
    uint32_t end = 0;
    ReadEntryField(p, end);
    // Limiting the end to the buffer keeps the final SkipTo inside it.
    if (end > p.Size()) {
        LOG_W("Player: character entry end %u lies past the %u bytes it came in", end, p.Size());
        end = p.Size();
    }
    uint16_t nameLength = 0;
    // Peek leaves the two length bytes in the stream because reading the string needs them again.
    // A length of 5 requires 7 bytes; if they are not there, the old name stays.
    if (p.Peek(&nameLength, 2) && p.Remaining() >= 2u + nameLength)
        p >> m_name;
    for (unsigned index : {4u, 3u, 5u, 36u, 6u})
        ReadEntryValue(p, *this, index);
    // Kept beside value 6 so that UpdateDisplay does not take the first value for a change.
    m_displayId = GetUInt32Value(6);
    m_race = GetUInt32Value(4);
    for (unsigned index = 37; index <= 40; ++index)
        ReadEntryValue(p, *this, index);
    ReadEntryField(p, m_physicsFlags);
    // The position is taken whole or not at all: three floats need 12 bytes.
    if (p.Remaining() >= 12) {
        float xyz[3];
        p.Read(xyz, sizeof xyz);
        SetPosition({xyz[0], xyz[1], xyz[2]});
    }
    for (unsigned index : {70u, 71u})
        ReadEntryValue(p, *this, index);
    // Runs straight through 27 values, including 49 to 52, which belong to no equip slot in
    // GetU32SlotByEquipSlot.
    for (unsigned index = 41; index <= 67; ++index)
        ReadEntryValue(p, *this, index);
    for (unsigned index = 24; index <= 27; ++index)
        ReadEntryValue(p, *this, index);
    ReadEntryValue(p, *this, 72);
    // An entry may end before these four values; they are read only if its end has not been
    // reached.
    if (p.PosRead() < end)
        for (unsigned index = 85; index <= 88; ++index)
            ReadEntryValue(p, *this, index);
    // Jumps over fields not read here, so the next entry starts at the right byte.
    if (p.PosRead() < end)
        p.SkipTo(end);
}

// Takes the parts in packet order: the base unit, the ping, the worn items, one skipped byte, then
// the auras. Leaving out the skip would shift the aura count by a byte.
void Player::LoadFromCreatePacket(INetPacket& packet)
{
    GameUnit::LoadFromCreatePacket(packet);
    ReadEntryField(packet, m_ping);
    LoadEquipAppearanceFromPacket(packet);
    if (packet.Remaining() >= 1)
        packet.Skip(1);
    // The user id and name come from the room, not from the packet. A fish that is not a room
    // member keeps what it had.
    if (CGameSession* session = CGameSession::s_instance.get())
        if (GameRoomUser* member = session->m_gameRoom.GetGameRoomUser(GetGUID())) {
            m_userId = member->m_userId;
            if (const char* name = session->GetUserNameByUid(m_userId))
                m_name = name;
        }
    // The hero's aura list is not read here. For others at least 5 bytes must remain, more than
    // the 4-byte count alone.
    if (GetUInt32Value(0) != KIND_HERO && packet.Remaining() >= 5)
        LoadAuraFromCreatePacket(packet);
}

// Replaces the achievement list with the entries whose id is in the table. A count of 10 with 100
// bytes left reads two entries of 45 bytes and stops at the remaining 10.
void Player::LoadAchievement(INetPacket& packet)
{
    m_achievements.clear();
    int32_t count = 0;
    ReadEntryField(packet, count);
    CTableCache<Achievement>* table = DatabaseMgr::GetTable<Achievement>();
    // Each entry is 4 + 1 + 40 bytes: the list ends with the packet whatever its count says.
    for (int32_t k = 0; k < count && packet.Remaining() >= 45; ++k) {
        int32_t id = 0;
        packet.Read(&id, 4);
        Achievement row;
        const bool known = table && table->GetEntry(id, &row) && row.id != 0;
        AchievementRecord record;
        uint8_t state = 0;
        // The state and the values are read even for an unknown id, or the next entry would start
        // in the middle of this one.
        packet.Read(&state, 1);
        packet.Read(record.values, sizeof record.values);
        if (!known) {
            LOG_W("Player: achievement %d is not in the table, dropped", id);
            continue;
        }
        record.id = row.id;
        record.LoadFromAchievement(&row);
        // Set after LoadFromAchievement, so the state from the packet is the one that stands.
        record.status[0] = state;
        m_achievements.push_back(record);
    }
}

// Refills the item slots from a packet. Slots that get no value hold -1, including those cut off
// by a short packet.
void Player::SetItemsInfo(INetPacket& packet)
{
    std::fill(std::begin(m_items), std::end(m_items), -1);
    int32_t count = 0;
    ReadEntryField(packet, count);
    // The slot number is limited while the loop still runs to the sent count: with 20 sent, 16 are
    // kept and the other four are read to leave the packet at its proper place.
    m_itemSlotNum = std::clamp(count, 0, kItemSlots);
    if (count > kItemSlots)
        LOG_W("Player: %d item slots, %d kept", count, kItemSlots);
    // Values past the sixteenth slot are read and dropped.
    for (int32_t k = 0; k < count && packet.Remaining() >= 4; ++k) {
        int32_t value = -1;
        packet.Read(&value, 4);
        if (k < kItemSlots)
            m_items[k] = value;
    }
    NoteHeldGameItem(m_items[0]);
}

// When values is not null it must point to at least four ints, whatever count says, because
// exactly four are copied. Null leaves all slots at -1.
void Player::SetItemsInfo(const int* values, int count)
{
    std::fill(std::begin(m_items), std::end(m_items), -1);
    m_itemSlotNum = count;
    if (values)
        std::copy(values, values + 4, m_items);
    NoteHeldGameItem(m_items[0]);
}

// Puts the fish into the fake-death state, shows the death model or ends the scene at once, then
// plays the sound and the killer's part. UpdateFakeDeathCinematic carries on from the timer
// started here.
void Player::EnterFakeDeathCinematic(uint64_t killer, bool killerPart)
{
    // Stopped before the check below, so a repeated call still ends the storm sound but does
    // nothing else.
    if (m_stormSound > 0)
        CSoundUtility::StopSoundByKey(unsigned(m_stormSound), 0);
    m_stormSound = 0;
    if (IsInFakeDeath())
        return;
    // Hidden, not destroyed, so ShowPlayerAuraEffect can bring the same effects back.
    ShowPlayerAuraEffect(false);
    const int mode = CurrentModeId();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const bool isFocus = objects && objects->GetFocusHeroGuid() == GetGUID();
    if (isFocus && ModeIn(mode, {21, 22, 27, 28, 30, 36}))
        if (FontMgr* fonts = FontMgr::s_instance.get())
            fonts->StartSysInfoText(std::string(CStringManager::GetString(449)).substr(0, kFakeDeathTextMax).c_str(),
                                    eng::video::SColor(0xFF00FFFF), 600);
    if (m_speedTraceHandle >= 1 && AnimTraceMgr::s_instance)
        AnimTraceMgr::s_instance->StopAnimTrace(m_speedTraceHandle);
    m_speedTrace = false;
    if (m_pModel)
        m_pModel->StopFade();
    SetImmortal(false, 0);
    m_bDisappear = true;
    m_bDead = true;
    m_bFakeDeathCinematic = true;
    const bool smooth = NeedSmooth(GetPosition(), GetPosition());
    // The death scene is skipped when teammates cannot be rescued, the fish needs no smoothing at
    // its place and it is not the local hero. The dead flags set above are not undone here.
    if (!_can_rescue_teammate && !smooth && !IsLocalHero()) {
        QuitFakeDeathCinematic();
    } else {
        m_killerGuid = killer;
        m_cinematicTimer = 0;
        m_rebornAsked = false;
        ShowDeathModel(mode);
    }
    // A killer of 0, or a unit that is not a GameUnit, gives null. The sound is still played then,
    // but the killer's part is left out.
    auto* killerUnit = dynamic_cast<GameUnit*>(killer ? ObjectServer::FindUnit(killer) : nullptr);
    PlayKillSound(killerUnit);
    if (killerUnit && killerPart)
        FakeDeathKillerPart(killerUnit);
    UpdateAnim(0);
    if (FollowedByScreens(isFocus)) {
        ui::Hud().ShowTopLevelTimer(false);
        ui::Hud().InkChanged(false);
    }
}

// Tells whether the HUD belongs to this fish: the followed one while m_mapFlagB is set, otherwise
// the local hero.
bool Player::FollowedByScreens(bool isFocus) const
{
    Game* game = Game::getInstance();
    const bool watching = game && game->m_mapFlagB;
    return watching ? isFocus : IsLocalHero();
}

void Player::ShowDeathModel(int mode)
{
    const DeathLook look = DeathLookOfMode(mode);
    m_deathModel = look.model;
    m_deathAnimation = look.animation;
    const bool burst = mode == 21 || mode == 22;
    if (burst)
        CreateEatEffect("Effects/didiver/player/new_die.beff", GetPosition());
    // A death model that cannot be loaded leaves the fish its own look.
    if (ChangeModelBegin(look.model)) {
        SetPrimAnm(look.animation);
        m_pModel->SwitchTechnique(TECH_ALPHA);
    }
    // The burst modes stop here, without the transformation effect or the sounds, and start their
    // timer at 0.
    if (burst) {
        m_cinematicTimer = 0;
        m_bChanged = true;
        return;
    }
    CreateTransformationEffect();
    if (ModeIn(mode, {27, 28, 30, 36}))
        if (VurSoundManager* sounds = VurSoundManager::s_instance.get())
            sounds->Play2D("sound/sfxgamedeathball.wav", 0, false, 2, 0, false);
    // The fever music of the level modes goes back to its own pitch.
    if (Game::getInstance() && ModeIn(mode, {11, 16, 26, 29, 27, 28, 30, 36}))
        if (ZoneMgr* zones = ZoneMgr::s_instance.get())
            if (std::fabs(zones->m_bgSound.GetBGPlayPitch(1.0f) - 1.0f) > 0.01f)
                zones->m_bgSound.SetBGPlayPitch(1.0f);
}

// A kill by the local hero plays the killer's sound for state 6, or the victim's own sound for
// state 0 when the killer has none. Any other death plays the victim's sound.
void Player::PlayKillSound(GameUnit* killer)
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const uint64_t heroGuid = objects ? objects->GetHeroGuid() : 0;
    const eng::core::vector3d<float> at = GetPosition();
    if (killer && heroGuid && killer->GetGUID() == heroGuid) {
        unsigned id = killer->GetSoundIDByState(6);
        if (id < 1)
            id = GetSoundIDByState(0);
        CSoundUtility::PlaySoundItem(id, &at, 0, false, 1.0f);
        // Reached when the local hero is both killer and victim.
        if (IsLocalHero())
            if (VurSoundManager* sounds = VurSoundManager::s_instance.get())
                sounds->Play2D("sound/sfxgamebeeat.wav", 0, false, 2, 0, false);
        return;
    }
    CSoundUtility::PlaySoundItem(GetSoundIDByState(0), &at, 0, false, 1.0f);
}

// Runs on one timer with two marks: at _stick_time the body turns into a tomb or fades and the
// focus moves on, and later the rebirth is asked for. Without a model nothing advances.
void Player::UpdateFakeDeathCinematic(int dt)
{
    if (!GetModel())
        return;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    // Looked up before QuitFakeDeathCinematic can run, since that clears m_killerGuid.
    auto* killer = dynamic_cast<GameUnit*>(objects ? objects->GetUnit(m_killerGuid) : nullptr);
    const int prev = m_cinematicTimer;
    m_cinematicTimer += dt;
    // The end-of-game count stands in when no fake-death time is set. If both are 0, the test for
    // at least 1 below stops the request.
    const int ref = _fake_death_time != 0 ? _fake_death_time : _end_game_count_time;
    PlayGround* ground = FakeDeathGround(*this);
    // Overtime has its own permission. No play ground, or a finished game, allows no rebirth.
    const bool rebirthAllowed =
        ground && !ground->m_gameOver && (ground->m_inOverTime ? _b_ot_can_reborn : _b_can_reborn);
    // Asked once per death: the fake-death flag stays until the server's rebirth arrives.
    if (rebirthAllowed && !ground->m_paused && m_cinematicTimer > _stick_time + ref + 1000 && ref >= 1 &&
        IsInFakeDeath() && !m_rebornAsked) {
        // Set before the request goes out. With a _stick_time of 2000 and a ref of 5000, the
        // request is made once the timer passes 8000.
        m_rebornAsked = true;
        if (_fake_death_time >= 1)
            QuitFakeDeathCinematic();
        SendCanReborn();
    }
    if (m_cinematicTimer < _stick_time)
        return;
    // The part below runs once, in the update that crosses the mark: with a mark of 3000, a step
    // from 2990 to 3020 gets through and the next one stops here.
    if (prev >= _stick_time) {
        if (ground && ground->m_paused)
            m_cinematicTimer -= dt;
        return;
    }
    const bool isFocus = objects && objects->GetFocusHeroGuid() == GetGUID();
    if (FollowedByScreens(isFocus) && rebirthAllowed)
        ui::Hud().StartRebirthCountDown(_fake_death_time);
    if (_can_rescue_teammate) {
        m_deathModel = "model/item/tombstone.bdae";
        // The tomb has to be in place before its effect, which looks for a node inside the current
        // model.
        ChangeModelBegin(m_deathModel);
        PlaceTombstoneEffect();
        SetDirectionAtOnce({0, 0, 1});
        if (m_bFocus)
            FocusOnNextTeammate(killer);
    } else {
        GetModel()->StartFadeOut(false);
        // The focus moves only if this fish holds it; a viewer following another fish is left
        // alone.
        if (m_bFocus)
            FocusOnNextPlayer(killer);
    }
}

// Drops an earlier effect first, or its handle would be overwritten and the effect could no longer
// be destroyed.
void Player::PlaceTombstoneEffect()
{
    DropTombstoneEffect();
    EffectManager* effects = EffectManager::s_instance.get();
    m_tombstoneEffect = effects ? effects->CreateEffectInstance("Effects/didiver/item/cemetery.beff") : -1;
    if (m_tombstoneEffect < 0)
        return;
    effects->SetScale(m_tombstoneEffect, m_appliedScale);
    effects->SetVisible(m_tombstoneEffect, true);
    // A tomb without its effect node keeps the effect where the fish lies.
    eng::core::vector3d<float> at = GetPosition();
    if (eng::scene::ISceneNode* node = m_pModel ? m_pModel->FindNamedNode("dummy_effect") : nullptr)
        at = node->getAbsolutePosition();
    effects->SetPosition(m_tombstoneEffect, at);
}

// May be called at any time: a negative handle means there is no effect, and the handle is reset
// even without a manager.
void Player::DropTombstoneEffect()
{
    if (m_tombstoneEffect >= 0)
        if (EffectManager* effects = EffectManager::s_instance.get())
            effects->DestoryEffectInstance(m_tombstoneEffect);
    m_tombstoneEffect = -1;
}

// Ends the scene and clears what it stored, then gives up the death model and leaves the fish
// invisible.
void Player::QuitFakeDeathCinematic()
{
    m_killerGuid = 0;
    m_deathModel = nullptr;
    m_deathAnimation = nullptr;
    // The tomb's effect goes with the tomb: a revived fish leaves no grave behind.
    DropTombstoneEffect();
    ChangeModelEnd();
    SetVisible(false);
}

void Player::FindFocusUnit(GameUnit* fallback, bool teammate)
{
    if (teammate)
        FocusOnNextTeammate(fallback);
    else
        FocusOnNextPlayer(fallback);
}

// Gives the focus to the first living teammate in list order, not the nearest. Without one the
// fallback takes it, provided this fish holds the focus.
void Player::FocusOnNextTeammate(GameUnit* fallback)
{
    if (PlayGround* ground = FakeDeathGround(*this)) {
        const std::vector<GameUnit*> units = ground->m_unitList;
        for (GameUnit* unit : units)
            if (unit && unit != this && unit->GetTeamId() == GetTeamId() && !unit->m_bDead) {
                unit->SetFocus();
                return;
            }
    }
    // These modes never pass the focus to the fallback, so it stays where it is when no teammate
    // lives.
    if (ModeIn(CurrentModeId(), {27, 28, 30, 36}))
        return;
    if (m_bFocus && fallback)
        fallback->SetFocus();
}

// Like FocusOnNextTeammate but without the team test, and with the fallback open in every mode.
void Player::FocusOnNextPlayer(GameUnit* fallback)
{
    if (PlayGround* ground = FakeDeathGround(*this)) {
        const std::vector<GameUnit*> units = ground->m_unitList;
        for (GameUnit* unit : units)
            if (unit && unit != this && !unit->m_bDead) {
                unit->SetFocus();
                return;
            }
    }
    if (m_bFocus && fallback)
        fallback->SetFocus();
}
