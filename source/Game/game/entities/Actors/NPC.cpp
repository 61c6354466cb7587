/*
 * Drives a creature's visible side: table rows, model, loot glow, quest head icon, weapon names
 * and queued cinematic emotes. InitCreature resolves an entry to an appearance and display id, and
 * LoadModelsAndAnimations builds the body from that id. UpdateDisplay rebuilds the body when the
 * display update value differs from m_displayId. Death, revival and quest status changes feed the
 * glow and the icon, whose handle belongs to the font manager and has to be ended before it is
 * replaced.
 */
#include "Game/game/entities/Actors/NPC.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureLook.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/Logger.h"
#include "eng/core/aabbox3d.h"
#include "eng/core/line3d.h"
#include "eng/scene/ISceneNode.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {
// Null covers both a missing table and a missing row, so callers need one check for either case.
template <class T>
const T* NpcTableRow(uint32_t id)
{
    CTableCache<T>* table = DatabaseMgr::GetTable<T>(true, false, false);
    return table ? table->GetEntry(static_cast<int>(id)) : nullptr;
}

// Head-icon heights of the three layouts: none yet, below no name, below a name.
const float kNpcIconLayoutShift[3] = {0.0f, -0.3f, -0.2f};

// Weapon type names by item subclass 0..20.
const char* const kNpcWeaponTypeNames[21] = {"1h",    "1h",    "1h",      "dagger",  "stave", "stave",  "1h",
                                             "stave", "2h",    "2h",      "2h",      "polearm", "polearm", "polearm",
                                             "stave", "stave", "bow",     "crossbow", "gun",   "thrown", "thrown"};

// A weapon slot's item class and subclass (update values 24/25, 26/27, 28/29 for slots 13-15).
struct NpcWeaponSlot {
    bool valid;
    uint32_t itemClass;
    uint32_t subclass;
};

NpcWeaponSlot NpcWeaponOf(const Object& unit, int slot)
{
    if (slot < 13 || slot > 15)
        return {false, 0, 0};
    // Each slot takes two consecutive values, class then subclass: slot 14 starts at offset 2,
    // which is values 26 and 27. The low 16 bits of each are used.
    const unsigned first = UNIT_WEAPON_FIRST + unsigned(slot - 13) * 2;
    return {true, unit.GetUInt32Value(first) & 0xFFFF, unit.GetUInt32Value(first + 1) & 0xFFFF};
}

Hero* NpcHero()
{
    return ObjectMgr::FindHero();
}
} // namespace

NPC::NPC(int kind) : GameUnit(kind)
{
    m_id = 9;
    // Targetable by move packets.
    m_flags |= 1u;
}

// Without a session the answer is false.
bool NPC::IsObserverView()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->m_client.GetCurUser().IsObserver();
}

NPC::~NPC()
{
    // The icon lives in the font manager, so it has to be ended before the handle is lost with
    // this object.
    EndHeadIconHandle();
}

// ---- the tables ----

bool NPC::InitCreature(unsigned entry, int)
{
    m_entry = entry;
    const NPCPrototype* proto = NpcTableRow<NPCPrototype>(entry);
    // A missing prototype leads to a lookup of appearance 0, so both kinds of missing data
    // normally end in the same failure below.
    const uint32_t appearanceId = proto ? proto->appearanceId : 0;
    const NPCAppearance* appearance = NpcTableRow<NPCAppearance>(appearanceId);
    if (!appearance) {
        LOG_N("no appearance for creature entry %d.", int(entry));
        return false;
    }
    // The appearance is held by value, while m_proto points at the table's row. On the failure
    // path above, both keep what they had before.
    m_appearance = *appearance;
    m_proto = proto;
    m_displayId = m_appearance.displayId;
    // Writing the same id to the update value keeps UpdateDisplay from seeing a difference and
    // building the body again.
    SetU32Value(UNIT_DISPLAY_ID, m_displayId);
    return true;
}

bool NPC::IsNPC() const
{
    // Bit 0x2 must be set and bit 0x2000 clear: flags 0x0002 pass, 0x2002 do not.
    return m_proto && (m_proto->flags & 0x2002) == 2;
}

float NPC::GetMeleeAttackRange() const
{
    // The target size is the display scale as a factor, written when the body is loaded. A value
    // 52 of 2.0 with a display scale of 150 gives a range of 3.0.
    return GetFloatValue(52) * GetFloatValue(UNIT_TARGET_SIZE);
}

int NPC::GetScaleRate() const
{
    const CreatureDisplayInfo* display = NpcTableRow<CreatureDisplayInfo>(m_displayId);
    // This is the raw table scale in hundredths, so 150 means one and a half times; 0 stands for a
    // missing row.
    return display ? int(display->scale) : 0;
}

bool NPC::GetIconName(std::string& out) const
{
    if (m_appearance.id == 0)
        return false;
    // Uses the appearance's own display id, so the icon name does not follow a later display
    // change made through UpdateDisplay.
    const CreatureDisplayInfo* display = NpcTableRow<CreatureDisplayInfo>(m_appearance.displayId);
    if (!display)
        return false;
    out = display->icon;
    return !out.empty();
}

bool NPC::GetIntersectionWithLine(const vec3& start, const vec3& dir, vec3& out) const
{
    // The segment is 10000 times dir, so its reach also depends on the length of dir.
    const eng::core::line3d<float> segment(start, start + dir * 10000.0f);
    if (!GetBoundingBox().intersectsWithLine(segment))
        return false;
    // A hit reports the creature's position, not the point where the line enters the box.
    out = GetPosition();
    return true;
}

// ---- the body ----

void NPC::MeasureBody(float scale)
{
    eng::core::aabbox3d<float> box = GetBoundingBox();
    box.MinEdge *= scale;
    box.MaxEdge *= scale;
    // Height plays no part. A box 3 wide and 4 deep gives a diagonal of 5 and a footprint of
    // sqrt(12), about 3.46, the side of a square with the same area.
    const float dx = box.MaxEdge.X - box.MinEdge.X;
    const float dz = box.MaxEdge.Z - box.MinEdge.Z;
    m_bodyDiagonal = std::sqrt(dx * dx + dz * dz);
    const float footprint = dx * dz > 0 ? std::sqrt(dx * dz) : 0.0f;
    m_footprintDiameter = footprint;
}

void NPC::ApplyLootGlow()
{
    // The flag is set even without an effect manager, so it mirrors the loot state rather than
    // what is on screen.
    m_lootGlow = m_lootState == 1;
    SpellEffectMgr* visuals = SpellEffectMgr::s_instance.get();
    if (!visuals)
        return;
    if (m_lootGlow)
        visuals->AddAurasEffect(GetGUID(), GetGUID(), kLootVisual, -1);
    else
        visuals->RemoveAurasEffect(GetGUID(), kLootVisual);
}

void NPC::LoadModelsAndAnimations()
{
    // UnLoadModelsAndAnimations zeroes m_displayId, so after an unload this returns at once until
    // a display id is set again.
    if (m_appearance.id == 0 || m_displayId == 0)
        return;
    const CreatureDisplayInfo* display = NpcTableRow<CreatureDisplayInfo>(m_displayId);
    const CreatureModelData* modelData = display ? NpcTableRow<CreatureModelData>(display->modelId()) : nullptr;
    if (!modelData)
        return;
    // Main-hand class 2 with subclass 4 gives 0 and with subclass 9 gives 1; subclass 7 or
    // anything above 13 leaves 3. An off-hand of class 2 with subclass 0 to 6 then overrides the
    // result with 2.
    int weaponKind = 3;
    if (display->extraId() != 0 && GetUInt32Value(24) == 2) {
        const uint32_t sub = GetUInt32Value(25);
        if (sub <= 6)
            weaponKind = 0;
        else if (sub >= 8 && sub <= 13)
            weaponKind = 1;
        if (GetUInt32Value(26) == 2 && GetUInt32Value(27) <= 6)
            weaponKind = 2;
    }
    const char* startAnim = "idle";
    const ANIM_BLEND_FLAG blend = (GetUInt32Value(51) & 5) != 0 ? ANIM_BLEND_CROSS : ANIM_BLEND_NONE;
    // Bit 16 of the row's flags is carried over to bit 22 of the model's flags further down, which
    // is set or cleared explicitly.
    const uint32_t keepTechnique = (uint32_t(modelData->flags()) >> 16) & 1u;
    Model* model = nullptr;
    // Bit 0 of the flags selects a plain model file; otherwise an avatar is assembled from the
    // display id and weapons.
    if (modelData->flags() & 1) {
        m_isAvatar = false;
        model = new Model();
        if (model->LoadModel(modelData->modelFile().c_str(), true, nullptr)) {
            if (!display->texture().empty())
                model->ChangeTexture("item", ("./texture/" + display->texture()).c_str());
            // Applied after the display's texture and to the same "item" target, so the team
            // colour replaces it. Blue means the viewer's side, red the other.
            if (Hero* hero = NpcHero(); hero && m_proto && (m_proto->id == TEAM_FLAG_A || m_proto->id == TEAM_FLAG_B))
                model->ChangeTexture("item", ("./texture/" + std::string(SeesOwnTeam(hero) ? "item_flag_blue.tga"
                                                                                          : "item_flag_red.tga"))
                                                 .c_str());
            model->LoadModelAnimator(startAnim, true, blend);
            model->SetLoopAnimCtrlTimeScale(1.0f);
        }
    } else {
        m_isAvatar = true;
        auto* avatar = new CAvatarModel();
        if (!avatar->GenerateApperance(m_displayId, GetUInt32Value(26), GetUInt32Value(27), weaponKind, -1, true,
                                       startAnim, blend)) {
            // The avatar has not been handed to the entity yet, so it must be deleted here.
            delete avatar;
            Entity3D::UnloadModel();
            return;
        }
        model = avatar;
        GetWeaponNodeWhenFold();
    }
    model->SetFlags(keepTechnique ? (model->GetFlags() | (1u << 22)) : (model->GetFlags() & ~(1u << 22)));
    // A table scale of 150 becomes 1.5. For a scale of 0 the model is drawn at 1.0, while the
    // target size and the stored scales stay 0.
    const float scale = float(display->scale) * 0.01f;
    SetF32Value(UNIT_TARGET_SIZE, scale);
    model->SetScale(scale > 0 ? scale : 1.0f);
    m_curScale = scale;
    m_targetScale = scale;
    if (model != m_pModel)
        Entity3D::SetModel(model);
    m_bModelFlag = false;
    if (m_pAnimMgr)
        m_pAnimMgr->Init();
    for (int type : {0, 2, 1})
        m_pStateMgr->SetStateAnimNeedUpdate(STATE_TYPE(type));
    MeasureBody(scale);
    ApplyLootGlow();
    RefreshViewState();
    RefreshNamePlateOffset();
    if (m_appearance.translucent()) {
        model->m_alphaFactor = 0.7f;
        model->SwitchTechnique(TECH_ALPHA);
        eng::video::SColor colour = model->m_fadeColor;
        // 0xB2 is 178 of 255, about 0.7, which matches the alpha factor set above.
        colour.setAlpha(0xB2);
        model->SetFadeColor(colour);
    }
    if (!m_isAvatar)
        AttachRowEffects(*model, *modelData);
    // Effects that arrived before the body existed show on it now.
    for (int item : TakePendingItemEffects())
        HandleTriggerGameItemEffect(item, true);
}

void NPC::AttachRowEffects(Model& model, const CreatureModelData& row)
{
    eng::scene::ISceneNode* root = model.GetRootNode();
    for (int i = 0; i < 6; ++i) {
        const std::string& uid = row.effectNode(i);
        const std::string& file = row.effectFile(i);
        // An effect needs the root node, a node id and a file name; if one is missing, that index
        // is skipped and the others still load.
        eng::scene::ISceneNode* node =
            root && !uid.empty() && !file.empty() ? root->getSceneNodeFromUID(uid.c_str()) : nullptr;
        if (node)
            model.SetEffectAttached(i, CAvatarModel::LoadEffectAt(node, file));
    }
}

bool NPC::SeesOwnTeam(const Hero* hero) const
{
    // The hero must not be null. When the teams differ, an observer is still counted with the team
    // of the hero in focus.
    if (GetTeamId() == hero->GetTeamId())
        return true;
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    Player* focus = mgr ? mgr->GetFocusHero() : nullptr;
    return IsObserverView() && focus && GetTeamId() == focus->GetTeamId();
}

void NPC::UnLoadModelsAndAnimations()
{
    Unit::UnLoadModelsAndAnimations();
    // Zero makes the next UpdateDisplay treat a nonzero display value as changed and build a body
    // again.
    m_displayId = 0;
    EndHeadIconHandle();
}

void NPC::SubInit()
{
    m_bFaceTarget = true;
    SetOriginDirection(GetDirection());
}

void NPC::UpdateDisplay()
{
    if (!IsRegistered())
        return;
    const uint32_t display = GetUInt32Value(UNIT_DISPLAY_ID);
    // A display value of 0 is ignored, so it never removes the current body.
    if (display == 0 || display == m_displayId)
        return;
    m_displayId = display;
    Model* old = m_pModel;
    const bool wasAvatar = m_isAvatar;
    // The new body replaces the old one only once it is built: keep the old one out of reach.
    m_pModel = nullptr;
    m_bRegistered = false;
    LoadModelsAndAnimations();
    // Extra models can move only between two avatars, and this has to happen before the old one is
    // deleted below.
    if (old && m_pModel && wasAvatar && m_isAvatar) {
        auto* from = dynamic_cast<CAvatarModel*>(old);
        auto* to = dynamic_cast<CAvatarModel*>(m_pModel);
        if (from && to)
            for (int type : CAvatarModel::LogicalBindingItemTypes) {
                const int slot = CAvatarModel::GetExModelIndex(type, false);
                if (from->GetExModel(slot))
                    CAvatarModel::SwitchExModelFromAvatarToAvatar(from, to, slot);
            }
    }
    // The old body goes even when the new one could not be built, which leaves the creature
    // without a model.
    if (old) {
        old->RemoveModelNode();
        delete old;
    }
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    SceneMgr* scene = game ? game->GetSceneMgr() : nullptr;
    if (scene && m_pModel)
        RegisterModel(scene->GetRootSceneNode());
    if (m_isAI)
        CreateEatEffect("Effects/didiver/item/appear.beff", GetPosition());
}

// ---- life and death ----

void NPC::OnDead()
{
    Unit::OnDead();
    // Holds back the loot glow until UpdateReborn sees that the dying animation has finished. The
    // refresh below then ends the head icon if the unit counts as dead.
    m_deathPending = true;
    RefreshViewState();
}

void NPC::OnRevive()
{
    Unit::OnRevive();
    // The loot state is reset along with the visual, so a later ApplyLootGlow does not bring the
    // glow back.
    m_lootState = 0;
    m_lootGlow = false;
    if (SpellEffectMgr* visuals = SpellEffectMgr::s_instance.get())
        visuals->RemoveAurasEffect(GetGUID(), kLootVisual);
}

void NPC::UpdateReborn(int dt)
{
    Unit::UpdateReborn(dt);
    if (!IsDead())
        return;
    // The body counts as fallen once the secondary animation's name begins with "dead" and no
    // primary animation is playing. The box is then updated and measured again, so the sizes fit
    // the lying pose.
    if (m_pModel && m_secAnm.compare(0, 4, "dead") == 0 && !m_primPlaying && m_deathPending) {
        m_pModel->ForceUpdateBoundingBox();
        MeasureBody(1.0f);
        m_deathPending = false;
        ApplyLootGlow();
    }
    // Runs on each update after the fall, so a change of loot state while dead turns the glow on
    // or off.
    if (!m_deathPending)
        ApplyLootGlow();
}

// ---- the head icon ----

QuestStatus NPC::GetGiverStatus() const
{
    // Bit 0 of the disable reason hides the stored status without erasing it.
    return (m_disableReason & 1u) ? 0 : QuestStatus(m_giverStatus);
}

void NPC::SetGiverStatus(QuestStatus status)
{
    if (uint32_t(status) == m_giverStatus)
        return;
    m_giverStatus = uint32_t(status);
    RefreshViewState();
}

std::string NPC::GetHeadIconName() const
{
    static const char* const kIcons[8] = {nullptr,
                                          "ui_head_questlowLevel.png",
                                          nullptr,
                                          "ui_head_questunfinished.png",
                                          "ui_head_questavailable_special.png",
                                          "ui_head_questavailable.png",
                                          "ui_head_questfinished_special.png",
                                          "ui_head_questfinished.png"};
    const QuestStatus status = GetGiverStatus();
    // Statuses 0 and 2 have no icon, and the empty name makes RefreshViewState show none. Status 7
    // gives "ui/icons/head/ui_head_questfinished.png".
    if (status < 0 || status > 7 || !kIcons[status])
        return {};
    return std::string("ui/icons/head/") + kIcons[status];
}

void NPC::EndHeadIconHandle()
{
    if (!m_headIcon)
        return;
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->drawIcon3dEnd(m_headIcon);
    // Zero means no icon. It is set even if the font manager is gone, so repeated calls do
    // nothing.
    m_headIcon = 0;
}

void NPC::CulledCallback(bool culled)
{
    (void)culled;
    // The icon's visibility follows the body's culling; the font manager hides an icon by ending it.
}

void NPC::RefreshViewState()
{
    // The old icon is ended first, so a refresh cannot leave two. Dead creatures and those the
    // hero can attack then get none.
    EndHeadIconHandle();
    Hero* hero = NpcHero();
    if (IsDead() || (hero && hero->CanAttack(this)))
        return;
    const std::string path = GetHeadIconName();
    FontMgr* fonts = FontMgr::s_instance.get();
    if (path.empty() || !fonts)
        return;
    // This is a starting point; RenderCreatureStatus moves the icon to its animated height.
    vec3 at = GetPosition();
    at.Y += m_namePlateOffset.Y;
    m_headIcon = fonts->drawIcon3dBegin(path.c_str(), at);
}

float NPC::HeadIconHeight()
{
    // Each call advances the bob by one step and turns it round at -10 and 10, which moves the
    // icon about 0.033 either way. The speed therefore follows how often this is called.
    if (m_iconBob == -10 || m_iconBob == 10)
        m_iconBobStep = -m_iconBobStep;
    m_iconBob += m_iconBobStep;
    float y = GetPosition().Y + m_namePlateOffset.Y + 0.8f + float(m_iconBob) / -300.0f;
    const uint32_t layout = (m_nameText[0] == 0 || m_nameCount < 1) ? 1u : 2u;
    y += kNpcIconLayoutShift[layout];
    if (layout != m_iconLayout) {
        m_iconShift = layout > m_iconLayout ? 1 : -1;
        // A layout change slides instead of jumping. From layout 1 to 2 the amount is -0.3 -
        // (-0.2) = -0.1, so successive calls add -0.08, -0.06, -0.04, -0.02 and 0 to the new
        // height. The counter then reaches 6 and the slide ends.
        m_iconShiftAmount = kNpcIconLayoutShift[m_iconLayout] - kNpcIconLayoutShift[layout];
        m_iconLayout = layout;
    }
    if (m_iconShift != 0 && m_iconShift != -999) {
        y += m_iconShiftAmount * float(5 - std::abs(m_iconShift)) / 5.0f;
        m_iconShift += m_iconShift > 0 ? 1 : -1;
        if (std::abs(m_iconShift) >= 6) {
            m_iconShift = 0;
            m_iconShiftAmount = 0;
        }
    }
    return y;
}

void NPC::RenderCreatureStatus()
{
    if (!m_headIcon || !m_pModel)
        return;
    const float y = HeadIconHeight();
    if (FontMgr* fonts = FontMgr::s_instance.get()) {
        const vec3 at = GetPosition();
        fonts->updateIcon3dPositon(m_headIcon, vec3(at.X, y, at.Z));
        const float s = GetHeadIconScale();
        fonts->updateIcon3dScale(m_headIcon, vec3(s, s, s));
    }
}

// ---- weapons ----

std::string NPC::GetWeaponTypeName(int slot) const
{
    if (!m_isAvatar)
        return {};
    const NpcWeaponSlot weapon = NpcWeaponOf(*this, slot);
    if (!weapon.valid)
        return "stave";
    // Without a class 2 item, slot 15 falls back to "thrown" and the other two to "stave".
    if (weapon.itemClass != 2)
        return slot == 15 ? "thrown" : "stave";
    // The bound keeps the index inside the 21 names; subclass 16, for example, gives "bow".
    return weapon.subclass <= 20 ? kNpcWeaponTypeNames[weapon.subclass] : "stave";
}

std::string NPC::GetSoundByWeaponSlot(int slot, int state) const
{
    if (!m_isAvatar)
        return {};
    const NpcWeaponSlot weapon = NpcWeaponOf(*this, slot);
    const char* sound = nullptr;
    // A class 2 weapon uses its own subclass. Otherwise slot 15 is silent, and other slots use
    // type 5, a "stave" in the name table.
    if (weapon.valid && weapon.itemClass == 2)
        sound = GetSoundStringByWeaponType(int(weapon.subclass), state);
    else if (slot == 15)
        return {};
    else
        sound = GetSoundStringByWeaponType(5, state);
    // A std::string must not be built from a null pointer, so a missing sound becomes an empty
    // string.
    return sound ? sound : "";
}

int NPC::GetWeaponDisplayInfo(int inHand) const
{
    const CreatureDisplayInfo* display = NpcTableRow<CreatureDisplayInfo>(m_displayId);
    const CreatureModelData* model = display ? NpcTableRow<CreatureModelData>(display->modelId()) : nullptr;
    // Models with flag bit 0 are plain files rather than avatars, so they have no weapon displays
    // to report.
    if (!model || (model->flags() & 1))
        return 0;
    const CreatureDisplayInfoExtra* extra = NpcTableRow<CreatureDisplayInfoExtra>(display->extraId());
    if (!extra)
        return 0;
    switch (inHand) {
    case 0:
        return int(extra->column(14));
    case 1:
        return int(extra->column(15));
    case 2:
        return int(extra->column(12));
    default:
        return 0;
    }
}

// ---- cinematic emotes ----

void NPC::AddCinematicEmote(unsigned animId, unsigned delayMs)
{
    // A ring of four: a full queue drops the new entry, never one still waiting.
    if (m_cineCount >= kCinematicEmotes)
        return;
    // With index 3 and two entries waiting, the new one wraps round to slot 1.
    const uint32_t slot = (m_cineIndex + m_cineCount) % kCinematicEmotes;
    m_cineAnim[slot] = animId;
    m_cineDelay[slot] = delayMs;
    ++m_cineCount;
}

void NPC::ClearCinematicEmote()
{
    SetCinematic(false);
    m_cineCount = 0;
    m_cineIndex = 0;
    m_cineElapsed = 0;
    for (uint32_t& delay : m_cineDelay)
        delay = 0;
}

void NPC::UpdateCinematicEmote(int dt)
{
    // Movement cancels the whole queue, not just the current emote.
    if (m_moveToPosition || m_moveToTarget)
        ClearCinematicEmote();
    if (m_cineCount == 0 || m_primPlaying)
        return;
    const uint32_t slot = m_cineIndex % kCinematicEmotes;
    // The elapsed time must exceed the delay, so even a delay of 0 waits for an update with
    // positive dt. A negative dt counts as 0, since adding it to an unsigned counter would wrap.
    if (m_cineElapsed <= m_cineDelay[slot]) {
        m_cineElapsed += uint32_t(dt > 0 ? dt : 0);
        return;
    }
    if (const CreatureAnimation* row = NpcTableRow<CreatureAnimation>(m_cineAnim[slot])) {
        if (m_pAnimMgr)
            m_pAnimMgr->SwitchWeaponState(int(row->weaponState()));
        // The emote plays once as the primary animation with a looping idle set behind it. While
        // the primary plays, the check above holds back the next entry and its delay.
        SetCinematicAnimation(row->name().c_str(), false);
    }
    SetCinematicAnimation("idle", true);
    m_cineIndex = (m_cineIndex + 1) % kCinematicEmotes;
    --m_cineCount;
    m_cineElapsed = 0;
    if (m_cineCount == 0)
        ClearCinematicEmote();
}

void NPC::SetCinematicAnimation(const char* name, bool loop)
{
    SetCinematic(true);
    m_cinematicAnims.emplace_back(name ? name : "", loop);
    // Looping animations go to the secondary channel and single ones to the primary, which is what
    // lets idle follow an emote.
    if (loop)
        SetSecAnm(name);
    else
        SetPrimAnm(name);
}
