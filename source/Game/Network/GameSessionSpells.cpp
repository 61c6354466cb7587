// Spells, loot and the hero's item slots from the wire: cast bars, spell visuals and missiles,
// eating, auras, spell damage, the loot list and the slots the server moves, counts and enchants.
#include "Common/profile/ErrorMessage.h"
#include "Game/Network/CGameSession.h"
#include "Game/data/SpellRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/Spell/SpellCastTarget.h"
#include "Game/game/Spell/SpellEffect.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/CombatLogMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "Game/game/entities/Actors/NPC.h"
#include "Game/game/entities/Actors/Object.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/SceneObjects.h"
#include "Game/game/entities/Actors/StateManager.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/Screens.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"

#include <array>
#include <memory>
#include <utility>

namespace {

// Sizes the three arrays in HandleLootPrizes; loot entries past it are read and dropped.
constexpr unsigned kSpellLootCapacity = 9;
// Slots 0 to 26 count as worn and 28 to 87 as bag. Slot 27 is in neither range, so a swap with it
// plays no equip sound.
constexpr int kSpellLastWornSlot = 26;
constexpr int kSpellFirstBagSlot = 28;
constexpr int kSpellLastBagSlot = 87;
// On this code and the next one the hero's failed cast keeps its cast time and visuals, though the
// error is still shown.
constexpr uint32_t kSpellErrorKeepsCast = 0x8008;
constexpr uint32_t kSpellErrorKeepsCastToo = 0x8009;
constexpr int kSpellUiSoundFailed = 4;

// The upper half of a GUID holds the kind that IsKindOf tests: 0x0000000500000007 gives 5.
uint32_t SpellKind(uint64_t guid)
{
    return uint32_t(guid >> 32);
}

// Every spell packet tells the skill button; true when there was one.
bool SpellAfterAttack(uint32_t spell)
{
    return ui::Match().SkillButtonAfterAttack(spell);
}

// Only computer-controlled players keep the flag in step with the server.
void SpellEndCasting(Unit& caster)
{
    if (IsKindOf(SpellKind(caster.GetGUID()), KIND_HERO))
        caster.m_casting = false;
}

// Effects are registered under the caster's GUID, so the unit itself isn't needed to remove them.
void SpellRemoveVisuals(uint64_t caster)
{
    if (SpellEffectMgr* effects = SpellEffectMgr::s_instance.get())
        effects->RemoveSpellEffectByGuid(caster);
}

void SpellReportError(uint32_t code)
{
    ui::Match().ErrorReported(GetErrorMessage(GErrorCode(code)));
}

// Reads count target GUIDs (as many as the packet holds).
void SpellSkipTargets(INetPacket& p, unsigned count)
{
    // A count of 5 with 20 bytes left reads two GUIDs and leaves the last four bytes.
    for (unsigned k = 0; k < count && p.Remaining() >= 8; ++k) {
        uint64_t skipped = 0;
        p >> skipped;
    }
}

// Missiles leave from the caster's right hand, or beside a caster without a model.
eng::core::vector3d<float> SpellMissileStart(const Unit& caster)
{
    const Model* model = caster.GetModel();
    const eng::core::vector3d<float> offset =
        model ? model->GetChildSceneNodeUIDOffset("Bip01_R_Hand") : eng::core::vector3d<float>(1, 1, 1);
    return caster.GetPosition() + offset;
}

// The storage's item in the slot when it carries the GUID; slot numbers past the storage match nothing.
Item* SpellItemInSlot(const ItemStorage& storage, uint32_t slot, uint64_t guid)
{
    // The slot stays unsigned for this test, so a wire value of 0xFFFFFFFF is refused here instead
    // of becoming -1 in the cast below.
    if (slot >= uint32_t(ItemStorage::kSlots)) {
        LOG_W("CGameSession: item slot %u outside the %d slots", slot, ItemStorage::kSlots);
        return nullptr;
    }
    Item* item = storage.GetItemInSlot(int(slot));
    // A slot holding a different item gives null, so callers don't change an item the packet did
    // not name.
    return item && item->GetGUID() == guid ? item : nullptr;
}

bool SpellIsWorn(int slot)
{
    return slot >= 0 && slot <= kSpellLastWornSlot;
}

bool SpellIsInBag(int slot)
{
    return slot >= kSpellFirstBagSlot && slot <= kSpellLastBagSlot;
}

} // namespace

// ---- spells ----

void CGameSession::HandleSpellStart(INetPacket& p)
{
    uint64_t casterGuid = 0;
    uint32_t spell = 0, castTime = 0, visual = 0;
    p >> casterGuid >> spell >> castTime >> visual;
    SpellCastTarget target;
    target.Init(p);
    // The button is told before the caster is looked up, so it reacts even when the caster isn't
    // found.
    SpellAfterAttack(spell);
    Unit* caster = ObjectServer::FindUnit(casterGuid);
    if (!caster)
        return;
    // A cast time of 0 sets no cast time on the unit, but the visual below is still added.
    if (castTime != 0)
        caster->SetSpellCastTime(0, castTime, Unit::CAST_CAST, spell);
    // The third argument marks the stage: 1 for the start here, then 2 for the cast and 3 for each
    // target hit in HandleSpellGo.
    if (SpellEffectMgr* effects = SpellEffectMgr::s_instance.get())
        effects->AddSpellEffect(casterGuid, visual, 1, {0, 0, 0});
}

void CGameSession::HandleSpellGo(INetPacket& p)
{
    uint64_t casterGuid = 0;
    uint32_t spell = 0, visualId = 0;
    float missileParameter = 0;
    p >> casterGuid >> spell >> visualId >> missileParameter;
    SpellAfterAttack(spell);
    SpellCastTarget target;
    // The aimed target has to be decoded before the count, because the list of hit GUIDs comes
    // after it in the packet.
    target.Init(p);
    uint8_t count = 0;
    p >> count;
    Unit* caster = ObjectServer::FindUnit(casterGuid);
    if (!caster) {
        // Without a caster there is nothing to show, so the GUID list is only read past.
        SpellSkipTargets(p, count);
        return;
    }
    // The cast state is ended before the visual is looked up, so a missing row or effect manager
    // costs only the visuals and doesn't leave the caster casting.
    SpellEndCasting(*caster);
    caster->SetSpellCastTime(0, 0, Unit::CAST_CAST, spell);
    SpellVisual visual;
    SpellEffectMgr* effects = SpellEffectMgr::s_instance.get();
    if (!FindSpellRow(visualId, visual) || !effects)
        return;
    // The visual table has no column for a cast offset: the cast shows at the point the
    // server aimed it.
    const int handle = effects->AddSpellEffect(casterGuid, visualId, 2, {target.m_x, target.m_y, target.m_z});
    // Missile id 0 means the visual has no missile: the hit effect goes straight onto each listed
    // target.
    if (visual.missile() == 0) {
        for (unsigned k = 0; k < count && p.Remaining() >= 8; ++k) {
            uint64_t targetGuid = 0;
            p >> targetGuid;
            effects->AddSpellEffect(targetGuid, visualId, 3, {0, 0, 0});
        }
        return;
    }
    SpellVisualEffect missileRow;
    // A missile visual needs both its own effect row and a cast effect; handle 0 counts as no cast
    // effect.
    if (!FindSpellRow(visual.missile(), missileRow) || handle == 0) {
        SpellSkipTargets(p, count);
        return;
    }
    // Worked out once, so all missiles of this packet leave from the same point.
    const eng::core::vector3d<float> start = SpellMissileStart(*caster);
    // May be null; the missiles are then still launched, just not attached to the cast effect.
    SpellEffect* cast = effects->GetSpellEffect(handle);
    // The effect table holds no missile count: one missile per target.
    for (unsigned k = 0; k < count && p.Remaining() >= 8; ++k) {
        uint64_t targetGuid = 0;
        p >> targetGuid;
        // The GUID is already consumed, so an unknown target loses only its own missile and the
        // next one still lines up.
        if (!ObjectServer::FindUnit(targetGuid))
            continue;
        const int missile = effects->AddMissileEffect(casterGuid, targetGuid, visualId, missileParameter, start);
        if (cast)
            cast->AttachMissileEffect(missile);
    }
}

void CGameSession::HandleSpellInterrupt(INetPacket& p)
{
    uint64_t casterGuid = 0;
    uint32_t spell = 0;
    p >> casterGuid >> spell;
    Unit* caster = ObjectServer::FindUnit(casterGuid);
    if (!caster)
        return;
    // An interrupt undoes what HandleSpellStart set up: the casting state, the cast time, and the
    // visuals held under this GUID.
    SpellEndCasting(*caster);
    caster->SetSpellCastTime(0, 0, Unit::CAST_CAST, spell);
    SpellRemoveVisuals(casterGuid);
}

void CGameSession::HandleSpellCastFailed(INetPacket& p)
{
    uint64_t casterGuid = 0;
    uint32_t spell = 0, error = 0;
    p >> casterGuid >> spell >> error;
    // Kept for the sound at the end, which plays only if the failure concerned a skill button or a
    // known unit.
    const bool button = SpellAfterAttack(spell);
    Unit* caster = ObjectServer::FindUnit(casterGuid);
    if (caster) {
        StateManager* states = caster->GetStateManager();
        // The chant counts with or without the idle bit.
        const int action = states ? states->GetState(STATE_TYPE_ACTION) : 0;
        // Setting the idle bit on both sides makes a chant match whether or not it carries that
        // bit. An action with other bits set is left running.
        if ((action | ACTION_STATE_IDLE) == (ACTION_STATE_SPELL_CHANT | ACTION_STATE_IDLE))
            states->SetState(ACTION_STATE_IDLE, 0);
        bool keepCast = false;
        // Only the hero's own failures are reported to the player.
        if (caster == m_hero.get()) {
            caster->m_casting = false;
            SpellReportError(error);
            keepCast = error == kSpellErrorKeepsCast || error == kSpellErrorKeepsCastToo;
        }
        // keepCast can be true only for the hero. With error 0x8008 the hero's cast goes on, while
        // another unit's cast is ended.
        if (!keepCast) {
            caster->SetSpellCastTime(0, 0, Unit::CAST_CAST, spell);
            SpellRemoveVisuals(casterGuid);
        }
    }
    if (ui::Match().MatchMenuExists() && (button || caster))
        ui::Match().PlayUiSound(kSpellUiSoundFailed);
}

void CGameSession::HandleSpellChannelStart(INetPacket& p)
{
    uint64_t casterGuid = 0;
    uint32_t duration = 0;
    p >> casterGuid >> duration;
    // The channel packets carry no spell id, so 0 is passed as the spell.
    if (Unit* caster = ObjectServer::FindUnit(casterGuid))
        caster->SetSpellCastTime(duration, duration, Unit::CAST_CHANNEL, 0);
}

void CGameSession::HandleSpellChannelUpdate(INetPacket& p)
{
    uint64_t casterGuid = 0;
    uint32_t elapsed = 0, remaining = 0;
    p >> casterGuid >> elapsed >> remaining;
    Unit* caster = ObjectServer::FindUnit(casterGuid);
    if (!caster)
        return;
    caster->SetSpellCastTime(elapsed, remaining, Unit::CAST_CHANNEL, 0);
    // An update with nothing remaining ends the channel: the casting state is closed and the
    // caster's visuals are removed.
    if (remaining == 0) {
        SpellEndCasting(*caster);
        SpellRemoveVisuals(casterGuid);
    }
}

void CGameSession::HandleSpellEat(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    Unit* unit = ObjectMgr::FindUnit(guid);
    StateManager* states = unit ? unit->GetStateManager() : nullptr;
    if (!states)
        return;
    // Opcode 594 starts the eating; another opcode handled here stops it. The stop applies only
    // while the unit is still eating, so a late one doesn't cut off a newer action.
    if (p.GetOpcode() == 594)
        states->SetState(ACTION_STATE_EAT, int(unit->GetSoundIDByState(6)));
    else if (states->GetState(STATE_TYPE_ACTION) == ACTION_STATE_EAT)
        states->SetState(ACTION_STATE_IDLE, 0);
}

void CGameSession::HandleAuraAdd(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    // The rest of the packet is the aura, read by the unit itself; when the unit isn't found it
    // stays unread.
    if (Unit* unit = ObjectServer::FindUnit(guid))
        unit->LoadAndAddAura(p);
}

void CGameSession::HandleSpellDamageLog(INetPacket& p)
{
    auto log = std::make_unique<CombatLog>();
    uint32_t skipped = 0;
    // The skipped word sits between the target and the log type and must be read to keep the later
    // fields aligned.
    p >> log->sourceGuid >> log->targetGuid >> skipped >> log->logType >> log->value >> log->thirdGuid;
    // The time is taken from the local application clock on arrival, not from the packet.
    log->createTime = System::GetAppTime();
    Unit* target = ObjectMgr::FindUnit(log->targetGuid);
    if (!target)
        return;
    target->SetDefendResult(log->logType, log->sourceGuid, 300, 0);
    target->DisplayCombatLog(log.get(), true);
    // The death check comes after the result has been applied and displayed, so a target that is
    // dead by then makes no sound for type 20.
    if (log->logType == 20 && !target->IsDead())
        target->Play3DSfx(int(target->GetSoundIDByState(10)));
}

// ---- loot ----

void CGameSession::HandleLootPrizes(INetPacket& p)
{
    uint64_t source = 0;
    uint32_t money = 0;
    uint8_t count = 0;
    p >> source >> money >> count;
    // items owns the loot, while shown holds plain pointers to the same objects for the screen
    // call. Those pointers are good only until this handler returns.
    std::array<std::unique_ptr<Item>, kSpellLootCapacity> items;
    std::array<Item*, kSpellLootCapacity> shown{};
    std::array<uint32_t, kSpellLootCapacity> counts{};
    unsigned kept = 0;
    for (unsigned k = 0; k < count && p.Remaining() >= 8; ++k) {
        uint64_t skipped = 0;
        p >> skipped;
        auto item = std::make_unique<Item>();
        // An item's length is known only by reading it, so entries past the capacity are loaded as
        // well. With a count of 11, entries 0 to 8 are kept, and 9 and 10 are read, logged and
        // dropped.
        item->LoadFromCreatePacket(p);
        uint32_t itemCount = 0;
        p >> itemCount;
        if (kept == kSpellLootCapacity) {
            LOG_W("CGameSession: loot entry %u past the %u the list holds dropped", k, kSpellLootCapacity);
            continue;
        }
        // The count and the item share the index kept, which moves on only once both are stored.
        counts[kept] = itemCount;
        shown[kept] = item.get();
        items[kept++] = std::move(item);
    }
    // With no entries announced and no money, no list opens and the hero's posture stays. Money
    // alone is enough to open it.
    if (count == 0 && money == 0)
        return;
    ui::Match().LootListed(shown.data(), counts.data(), kept, source, money);
    if (m_hero)
        m_hero->GetStateManager()->SetState(POSTURE_STATE_LOOT, 0);
}

void CGameSession::HandleLootItemRemove(INetPacket& p)
{
    uint64_t skipped = 0, item = 0;
    uint32_t index = 0;
    p >> skipped >> index >> item;
    ui::Match().LootItemRemoved(int(index), item);
}

void CGameSession::HandleLootState(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t state = 0;
    p >> guid >> state;
    // A GUID of NPC kind ends here whether or not the unit is found, and doesn't go on to the
    // scene object lookup.
    if (IsKindOf(SpellKind(guid), KIND_NPC)) {
        // The cast gives null both for a missing unit and for one that is not an NPC.
        if (auto* npc = dynamic_cast<NPC*>(ObjectServer::FindUnit(guid)))
            npc->m_lootState = state;
        return;
    }
    ObjectServer* server = ObjectServer::s_instance.get();
    SceneObject* object = server && IsKindOf(SpellKind(guid), KIND_UNIT) ? server->GetSceneObject(guid) : nullptr;
    if (object)
        object->m_lootState = state;
}

// ---- the hero's item slots ----

void CGameSession::HandleItemChangeSlot(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t slot = 0, newSlot = 0;
    p >> guid >> slot >> newSlot;
    ItemStorage* storage = m_hero ? m_hero->GetItemStorage() : nullptr;
    if (!storage)
        return;
    // The named slot is tried first. If it is out of range or holds another item, the whole
    // storage is searched by GUID, and the move starts from the slot where the item really is:
    // told 30 to 35 with the item in 32, it swaps 32 and 35.
    Item* item = slot < uint32_t(ItemStorage::kSlots) ? SpellItemInSlot(*storage, slot, guid) : nullptr;
    if (!item)
        item = storage->GetItemByGuid(guid);
    // SwapItem refuses a new slot past the storage before anything moves.
    if (item && newSlot < uint32_t(ItemStorage::kSlots) && storage->SwapItem(item->m_slot, int(newSlot)))
        m_hero->SynchroBagItems();
}

void CGameSession::HandleItemSwapSlot(INetPacket& p)
{
    uint64_t guid = 0, otherGuid = 0;
    uint32_t slot = 0, otherSlot = 0;
    p >> guid >> slot >> otherGuid >> otherSlot;
    ItemStorage* storage = m_hero ? m_hero->GetItemStorage() : nullptr;
    // Both slots are checked before the storage is touched, since otherSlot goes directly to
    // GetItemInSlot.
    if (!storage || slot >= uint32_t(ItemStorage::kSlots) || otherSlot >= uint32_t(ItemStorage::kSlots))
        return;
    Item* item = SpellItemInSlot(*storage, slot, guid);
    // An empty other slot is allowed and makes the swap a plain move; otherGuid is compared only
    // when an item is there.
    Item* other = storage->GetItemInSlot(int(otherSlot));
    if (!item || (other && other->GetGUID() != otherGuid)) {
        LOG_W("CGameSession: swap of slots %u and %u does not match their items", slot, otherSlot);
        return;
    }
    // A refused swap plays no sound and doesn't synchronise the bag.
    if (!storage->SwapItem(int(slot), int(otherSlot)))
        return;
    // The sound follows the item that began in slot. From 5 to 40 it leaves the worn range and
    // passes false; from 40 to 5 it is put on and passes true. Moves within one range are silent.
    if (SpellIsWorn(int(slot)) && SpellIsInBag(int(otherSlot)))
        ui::Match().PlayEquipSound(item, false);
    else if (SpellIsInBag(int(slot)) && SpellIsWorn(int(otherSlot)))
        ui::Match().PlayEquipSound(item, true);
    m_hero->SynchroBagItems();
}

void CGameSession::HandleEquipAppearance(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    auto* player = dynamic_cast<Player*>(ObjectServer::FindUnit(guid));
    // Both the object's class and the GUID's kind must say player before the appearance is read.
    if (!player || !IsKindOf(SpellKind(guid), KIND_PLAYER))
        return;
    // The appearance must be loaded first, because the model reloaded on the next line is chosen
    // from it.
    player->LoadEquipAppearanceFromPacket(p);
    player->ReloadPlayerModel(player->AppearanceModel(), -1, false);
    // The hero's packet goes on with character stats, read after the appearance; for another
    // player nothing more is read.
    if (player == m_hero.get())
        m_hero->LoadFromCharacterStatsPacket(p);
}

void CGameSession::HandleEquipRespon(INetPacket& p)
{
    uint32_t code = 0;
    p >> code;
    if (!m_hero)
        return;
    // Only the success code is followed by character stats. Any other value is an error number and
    // is shown as its message.
    if (code == uint32_t(ItemStorage::RESULT_DONE))
        m_hero->LoadFromCharacterStatsPacket(p);
    else
        SpellReportError(code);
}

void CGameSession::HandleItemUpdateCount(INetPacket& p)
{
    uint32_t slot = 0, count = 0;
    uint64_t guid = 0;
    p >> slot >> guid >> count;
    ItemStorage* storage = m_hero ? m_hero->GetItemStorage() : nullptr;
    Item* item = storage ? SpellItemInSlot(*storage, slot, guid) : nullptr;
    if (!item)
        return;
    // The count is kept as the item's value 3; the screens are told afterwards so that they read
    // the new number.
    item->SetU32Value(3, count);
    ui::Match().ItemCountsChanged();
}

void CGameSession::HandleItemUpdateBind(INetPacket& p)
{
    uint32_t slot = 0, bind = 0;
    uint64_t guid = 0;
    p >> slot >> guid >> bind;
    ItemStorage* storage = m_hero ? m_hero->GetItemStorage() : nullptr;
    // The bind state is the item's value 7, changed only when both slot and GUID match.
    if (Item* item = storage ? SpellItemInSlot(*storage, slot, guid) : nullptr)
        item->SetU32Value(7, bind);
}

void CGameSession::HandleItemError(INetPacket& p)
{
    uint32_t code = 0;
    p >> code;
    SpellReportError(code);
}

void CGameSession::HandleItemEnchance(INetPacket& p)
{
    uint32_t slot = 0, property = 0, duration = 0;
    uint64_t guid = 0;
    p >> slot >> guid >> property >> duration;
    ItemStorage* storage = m_hero ? m_hero->GetItemStorage() : nullptr;
    // The wire gives a duration, and the item stores an end time: at clock 1,000,000 ms a duration
    // of 5,000 is stored as 1,005,000.
    if (Item* item = storage ? SpellItemInSlot(*storage, slot, guid) : nullptr)
        item->SetSpellProperty(int(property), int(duration + System::CurrentTimeMillis()));
}

void CGameSession::HandleItemEnchanceRemove(INetPacket& p)
{
    uint32_t slot = 0;
    uint64_t guid = 0;
    p >> slot >> guid;
    ItemStorage* storage = m_hero ? m_hero->GetItemStorage() : nullptr;
    // Property 0 with time 0 clears what HandleItemEnchance set.
    if (Item* item = storage ? SpellItemInSlot(*storage, slot, guid) : nullptr)
        item->SetSpellProperty(0, 0);
}
