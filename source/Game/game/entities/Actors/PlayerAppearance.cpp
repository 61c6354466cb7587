// How a player's update values become its fish: the avatar's feature words, the worn items,
// the avatar-state sums and the aura buffs circling the fish.
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/app/DeviceInfo.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/data/SpellRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "eng/scene/ISceneNode.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/TableCache.h"
#include "base/network/NetPacket.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

// The worn-item values of the equipment packet, in packet order.
constexpr unsigned kEquipPacketValues[31] = {41, 42, 43, 44, 45, 46, 47, 48, 53, 54, 57, 58, 59, 67, 60, 61,
                                             62, 63, 64, 65, 66, 24, 25, 55, 26, 27, 56, 28, 29, 69, 68};
// Item 466 in slot 25 (value 66) hides these.
constexpr unsigned kHiddenBy466[] = {41, 42, 43, 44, 45, 46, 47, 48, 53, 54, 58, 59, 60, 61, 64, 65, 67};
// LoadEquipAppearanceFromPacket compares value 66 with this once the packet is read. The match is
// on the exact id, so another item in slot 25 hides nothing.
constexpr unsigned kCoveringItem = 466;
// The worn items that count towards the avatar states, in order.
constexpr unsigned kAvatarStateValues[] = {41, 42, 43, 44, 45, 46, 47, 48, 53, 57, 64, 65, 58, 59, 67, 60, 61};
// Feature words 4 to 29 (except 12, 13, 15, which depend on the slot-13 item): their update values.
constexpr struct {
    // Index into the 32-bit words that FeatureWords gives, not a byte offset; value is the
    // player's update value copied into that word.
    int word;
    unsigned value;
} kFeatureWords[] = {{4, 41},  {5, 43},  {6, 44},  {7, 45},  {8, 46},  {9, 47},  {10, 48}, {11, 53},
                     {14, 56}, {16, 26}, {17, 27}, {18, 58}, {19, 59}, {20, 67}, {21, 60}, {22, 42},
                     {23, 61}, {24, 57}, {25, 62}, {26, 63}, {27, 64}, {28, 65}, {29, 66}};
// Indexed by an effect's c11 less 26, so the order must stay in step with LoadPlayerAuraEffect: a
// c11 of 27 gives index 1, the blue file. The same index picks the handle in m_auraEffects and the
// angle in m_auraAngles.
constexpr const char* kAuraEffectFiles[3] = {"effects/didiver/player/yellow_buff.beff",
                                             "effects/didiver/player/blue_buff.beff",
                                             "effects/didiver/player/red_buff.beff"};
constexpr float kAuraRadius = 1.1f;
// At this speed a full circle takes three seconds.
constexpr float kAuraDegreesPerSecond = 120.0f;
constexpr unsigned kDefaultDisplayId = 18;

// Gives null when the table is not available, so callers test the row before they use it.
template <class T>
const T* AppearanceRow(unsigned id)
{
    CTableCache<T>* table = DatabaseMgr::GetTable<T>();
    return table ? table->GetEntry(int(id)) : nullptr;
}

// Looks at the feature struct as a plain array of 32-bit words. FillAvatarFeature writes words 0
// to 29 through it, so the struct must hold at least 30 such words without gaps, and moving a
// member changes what a word index means.
int32_t* FeatureWords(AvatarPlayerFeature& feature)
{
    return reinterpret_cast<int32_t*>(&feature);
}

// Where a body stands in the scene. A body loaded again from its file gets a new root node: it
// takes the old one's place, or a fish in the tank vanishes when its appearance is reloaded.
struct BodyPlace {
    // Must be built before the old model is destroyed, since it reads the parent, the transform
    // and the visibility from the model as it stands.
    explicit BodyPlace(const Model& model)
        : placed(model.GetRootNode() && !model.IsPlaceholder()), parent(model.GetParentNode()), position(model.GetPosition()), rotation(model.GetRotation()),
          scale(model.GetScale()), visible(model.IsVisible())
    {
    }

    // Does nothing if the body had no place before or has no root now. Visibility is only ever
    // switched off here: a body that was visible is left as the load made it.
    void PutBack(Model& model) const
    {
        eng::scene::ISceneNode* root = model.GetRootNode();
        if (!placed || !root)
            return;
        if (parent)
            model.AddToParentNode(parent);
        model.SetPosition(position);
        model.SetRotation(rotation);
        model.SetScale(scale);
        if (!visible)
            root->setVisible(false);
    }

    // A body never loaded (or a stand-in) has no place yet.
    bool placed;
    // Borrowed, not owned: the parent node has to outlive the reload between the constructor and
    // PutBack.
    eng::scene::ISceneNode* parent;
    eng::core::vector3d<float> position;
    eng::core::quaternion rotation;
    eng::core::vector3d<float> scale;
    bool visible;
};

} // namespace

// Maps an equip slot to the update value that holds its item. Slots 0 to 7 give values 41 to 48
// and slots 12 to 26 give 53 to 67, so slot 13 is value 54 and slot 25 is value 66. Slots 8 to 11
// and those outside 0 to 26 have no value and give -1, which callers must test before using it as
// an index.
int Player::GetU32SlotByEquipSlot(int slot)
{
    if (slot >= 0 && slot <= 7)
        return 41 + slot;
    if (slot >= 12 && slot <= 26)
        return 53 + (slot - 12);
    return -1;
}

// Fills the 30 words in three steps: the four leading words, the table of fixed pairs, then words
// 12, 13 and 15 by the slot-13 item. ReloadPlayerModel hands the result to the avatar.
void Player::FillAvatarFeature(AvatarPlayerFeature& feature) const
{
    int32_t* words = FeatureWords(feature);
    // Clearing first matters for words 12, 13 and 15: the last step writes one side of that choice
    // and relies on the other being zero.
    for (int k = 0; k < 30; ++k)
        words[k] = k < 4 ? 1 : 0;
    // The leading words do not follow the order of the values: word 1 takes value 40, while 38 and
    // 39 go to words 2 and 3.
    words[0] = GetInt32Value(37);
    words[1] = GetInt32Value(40);
    words[2] = GetInt32Value(38);
    words[3] = GetInt32Value(39);
    for (const auto& entry : kFeatureWords)
        words[entry.word] = GetInt32Value(entry.value);
    // A slot-13 item of subclass 8 or more is worn in its own word and clears the two beside it.
    const ItemPrototype* slot13 = AppearanceRow<ItemPrototype>(GetUInt32Value(54));
    // A missing row counts as the ordinary case and goes to the else branch. With a kind of 8 or
    // more, value 55 reaches no word at all, because kFeatureWords does not list it.
    if (slot13 && slot13->kind >= 8) {
        words[15] = GetInt32Value(54);
    } else {
        words[12] = GetInt32Value(54);
        words[13] = GetInt32Value(55);
    }
}

// Goes from the display id to a display row, from there to a model row, and lets the low flag bits
// of that row choose the way: bit 2 builds an avatar from the feature words, bit 1 loads a single
// model file. The model need not be the player's current body; a podium copy or a body still being
// built is dressed the same way but skips the animation refresh at the end.
void Player::ReloadPlayerModel(Model* model, int parts, bool flag)
{
    if (!model)
        return;
    unsigned display = GetUInt32Value(6);
    if (display == 0) {
        // The default is written back into value 6, so later readers see the same id that the body
        // was built from.
        SetU32Value(6, kDefaultDisplayId);
        display = kDefaultDisplayId;
    }
    // Remembering the id keeps UpdateDisplay from rebuilding again for the same value.
    m_displayId = display;

    const CreatureDisplayInfo* displayRow = AppearanceRow<CreatureDisplayInfo>(display);
    unsigned modelId = 0;
    if (displayRow) {
        modelId = displayRow->modelId();
    } else if (const CharacterRace* race = AppearanceRow<CharacterRace>(1)) {
        // Without a display row, the display id is the one in race row 1 plus value 4: a base of
        // 100 and a value of 2 look up row 102. If that row is missing too, the model id stays 0.
        const CreatureDisplayInfo* raceRow = AppearanceRow<CreatureDisplayInfo>(race->displayId + GetUInt32Value(4));
        modelId = raceRow ? raceRow->modelId() : 0;
    }

    const CreatureModelData* modelRow = AppearanceRow<CreatureModelData>(modelId);
    if (modelRow && (modelRow->flags() & 0xFF) != 0) {
        // Null for a plain Model. Such a model cannot take the avatar branch, so a row with both
        // bits set falls through to the file branch for it.
        auto* avatar = dynamic_cast<CAvatarModel*>(model);
        // The weapons held at the folded nodes are cleared before the rebuild.
        for (int k = 0; k < 2 && avatar; ++k)
            if (m_weaponNodes[k] >= 1)
                avatar->ChangeWeapon(0, m_weaponNodes[k], 1.0f);
        if ((modelRow->flags() & 2) && avatar) {
            AvatarPlayerFeature feature;
            FillAvatarFeature(feature);
            m_bModelFlag = true;
            ObjectMgr* objects = ObjectMgr::s_instance.get();
            // The blend flag is 1 for the local hero on a device not marked as 2G or 3G; other
            // players, and the hero on a marked device, get 0.
            const bool localHero = objects && objects->GetHeroGuid() == GetGUID();
            const ANIM_BLEND_FLAG blend = ANIM_BLEND_FLAG(localHero && !g_isDevice2Gor3G ? 1 : 0);
            avatar->GenerateApperance(feature, int(modelId), parts, blend, flag, "idle");
            // When the model id came from the race row there is no display row, and the skin is
            // left as generated.
            if (displayRow)
                avatar->ChangeSkinAndExpressionTexture(*displayRow);
            // The flag's colour goes on last, over the carried models that the rebuild left.
            ApplyTeamFlagTexture(*avatar);
        } else if (modelRow->flags() & 1) {
            m_bModelFlag = false;
            // Taken before DestoryModel, because the freshly loaded file brings a new root that
            // knows nothing of the old parent or position.
            const BodyPlace place(*model);
            model->DropTextures();
            if (avatar)
                avatar->DestroyExModels();
            model->DestoryModel();
            if (model->LoadModel(modelRow->modelFile().c_str(), true)) {
                if (displayRow && !displayRow->texture().empty())
                    model->ChangeTexture("item", ("./texture/" + displayRow->texture()).c_str());
                model->LoadModelAnimator("idle", true, ANIM_BLEND_FLAG(1));
                if (eng::scene::ISceneNode* root = model->GetRootNode())
                    root->setFlag(0x200, true);
                place.PutBack(*model);
            }
        }
    }
    GetWeaponNodeWhenFold();
    // What follows concerns the animation state of the player's current body. BuildPlayerModel
    // calls in before it assigns m_pModel, so a new body stops here and has its state reset there
    // instead.
    if (model != m_pModel)
        return;
    if (m_pAnimMgr)
        m_pAnimMgr->ReloadWeaponState();
    model->MarkAnimUpperEnd(true);
    // Standing and sitting need no refresh; for another posture the state manager is told to
    // choose the animation again, as the rebuild started the body on idle.
    const int posture = m_pStateMgr->GetState(STATE_TYPE_POSTURE);
    if (posture != POSTURE_STATE_STAND && posture != POSTURE_STATE_SIT)
        m_pStateMgr->SetStateAnimNeedUpdate(STATE_TYPE_POSTURE);
}

// Colours the team flag among the carried models. The choice is relative to the fish the screen
// follows, so the same flag is red for one viewer and blue for another; without a hero there is no
// side to compare with and nothing is changed.
void Player::ApplyTeamFlagTexture(CAvatarModel& avatar) const
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!objects || !objects->GetHero())
        return;
    for (int slot = 0; slot < MODEL_EX_COUNT; ++slot) {
        Model* carried = avatar.GetExModel(slot);
        if (!carried || avatar.GetExModelItemId(slot) != TEAM_FLAG_ITEM_ID)
            continue;
        // The own side (or the watched side of an observer) carries the red flag.
        const bool ownSide = GetTeamId() == objects->GetFocusHeroTeamId();
        const std::string file = std::string("texture/") + (ownSide ? "item_flag_red.tga" : "item_flag_blue.tga");
        carried->ChangeTexture("item", file.c_str());
    }
}

// Reads up to 31 values in the fixed order of kEquipPacketValues. A packet that ends early leaves
// the remaining values as they were, so the order of that table is part of the packet format.
void Player::LoadEquipAppearanceFromPacket(INetPacket& packet)
{
    for (unsigned value : kEquipPacketValues) {
        if (packet.Remaining() < 4)
            break;
        SetU32Value(value, packet);
    }
    // Has to wait until the loop is done: value 66 comes late in the packet, after most of the
    // values it hides, and value 67 is hidden too. Values 57, 62 and 63 are not in the hidden list
    // and keep their items.
    if (GetUInt32Value(66) == kCoveringItem)
        for (unsigned value : kHiddenBy466)
            SetU32Value(value, 0);
}

// Copies the stored values, so items already cleared under item 466 arrive as zero without a
// second check. The body is not rebuilt here; ReloadPlayerModel has to run for the copy to be
// seen.
void Player::CopyAppearenceFromOther(Player* other)
{
    if (!other)
        return;
    for (unsigned value : kEquipPacketValues)
        SetU32Value(value, other->GetUInt32Value(value));
}

// Puts an item on or takes it off, then rebuilds the target, or AppearanceModel() when none is
// given. Returns 0x6007 without changing anything if the item's type has no equip slot, else
// 0x6000.
int Player::EquipAvatar(unsigned itemId, Model* target, bool equip)
{
    ItemPrototype row;
    if (CTableCache<ItemPrototype>* table = DatabaseMgr::GetTable<ItemPrototype>())
        table->GetEntry(int(itemId), &row);
    const int slot = int(ItemPrototype::GetValidEquipSlotByType(row.c4_13[7]));
    if (slot < 0)
        return 0x6007;
    const int value = GetU32SlotByEquipSlot(slot);
    // A slot without an update value, such as 8 to 11, stores nothing, yet the model is still
    // reloaded and the result is still 0x6000.
    if (value >= 0)
        SetU32Value(unsigned(value), equip ? itemId : 0);
    ReloadPlayerModel(target ? target : AppearanceModel(), -1, false);
    return 0x6000;
}

// Starts from an empty map so that repeated calls do not add the same items twice. Values hold
// item ids, so an item hidden by 466 adds nothing while its value is zero.
void Player::UpdateAvatarState()
{
    m_avatarStates.clear();
    for (unsigned value : kAvatarStateValues)
        UpdateAvatarState(GetUInt32Value(value));
}

void Player::UpdateAvatarState(unsigned itemId)
{
    const ItemPrototype* row = AppearanceRow<ItemPrototype>(itemId);
    if (!row)
        return;
    // The attributes lie as nine pairs of key and amount. Two items that both carry key 5 with
    // amount 10 leave 20 under key 5. The cast lets an amount stored unsigned act as a negative
    // one.
    for (int pair = 0; pair < 9; ++pair)
        m_avatarStates[row->attrs[2 * pair]] += int32_t(row->attrs[2 * pair + 1]);
}

int32_t Player::GetAvatarState(unsigned key)
{
    // Looking up an absent key inserts it with zero, which is why this method is not const.
    return m_avatarStates[key];
}

// Replaces the aura list, and leaves it empty if not even the count can be read. A count of 5 with
// 12 bytes left stores three spells; a negative count stores none.
void Player::LoadAuraFromCreatePacket(INetPacket& packet)
{
    m_auras.clear();
    int32_t count = 0;
    if (!packet.Read(&count, 4))
        return;
    // The list ends with the packet, whatever the count says.
    for (int32_t k = 0; k < count && packet.Remaining() >= 4; ++k) {
        int32_t spell = 0;
        packet.Read(&spell, 4);
        m_auras.push_back(spell);
    }
}

// Works in two passes: the spells first mark which of the three colours are wanted, then one
// effect is made for each marked colour that has no handle yet. Several spells of one colour thus
// share an effect, and calling again makes no duplicates. It removes nothing; DestroyAuraEffects
// does that.
void Player::LoadPlayerAuraEffect()
{
    bool shown[3] = {false, false, false};
    for (int32_t spellId : m_auras) {
        const SpellPrototype* spell = AppearanceRow<SpellPrototype>(unsigned(spellId));
        if (!spell)
            continue;
        for (int k = 0; k < 6; ++k) {
            // Entries 10 to 15 hold up to six effect ids; zero is an empty entry.
            const unsigned effectId = spell->c22_37[10 + k];
            const Spell_Effect* effect = effectId ? AppearanceRow<Spell_Effect>(effectId) : nullptr;
            if (effect && effect->c11 >= 26 && effect->c11 <= 28 && effect->c8_10[1] >= 1)
                shown[effect->c11 - 26] = true;
        }
    }
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects)
        return;
    for (int i = 0; i < 3; ++i) {
        if (!shown[i] || m_auraEffects[i] != -1)
            continue;
        const int handle = effects->CreateEffectInstance(kAuraEffectFiles[i]);
        // A failed creation leaves the handle at -1, so the next call tries this colour again.
        if (handle < 0)
            continue;
        m_auraEffects[i] = handle;
        // Degrees to radians. Angle 0 lies along +Z and 90 along +X, and the height stays that of
        // the fish.
        const float radians = m_auraAngles[i] * 0.017453292f;
        effects->SetPosition(handle, GetPosition() + vec3(std::sin(radians) * kAuraRadius, 0,
                                                          std::cos(radians) * kAuraRadius));
        effects->SetVisible(handle, true);
        effects->SetDestroyWhenFinish(handle, false);
        effects->SetScale(handle, vec3(m_sizeFactor, m_sizeFactor, m_sizeFactor));
    }
}

// Changes visibility alone. The handles stay valid and UpdatePlayerAuraEffect keeps moving them,
// so effects shown again appear at their current place on the circle.
void Player::ShowPlayerAuraEffect(bool show)
{
    if (EffectManager* effects = EffectManager::s_instance.get())
        for (int handle : m_auraEffects)
            if (handle != -1)
                effects->SetVisible(handle, show);
}

// Moves the live effects along their circle; dt is in milliseconds, so 50 adds 6 degrees. The
// angles advance even while there is no effect manager.
void Player::UpdatePlayerAuraEffect(int dt)
{
    EffectManager* effects = EffectManager::s_instance.get();
    // The circle grows with the fish: a size factor of 2 gives a radius of 2.2.
    const float radius = kAuraRadius * m_sizeFactor;
    for (int i = 0; i < 3; ++i) {
        if (m_auraEffects[i] == -1)
            continue;
        m_auraAngles[i] += float(dt) * kAuraDegreesPerSecond / 1000.0f;
        if (m_auraAngles[i] >= 360.0f)
            m_auraAngles[i] -= 360.0f;
        if (!effects)
            continue;
        const float radians = m_auraAngles[i] * 0.017453292f;
        effects->SetPosition(m_auraEffects[i],
                             GetPosition() + vec3(std::sin(radians) * radius, 0, std::cos(radians) * radius));
    }
}

const char* const Player::_modelName[3] = {"model/npc/creature/goby_%02d/goby.bdae",
                                            "model/npc/creature/clown_%02d/clown.bdae",
                                            "model/npc/creature/clown_%02d/clown.bdae"};

// Builds the model path from the kind in value 5 and the level; the texture argument is left
// untouched. A value of 2 with level 5 gives index 1 and step 3, so the path holds "clown_03". The
// 64-bit steps keep the subtraction from overflowing at the smallest integers.
void Player::GetModelAndTextureName(std::string& model, std::string& /*texture*/)
{
    // Value 5 runs from 1 to 3; anything below takes the first fish.
    const int kind = int(std::clamp<int64_t>(int64_t(GetInt32Value(5)) - 1, 0, 2));
    // Every two levels share a step: levels 1 and 2 give 1, levels 3 and 4 give 2.
    const int step = int((int64_t(GetLevel()) - 1) / 2 + 1);
    char name[128];
    std::snprintf(name, sizeof name, _modelName[kind], step);
    model = name;
}

// The base class scales its own effects first; the aura handles are kept here and have to be
// scaled separately.
void Player::UpdateCurrentEffectsScale()
{
    GameUnit::UpdateCurrentEffectsScale();
    if (EffectManager* effects = EffectManager::s_instance.get())
        for (int handle : m_auraEffects)
            if (handle != -1)
                effects->SetScale(handle, vec3(m_sizeFactor, m_sizeFactor, m_sizeFactor));
}

// Handles go back to -1 even without a manager, which is what lets LoadPlayerAuraEffect create
// them again. The spell list and the angles are kept.
void Player::DestroyAuraEffects()
{
    EffectManager* effects = EffectManager::s_instance.get();
    for (int& handle : m_auraEffects) {
        if (handle != -1 && effects)
            effects->DestoryEffectInstance(handle);
        handle = -1;
    }
}
