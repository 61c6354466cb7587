/*
 * Gives creatures, pickups and robot fish their memory, looks, idle behaviour, team name and the
 * way they are eaten. The create packet sets the entry, m_itemType and m_isAI, and nearly every
 * later choice hangs on the last two: which model extras load, what SubUpdate() animates, and how
 * the body fades. Beans and coins share static counters, so their poses are coordinated across all
 * instances. When one is eaten, its item effect is passed on before the unit's own fake death
 * begins.
 */
#include "Game/game/entities/Actors/GameNPC.h"

#include "Common/mem/EngMemory.h"
#include "Game/Network/CGameSession.h"
#include "Common/screen/ScreenMetrics.h"
#include "Game/data/CreatureLook.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/engine/FontMgr.h"
#include "Game/app/DeviceInfo.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/engine/3d/SceneMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "base/thread/System.h"
#include "eng/scene/ISceneNode.h"

#include <cmath>
#include <cstdio>

// Own fish (or no viewer), a teammate, a player of another team.
const eng::video::SColor g_playerNameColor[3] = {
    eng::video::SColor(224, 250, 0, 255),
    eng::video::SColor(100, 230, 255, 255),
    eng::video::SColor(255, 104, 37, 255),
};

// Counts the blocks taken from EngAlloc and not yet freed. Blocks waiting in the pool are
// included, so this is not the number of living creatures.
std::atomic<int> GameNPC::s_npc_cur_cnt{0};
std::atomic<int> GameNPC::s_npc_max_cnt{0};
bool GameNPC::s_bNpcClicked = false;
ThreadSafePool<void*, GameNPC::kPoolBlocks, SleepLock> GameNPC::s_npc_pool;
// Shared by all beans; each one loaded takes the next value as its phase.
int GameNPC::s_beanAnimIndex = 0;
int GameNPC::s_rotCount = 0;
// Set by the first coin updated in a frame so that the others do not advance the angle again. It
// must be cleared before the next frame, or the coins stand still.
bool GameNPC::s_coinSpunThisFrame = false;
const char* const GameNPC::s_playerRing[3] = {
    "model/npc/creature/torus/torus_green.bdae",
    "model/npc/creature/torus/torus_yellow.bdae",
    "model/npc/creature/torus/torus_red.bdae",
};

namespace {

int GameNPCMode()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}
// Prototype flag bits: interactive creatures (with 0x2000 clear), facing the hero when near.
constexpr uint32_t kNpcInteractiveMask = 0x2002;
// Bit 0x2 must be set and 0x2000 clear: flags of 0x8002 pass, 0x2002 do not.
constexpr uint32_t kNpcInteractiveBits = 0x2;
constexpr uint32_t kNpcFacesHero = 0x8000;
} // namespace

// ---- the block pool ----

void* GameNPC::operator new(size_t size)
{
    void* block = nullptr;
    // Pool blocks have exactly the size of a GameNPC; a derived class of another size goes
    // straight to the allocator. A reused block leaves the counters alone because it was counted
    // when first allocated.
    if (size == sizeof(GameNPC) && s_npc_pool.Take(block))
        return block;
    block = EngAlloc(static_cast<unsigned long>(size), eng::memory::EMH_DEFAULT);
    if (!block)
        throw std::bad_alloc();
    const int now = ++s_npc_cur_cnt;
    int highest = s_npc_max_cnt.load();
    // Raises the maximum without a lock. A failed exchange reloads `highest`, so the loop ends
    // once this thread has stored its value or another has stored one at least as high.
    while (now > highest && !s_npc_max_cnt.compare_exchange_weak(highest, now)) {
    }
    return block;
}

void GameNPC::operator delete(void* p, size_t size)
{
    if (!p)
        return;
    // The size test must mirror the one in operator new, or a block of the wrong size would enter
    // the pool. A block the pool does not take is freed and leaves the count.
    if (size == sizeof(GameNPC) && s_npc_pool.GiveBack(p))
        return;
    EngFree(p);
    --s_npc_cur_cnt;
}

// Frees only the waiting blocks. Creatures still alive keep theirs and hand them back through
// operator delete.
void GameNPC::FreePool()
{
    s_npc_pool.Empty([](void* block) {
        EngFree(block);
        --s_npc_cur_cnt;
    });
}

size_t GameNPC::PooledBlocks()
{
    return static_cast<size_t>(s_npc_pool.Count());
}

// ---- construction and the create packet ----

GameNPC::GameNPC(int itemType) : NPC(KIND_NPC), m_itemType(itemType)
{
    m_level = m_newLevel = 0;
    // A fresh creature cannot be harmed for the spawn time, counted from construction and not from
    // the loading of its model.
    SetImmortal(true, _immortal_time_npc_spawn);
}

// The rings hang on the scene root and not on the creature's model, so they do not go with it:
// each must be taken out of the scene before it is deleted.
GameNPC::~GameNPC()
{
    for (Model*& ring : m_safeRingModels) {
        if (!ring)
            continue;
        ring->RemoveModelNode();
        delete ring;
        ring = nullptr;
    }
}

void GameNPC::LoadFromCreatePacket(INetPacket& packet)
{
    // The base part comes first in the packet; reading in another order would shift all the fields
    // that follow.
    GameUnit::LoadFromCreatePacket(packet);
    uint32_t entry = 0;
    uint32_t itemType = uint32_t(m_itemType);
    uint8_t ai = m_isAI ? 1 : 0;
    // Has to be measured before the read, which consumes the bytes. InitCreature() runs only if
    // the packet really held an entry, and it still sees the old m_itemType and m_isAI.
    const bool hasEntry = packet.Remaining() >= sizeof(entry);
    packet >> entry >> itemType >> ai;
    if (hasEntry)
        InitCreature(entry, 0);
    m_itemType = int32_t(itemType);
    m_isAI = ai != 0;
}

// ---- looks ----

float GameNPC::GetSize() const
{
    // A missing or negative target size counts as 1. Coins use it as it is, everything else is
    // half as large again: a value of 2 gives 2 for a coin and 3 for a fish.
    const float scale = GetFloatValue(UNIT_TARGET_SIZE);
    const float applied = scale > 0 ? scale : 1.0f;
    return IsSpinningPickup() ? applied : 1.5f * applied;
}

bool GameNPC::IsSpinningPickup() const
{
    return m_itemType == ITEM_COIN_A || m_itemType == ITEM_COIN_B || m_itemType == ITEM_COIN_C;
}

bool GameNPC::NeedTransformEffect() const
{
    return !IsSpinningPickup() && m_itemType != ITEM_BEAN;
}

void GameNPC::RenderShadow()
{
    if (m_itemType == ITEM_BEAN || m_itemType == ITEM_COIN_C)
        return;
    GameUnit::RenderShadow();
}

// Deals out starting frames in turn so that neighbouring beans do not look alike. A loop three
// bean frames long has 4 phases, handed out as 0, 1, 2, 3, 0. A zero or negative length leaves one
// phase, 0.
int GameNPC::NextBeanPhase(int loopLengthMs)
{
    const int frames = (loopLengthMs > 0 ? loopLengthMs : 0) / kBeanFrameMs + 1;
    const int phase = s_beanAnimIndex % frames;
    ++s_beanAnimIndex;
    if (s_beanAnimIndex < 0)
        s_beanAnimIndex = 0;
    return phase;
}

// All coins share one angle. The first call of a frame adds dt and the rest just read it; a
// negative dt adds nothing. A quarter of kRotTime corresponds to 90 degrees.
int GameNPC::AdvanceCoinSpin(int dt)
{
    if (!s_coinSpunThisFrame) {
        s_coinSpunThisFrame = true;
        s_rotCount = (s_rotCount + (dt > 0 ? dt : 0)) % kRotTime;
    }
    return s_rotCount * 360 / kRotTime;
}

// Picks one of three bodies: a copy of the hero, an avatar built from the appearance, or the plain
// unit model. What follows depends on that body being in place: bean phase, fake death and
// physics.
void GameNPC::LoadModelsAndAnimations()
{
    if (!m_proto)
        return;
    if (int(m_proto->id) == _base_proto_id && _b_base_looks_like_hero) {
        // False means the display row is missing; the rest of the set-up is then skipped.
        if (!LoadHeroLookAlike())
            return;
    } else if (m_appearance.id != 0) {
        NPC::LoadModelsAndAnimations();
        if (m_pModel)
            m_pModel->SwitchTechnique(TECH_0);
    } else {
        GameUnit::LoadModelsAndAnimations();
    }
    if (m_isAI)
        LoadRingModels();
    // Robot fish get the swim effect except in modes 31 to 33.
    if (m_isAI && (GameNPCMode() < 31 || GameNPCMode() > 33))
        LoadSwimEffect();
    CreateExpressionMgr();
    if (m_itemType == ITEM_BEAN && m_pModel)
        m_beanPhase = NextBeanPhase(m_pModel->GetCurLoopAnimLength());
    // A creature created dead is already being eaten.
    if (m_fakeDeathWhenPlaying) {
        EnterFakeDeathCinematic(0, false);
        m_fakeDeathWhenPlaying = false;
    }
    // Flags bits 8-9 at 1: the body is an obstacle others collide with.
    if (((m_proto->flags >> 8) & 3u) == 1)
        RegisterPhyiscs();
    if (m_pModel && m_pModel->GetRootNode())
        m_pModel->GetRootNode()->updateAbsolutePosition(true);
}

// Builds a second avatar from the hero's equipment and swaps it in for the current body. True also
// covers the case in which there is nobody to copy yet and the body stays unchanged.
bool GameNPC::LoadHeroLookAlike()
{
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    Hero* hero = ObjectMgr::FindHero();
    // Without a hero to copy the body waits; the rest of the set-up still runs.
    if (!mgr || !mgr->GetFocusHero() || !hero)
        return true;
    CTableCache<CreatureDisplayInfo>* displays = DatabaseMgr::GetTable<CreatureDisplayInfo>(true, false, false);
    const CreatureDisplayInfo* display = displays ? displays->GetEntry(int(m_displayId)) : nullptr;
    if (!display)
        return false;
    const float scale = float(display->scale) * 0.01f;
    SetF32Value(UNIT_TARGET_SIZE, scale);
    // Current and target scale are set together, so the body appears at its final size instead of
    // growing into it. A display scale of 150 gives 1.5.
    m_curScale = m_targetScale = scale;
    auto* avatar = new CAvatarModel(AVATAR_MODEL_DEFAULT);
    avatar->SwitchModelLOD(g_isDevice2Gor3G ? 1 : Model::GetModelLODLevel(GetPosition()));
    hero->ReloadPlayerModel(avatar, -1, true);
    if (m_pModel) {
        // Must come before the unload, while the old root still exists, so that the nodes attached
        // to it carry over to the new body.
        m_pModel->SwitchChildrenToNode(avatar->GetRootNode());
        Entity3D::UnloadModel();
    }
    Entity3D::SetModel(avatar);
    avatar->SwitchModelLOD(0);
    SetScale(eng::core::vector3d<float>(m_curScale, m_curScale, m_curScale));
    return true;
}

void GameNPC::LoadRingModels()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    SceneMgr* scene = game ? game->GetSceneMgr() : nullptr;
    eng::scene::ISceneNode* root = scene ? scene->GetRootSceneNode() : nullptr;
    for (int i = 0; i < 3; ++i) {
        // Keeps rings from an earlier call, so the method may run again. A ring that failed to
        // load leaves its slot null and is tried again next time.
        if (m_safeRingModels[i])
            continue;
        auto* ring = new Model();
        if (!ring->LoadModel(s_playerRing[i], false, nullptr)) {
            delete ring;
            continue;
        }
        if (root)
            ring->AddToParentNode(root);
        // Rings start hidden; loading them does not yet show one.
        if (ring->GetRootNode())
            ring->GetRootNode()->setVisible(false);
        m_safeRingModels[i] = ring;
    }
}

// The display row's scale is a percentage on top of the unit's own level scale: 80 turns 1.5 into
// 1.2. Without a row the unit's scale stands.
float GameNPC::GetLevelScale(int level) const
{
    const float scale = GameUnit::GetLevelScale(level);
    CTableCache<CreatureDisplayInfo>* displays = DatabaseMgr::GetTable<CreatureDisplayInfo>(true, false, false);
    const CreatureDisplayInfo* display = displays ? displays->GetEntry(int(m_appearance.displayId)) : nullptr;
    return display ? scale * float(display->scale) * 0.01f : scale;
}

bool GameNPC::IsInteractive() const
{
    return m_proto && (m_proto->flags & kNpcInteractiveMask) == kNpcInteractiveBits && !m_isAI;
}

void GameNPC::UpdateInteractive(int)
{
    if (!m_proto)
        return;
    // Chooses the numbered animation variant by whole division: a draw of 250 gives 2 and so
    // "active_02" or "idle_02".
    const int n = int(System::Rand(100, 300) / 100);
    // The menu scenes' creatures (no hero) react to a screen point instead: not reached here.
    Hero* hero = ObjectMgr::FindHero();
    if (!hero)
        return;
    const eng::core::vector3d<float> at = GetPosition();
    const eng::core::vector3d<float> heroAt = hero->GetPosition();
    const float dx = heroAt.X - at.X, dz = heroAt.Z - at.Z;
    // The radius column is in hundredths, and the distance is measured on the ground, without
    // height.
    const float radius = float(m_proto->c21_28[22 - 21]) * 0.01f;
    const bool finished = m_pModel && (m_pModel->GetFlags() & Model::MF_MAIN_ENDED) != 0;
    char name[16];
    if (std::sqrt(dx * dx + dz * dz) < radius) {
        // Waits for the running animation to end; without this test it would restart on each frame
        // the hero stays near.
        if (!m_primPlaying || finished) {
            std::snprintf(name, sizeof name, "active_%02d", n);
            SetPrimAnm(name);
            UpdateAnim(0);
        }
    } else if (!m_primPlaying && finished) {
        std::snprintf(name, sizeof name, "idle_%02d", n);
        SetSecAnm(name);
        UpdateAnim(0);
    }
    // Stands outside the radius test, so a creature with this bit turns to the hero at any
    // distance.
    if (m_proto->flags & kNpcFacesHero)
        SetDirection(heroAt - at, 0);
}

// Interactive creatures skip the unit's own update altogether. For the rest the pickup poses are
// set after it, so that they have the last word on animation time and rotation.
void GameNPC::SubUpdate(int dt)
{
    if (IsInteractive()) {
        // Nothing starts a click on these creatures yet, so only their proximity plays.
        UpdateInteractive(dt);
        UpdateClientElements(dt);
        return;
    }
    GameUnit::SubUpdate(dt);
    if (m_pModel && !m_gone && !m_primPlaying) {
        if (m_itemType == ITEM_BEAN) {
            // A bean does not play its loop: it is held on the frame of its phase, set again on
            // each update. The added 1 puts the time just inside that frame.
            m_pModel->SetAnimLoop(false);
            m_pModel->SetLoopAnimCtrlTime(m_beanPhase * kBeanFrameMs + 1);
        } else if (IsSpinningPickup()) {
            const int degrees = AdvanceCoinSpin(dt);
            SetRotateY(float(degrees) * float(M_PI) / 180.0f);
        }
    }
    UpdateClientElements(dt);
}

// ---- the team name of a friendly robot ----

bool GameNPC::IsHeroTeamNPC() const
{
    // True only for a present robot fish in a running game, on the same team as a focus hero that
    // is a player. Any missing part of that chain gives false.
    CGameSession* session = CGameSession::s_instance.get();
    if (!session || !session->IsCurUserInGame() || !m_isAI || m_gone || GetUInt32Value(8) == 0)
        return false;
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    Player* focus = mgr ? mgr->GetFocusHero() : nullptr;
    return focus && focus->IsKind(KIND_PLAYER) && focus->GetTeamId() == GetTeamId();
}

bool GameNPC::ShowsTeamName() const
{
    return m_nameCount >= 1 && Game::m_bShowInterface && IsHeroTeamNPC();
}

eng::video::SColor GameNPC::TeamNameColour(int team, int referenceTeam)
{
    // Equality is tested first, so two units that both have team -1 get the teammate colour.
    if (team == referenceTeam)
        return g_playerNameColor[1];
    return team == -1 ? eng::video::SColor(0, 255, 255, 255) : g_playerNameColor[2];
}

// Handle 0 means no text. It is cleared even if the font manager has already gone, so the text is
// not ended twice.
void GameNPC::EndTeamName()
{
    if (!m_nameText[0])
        return;
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->drawText3dEnd(m_nameText[0]);
    m_nameText[0] = 0;
}

// The text is begun once and then only recoloured and moved, so a later change of m_name does not
// show until the text is ended and begun again.
void GameNPC::RenderTeamNpcNameInGame()
{
    FontMgr* fonts = FontMgr::s_instance.get();
    if (!fonts || !ShowsTeamName()) {
        EndTeamName();
        return;
    }
    const int fontSize = SCREEN_WIDTH > 960 ? 18 : 20;
    if (m_name.empty() && m_proto)
        m_name = CreatureName(m_entry);
    if (m_name.empty() || IsDead())
        return;
    eng::core::vector3d<float> at = GetPosition();
    // With a model the name sits 1.2 above the top of its box: position 1 and top 3 give 4.2.
    // Without a model it is 1.2 above the position.
    at.Y += 1.2f + (m_pModel ? GetBoundingBox().MaxEdge.Y - at.Y : 0.0f);
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const int mode = game ? game->GetGameModeID() : 0;
    if (mode == 27 || mode == 28 || mode == 30)
        at.Y += 2.0f;
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    // The colour is relative to whoever is watching: the focus hero in observer view, otherwise
    // the local hero. With neither, the creature's own team is used and the teammate colour
    // results.
    int reference = GetTeamId();
    if (IsObserverView() && mgr)
        reference = mgr->GetFocusHeroTeamId();
    else if (Hero* hero = ObjectMgr::FindHero())
        reference = hero->GetTeamId();
    const eng::video::SColor colour = TeamNameColour(GetTeamId(), reference);
    if (m_nameText[0]) {
        fonts->updateText3dColor(m_nameText[0], colour, colour);
        fonts->updateText3dPositon(m_nameText[0], at);
        return;
    }
    m_nameText[0] = fonts->drawText3dBegin(m_name.c_str(), at, colour, colour, 0, FontMgr::FONT_BUILTIN, fontSize);
}

// ---- being eaten ----

void GameNPC::BeKilled(GameUnit* killer)
{
    // Comes before the reward, so a creature already gone does not level up a second killer.
    if (m_gone)
        return;
    if (killer)
        killer->LevelUp();
    Disappear();
}

void GameNPC::EnterFakeDeathCinematic(uint64_t killer, bool flag)
{
    // Entering twice would restart the fade and hand out the item effect again.
    if (m_bFakeDeathCinematic)
        return;
    m_fadeElapsed = 0;
    PassEatenItemEffect(killer);
    if (m_pModel)
        m_pModel->StopEffectAttached();
    // The unit's own fake death marks it dead and gone, so nothing hits or eats it twice.
    GameUnit::EnterFakeDeathCinematic(killer, flag);
}

void GameNPC::UpdateFakeDeathCinematic(int dt)
{
    // The base update may end the show, which is why m_bFakeDeathCinematic is tested only
    // afterwards.
    GameUnit::UpdateFakeDeathCinematic(dt);
    // Robots keep the unit's show; a pickup whose show ended is not faded again.
    if (m_isAI || !m_pModel || !m_bFakeDeathCinematic)
        return;
    if (IsSpinningPickup() || m_itemType == ITEM_BEAN) {
        m_fadeElapsed += dt;
        // Pickups stay visible for the first 300 ms: with 100 ms frames the fourth update starts
        // the fade. Other creatures fade from the first update.
        if (m_fadeElapsed <= 300)
            return;
    }
    m_pModel->StartFadeOut(false);
}

// ---- game items ----

void GameNPC::PassEatenItemEffect(uint64_t killer)
{
    const NPCPrototype* row = m_itemType >= 0 ? ItemRow(m_itemType) : nullptr;
    // A thrown item (column 40 set) is not passed on.
    if (!row || row->c37_40[3] != 0)
        return;
    // The eater gets the effect only if the row names a file in its first effect column and the
    // killer can be found; otherwise it plays on the creature itself.
    GameUnit* receiver = this;
    if (!row->c68_79[0].empty()) {
        ObjectMgr* mgr = ObjectMgr::s_instance.get();
        if (auto* eater = mgr ? dynamic_cast<GameUnit*>(mgr->GetUnit(killer)) : nullptr)
            receiver = eater;
    }
    // Clears what the receiver still wears of this item, so that eating two in a row does not
    // stack their effects.
    receiver->DestroyItemUsingEffects(m_itemType);
    receiver->CreateGameItemEffect(m_itemType, 0, true);
}

void GameNPC::HandleTriggerGameItemEffect(int item, bool applied)
{
    GameUnit::HandleTriggerGameItemEffect(item, applied);
    // The costume goes on whatever `applied` says; HandleDestroyItem() takes it off again.
    WearItemCostume(item, true);
}

void GameNPC::HandleDestroyItem(int item, bool byExpiry)
{
    GameUnit::HandleDestroyItem(item, byExpiry);
    WearItemCostume(item, false);
}

void GameNPC::WearItemCostume(int item, bool on)
{
    const NPCPrototype* row = ItemRow(item);
    // Only rows of effect kind 2 carry a costume, and only an avatar body can wear one.
    if (!row || row->c6_9[0] != 2 || !m_isAvatar)
        return;
    auto* items = DatabaseMgr::GetTable<ItemPrototype>();
    const ItemPrototype* costume = items ? items->GetEntry(int(row->c1_4[3])) : nullptr;
    // While a saved model exists it is the one dressed, not the model currently shown. A body that
    // is no avatar makes the cast null and ends the method.
    auto* avatar = dynamic_cast<CAvatarModel*>(m_savedModel ? m_savedModel : m_pModel);
    if (!costume || !avatar)
        return;
    const unsigned inventoryType = costume->c4_13[7];
    if (on)
        avatar->ChangeEqInBody(costume->id, inventoryType, TEXTURE_PART_BODY, 6, nullptr, 0);
    else
        avatar->ChangeWeapon(0, CAvatarModel::GetExModelIndex(int(inventoryType), false), 1.0f);
}
