/*
 * Keeps preview models ready for menus without making a lookup wait for a load. A caller describes
 * a store entry through the key helpers and asks the pool; a hit refreshes the entry's last use, a
 * miss only fills the single pending slot. Update later hands that slot to CreateModel, which
 * makes room, picks a builder by key type and measures the result. As a newer miss replaces an
 * older one, callers have to keep asking until their model appears. The pool owns its models, so a
 * returned pointer lasts only until that entry is evicted or the pool is cleared.
 */
#include "Game/game/ModelPool.h"

#include "EffectEditor/Efflib/EffectImpl.h"
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelRowEffects.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/TableCache.h"
#include "base/thread/Logger.h"
#include "eng/os/Timer.h"
#include "eng/scene/ISceneNode.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <tuple>

namespace model_pool {

template <class Row>
const Row* TableRow(uint32_t id)
{
    CTableCache<Row>* table = DatabaseMgr::GetTable<Row>();
    return table ? table->GetEntry(int(id)) : nullptr;
}

// A race's fish display row (the race's column 4 names it).
const CreatureDisplayInfo* RaceDisplay(uint32_t raceId)
{
    const CharacterRace* race = TableRow<CharacterRace>(raceId);
    return race ? TableRow<CreatureDisplayInfo>(race->displayId) : nullptr;
}

// The update slots a suit's goods fill, and the appearance word each one sets.
struct SuitSlot {
    int updateSlot;
    int word;
};
// Each pair is an update slot and an index into the 30 appearance words, so goods for slot 53 set
// word 11. A new pair must keep its index below 30, because GetSuitModelAPF writes through it
// unchecked.
constexpr SuitSlot kSuitSlots[] = {{41, 4},  {42, 22}, {43, 5},  {44, 6},  {45, 7},  {46, 8},  {47, 9},
                                   {48, 10}, {53, 11}, {57, 24}, {58, 18}, {59, 19}, {67, 20}, {60, 21},
                                   {61, 23}, {62, 25}, {63, 26}, {64, 27}, {65, 28}, {66, 29}};

// The fish's idle turn, its skin and expression, and the model row's effects.
Model* FinishFish(CAvatarModel* fish, const CreatureDisplayInfo& display, const CreatureModelData& row)
{
    fish->StartAnim("idle", true, 150, false);
    fish->ChangeSkinAndExpressionTexture(display);
    AttachRowEffects(*fish, row);
    return fish;
}

} // namespace model_pool

using namespace model_pool;

AvatarPlayerFeature DefaultSuitAppearance()
{
    AvatarPlayerFeature f{};
    f.bodyIndex = f.faceIndex = f.hairIndex = f.hairColorIndex = 1;
    return f;
}

// Keys that differ only in appearance or spin share one entry, so whichever was created first
// supplies the model for both.
bool ModelPoolKey::operator<(const ModelPoolKey& other) const
{
    return std::tie(type, identity, displayId, raceId) <
           std::tie(other.type, other.identity, other.displayId, other.raceId);
}

int ModelPoolKey::GetModelType(const Store* store)
{
    // A fish previews whatever the goods count says; items need at least one good.
    if (!store)
        return 3;
    if (store->goodsKind[0] == 1)
        return 0;
    // With goods kind 0, one good gives 1 and three goods give 2; zero goods fall through to 3.
    if (store->goodsKind[0] == 0 && store->GoodsInUse() > 0)
        return store->GoodsInUse() == 1 ? 1 : 2;
    return 3;
}

bool ModelPoolKey::GetModelIdentity(int kind, int id, ModelPoolKey& key)
{
    uint32_t displayId = 0;
    if (kind == 1) {
        const ItemDisplayInfo* row = TableRow<ItemDisplayInfo>(uint32_t(id));
        displayId = row ? row->model() : 0;
    } else if (kind == 0) {
        const CreatureDisplayInfo* row = RaceDisplay(uint32_t(id));
        displayId = row ? row->modelId() : 0;
    }
    // Zero stands both for a missing row and for a row that names no model. The key is written
    // only past this test, and its race and appearance are left for the caller to fill.
    if (displayId == 0)
        return false;
    key.type = kind;
    key.identity = id;
    key.displayId = displayId;
    return true;
}

// Each item good is followed from its prototype's type to an equip slot, then an update slot, then
// an appearance word. When two goods fill the same slot, the later one wins.
AvatarPlayerFeature ModelPoolKey::GetSuitModelAPF(const Store* store)
{
    AvatarPlayerFeature f = DefaultSuitAppearance();
    uint32_t items[std::size(kSuitSlots)] = {};
    for (uint32_t i = 0; store && i < store->GoodsInUse(); ++i) {
        const ItemPrototype* proto = store->goodsKind[i] == 0 ? TableRow<ItemPrototype>(uint32_t(store->goodsId[i])) : nullptr;
        const unsigned equip = proto ? ItemPrototype::GetValidEquipSlotByType(proto->c4_13[7]) : 0xFFFFFFFFu;
        // Goods of another kind, without a prototype or without an equip slot end up as -1, which
        // matches no pair in the table.
        const int update = equip != 0xFFFFFFFFu ? Player::GetU32SlotByEquipSlot(int(equip)) : -1;
        for (size_t s = 0; s < std::size(kSuitSlots); ++s)
            if (kSuitSlots[s].updateSlot == update)
                items[s] = uint32_t(store->goodsId[i]);
    }
    uint32_t words[30];
    static_assert(sizeof words == sizeof f);
    std::memcpy(words, &f, sizeof words);
    // Every listed word is written, so a slot that no good fills becomes 0.
    for (size_t s = 0; s < std::size(kSuitSlots); ++s)
        words[kSuitSlots[s].word] = items[s];
    std::memcpy(&f, words, sizeof f);
    return f;
}

// Only the first good decides the suit's race. If it names none, the session's own character is
// tried, then the aquarium's first fish when that unit is not found; a unit that is not a Player
// leaves the race unchanged.
int ModelPoolKey::GetGoodsSuitTargetRaceId(const Store* store)
{
    if (!store)
        return 0;
    const ItemPrototype* proto = TableRow<ItemPrototype>(uint32_t(store->goodsId[0]));
    int race = proto ? int(proto->raceId) : 0;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (race > 0 || !objects)
        return race;
    CGameSession* session = CGameSession::s_instance.get();
    Unit* unit = session ? objects->GetUnit(session->m_characterGuid) : nullptr;
    if (!unit)
        if (Aquarium* tank = Aquarium::s_instance.get())
            unit = objects->GetUnit(tank->GetFirstFish());
    if (const Player* fish = dynamic_cast<const Player*>(unit))
        race = int(fish->m_race);
    return race;
}

void ReferredModel::InitBBoxCenterAndRadius()
{
    if (!model)
        return;
    // The pose is reset before measuring, otherwise the box would depend on where the model last
    // stood.
    model->SetPosition(eng::core::vector3d<float>(0, 0, 0));
    model->SetRotation(eng::core::quaternion());
    model->ForceUpdateBoundingBox();
    const eng::core::aabbox3d<float> box = model->GetBoundingBox();
    center = (box.MinEdge + box.MaxEdge) / 2.0f;
    const eng::core::vector3d<float> extent = box.MaxEdge - box.MinEdge;
    // This is the full largest side, not half of it: a box from (-2,-1,0) to (4,1,3) gives centre
    // (1,0,1.5) and radius 6. The 0.1 floor keeps an empty box from yielding 0.
    radius = std::max({extent.X, extent.Y, extent.Z, 0.1f});
}

ModelPool::~ModelPool()
{
    Clear();
}

void ModelPool::Clear()
{
    for (auto& entry : m_models)
        delete entry.second.model;
    m_models.clear();
    m_pending = ModelPoolKey();
}

void ModelPool::Update(int)
{
    // The counter runs 1, 2, 3, 4, 0, so at most one model is loaded in five calls.
    m_frame = (m_frame + 1) % kCreationTurn;
    if (m_frame == 0)
        CreateModel();
}

Model* ModelPool::GetModel(ModelPoolKey key)
{
    ReferredModel* entry = key.IsValid() ? GetModelInfo(key) : nullptr;
    return entry ? entry->model : nullptr;
}

ReferredModel* ModelPool::GetModelInfo(ModelPoolKey key)
{
    auto it = m_models.find(key);
    if (it == m_models.end()) {
        SetModelIdentityToCreate(key);
        return nullptr;
    }
    it->second.lastUse = eng::os::Timer::getRealTime();
    return &it->second;
}

void ModelPool::SetModelIdentityToCreate(ModelPoolKey key)
{
    if (m_models.count(key))
        return;
    m_pending = key;
    // Asking again for the same key moves this time forward, which EvictForPending compares with
    // the entries' last use.
    m_pendingTime = eng::os::Timer::getRealTime();
}

bool ModelPool::EvictForPending()
{
    if (m_models.size() < kMaxModels)
        return true;
    auto oldest = m_models.begin();
    for (auto it = m_models.begin(); it != m_models.end(); ++it)
        if (it->second.lastUse < oldest->second.lastUse)
            oldest = it;
    // If even the oldest entry was used at or after the request, all are still in use and none is
    // given up. With a request at 5200, an oldest use of 5000 is evicted and one of 5200 is not.
    // Entries not yet looked up hold 0 and go first.
    if (oldest->second.lastUse >= m_pendingTime)
        return false;
    delete oldest->second.model;
    m_models.erase(oldest);
    return true;
}

void ModelPool::CreateModel()
{
    if (!m_pending.IsValid())
        return;
    const ModelPoolKey key = m_pending;
    // The slot is emptied before eviction is tried, so a dropped request is not retried until a
    // caller asks again.
    m_pending = ModelPoolKey();
    if (!EvictForPending()) {
        m_pendingTime = 0;
        return;
    }
    // The entry stays even when the builder returns null. Later lookups then find it and do not
    // request the failing model again while it remains pooled.
    ReferredModel& entry = m_models[key];
    entry = ReferredModel();
    entry.model = key.type == 2 ? CreateSuitModel(key)
                  : key.type == 1 ? CreateAvatarModel(key)
                  : key.type == 0 ? CreateCharacterModel(key)
                                  : nullptr;
    if (!entry.model && key.type != 3)
        LOG_E("model preview %d/%d (model row %u) could not be made", key.type, key.identity, key.displayId);
    entry.InitBBoxCenterAndRadius();
}

// The race's display row supplies skin and expression, while the key's model row supplies the file
// and effects. The fish is deleted here if loading fails; otherwise it passes to the caller.
Model* ModelPool::CreateCharacterModel(const ModelPoolKey& key)
{
    const CreatureDisplayInfo* display = RaceDisplay(uint32_t(key.identity));
    const CreatureModelData* row = display ? TableRow<CreatureModelData>(key.displayId) : nullptr;
    if (!row)
        return nullptr;
    auto* fish = new CAvatarModel(AVATAR_MODEL_DEFAULT);
    if (!fish->LoadModel(row->modelFile().c_str(), false, nullptr)) {
        delete fish;
        return nullptr;
    }
    return FinishFish(fish, *display, *row);
}

Model* ModelPool::CreateSuitModel(const ModelPoolKey& key)
{
    const CreatureDisplayInfo* display = RaceDisplay(uint32_t(key.raceId));
    const CreatureModelData* row = display ? TableRow<CreatureModelData>(display->modelId()) : nullptr;
    if (!row)
        return nullptr;
    auto* fish = new CAvatarModel(AVATAR_MODEL_DEFAULT);
    AvatarPlayerFeature appearance = key.appearance;
    // The body is built from the appearance words and the key's model row; the race's own model
    // row serves only for the effects. Success needs both a result of 1 and a root node.
    if (fish->GenerateApperance(appearance, int(key.displayId), -1, ANIM_BLEND_NONE, false, "idle") != 1 ||
        !fish->GetRootNode()) {
        delete fish;
        return nullptr;
    }
    return FinishFish(fish, *display, *row);
}

Model* ModelPool::CreateAvatarModel(const ModelPoolKey& key)
{
    const ItemDisplayInfo* display = TableRow<ItemDisplayInfo>(uint32_t(key.identity));
    const ItemModelData* row = display && display->model() != 0 ? TableRow<ItemModelData>(display->model()) : nullptr;
    if (!row)
        return nullptr;
    auto* item = new Model();
    if (!item->LoadModel(row->modelFile().c_str(), false, nullptr)) {
        delete item;
        return nullptr;
    }
    item->SetLoopAnimCtrlTime(0);
    // A row without a texture keeps the model's own: an empty name would only ask for the folder.
    if (!display->texture().empty())
        item->ChangeTexture("item", ("texture/" + display->texture()).c_str());
    AttachRowEffects(*item, *row);
    item->GetRootNode()->setFlag(eng::scene::ISceneNode::NODE_ANIMATED, true);
    return item;
}
