// Emotes, creature effects and expressions the server makes units play, and the chat's
// expression sent to another player.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/NPC.h"
#include "Game/game/entities/Actors/Object.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/network/NetPacket.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "Game/strings/MenuText.h"

#include <cstring>

namespace {

// Plays what the server asks of a unit: an animation, an effect or a facial expression, and sends
// the chat's expression to another player. The packet's GUID is checked for its kind first, then
// the unit is looked up, and ids are turned into names through the creature tables. A missing unit
// or a missing animation or effect row ends the handler quietly. HandleSyncExpression looks in
// ObjectMgr, the other handlers in ObjectServer.
constexpr int kExpressionSentText = 1181;

bool EmoteGuidIsUnit(uint64_t guid)
{
    return IsKindOf(uint32_t(guid >> 32), KIND_SUBSTANCE);
}

// Shown, with a model that is not fading.
bool ShowsSteadyModel(const Unit& unit)
{
    const Model* model = unit.GetModel();
    return unit.IsVisible() && model && model->FadeState() == 0;
}

template <class Row>
const Row* EmoteTableRow(uint32_t id)
{
    CTableCache<Row>* table = DatabaseMgr::GetTable<Row>(true, false, false);
    // A missing table and a missing row both give null, so callers need only one check.
    return table ? table->GetEntry(id) : nullptr;
}

} // namespace

void CGameSession::SendUseEffectExpression(const _UserId& target, const char* text, unsigned expression, bool flag)
{
    // A null text goes out as an empty string, so the packet has the same fields either way.
    Send(154, target, uint32_t(expression), uint8_t(flag ? 1 : 0), text ? text : "");
}

void CGameSession::HandleUseEffectExpression(INetPacket& p)
{
    uint8_t result = 0;
    p >> result;
    // Result 0 is success and shows the notice; other results show nothing.
    if (result == 0)
        sessionui::ShowNotice(MenuText(kExpressionSentText));
}

void CGameSession::HandleEmote(INetPacket& p)
{
    uint64_t guid = 0, targetGuid = 0;
    uint32_t animation = 0, skipped = 0;
    uint8_t secondary = 0;
    p >> guid >> targetGuid >> animation >> skipped >> secondary;
    if (!EmoteGuidIsUnit(guid))
        return;
    Unit* unit = ObjectServer::FindUnit(guid);
    if (!unit)
        return;
    // The unit turns to its target even if the checks below then stop the animation. Without a
    // target it keeps its direction.
    if (Unit* target = ObjectServer::FindUnit(targetGuid)) {
        if (IsKindOf(uint32_t(guid >> 32), KIND_NPC)) {
            if (auto* creature = dynamic_cast<NPC*>(unit))
                creature->FaceTowards(target);
        } else {
            eng::core::vector3d<float> towards = target->GetPosition() - unit->GetPosition();
            // The length test avoids dividing by zero when both stand on the same spot. Otherwise
            // the offset becomes a unit vector: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
            if (towards.getLength() != 0)
                towards.normalize();
            unit->SetDirection(towards, 0);
        }
    }
    if (!ShowsSteadyModel(*unit))
        return;
    const CreatureAnimation* row = EmoteTableRow<CreatureAnimation>(animation);
    if (!row)
        return;
    // The flag chooses the animation slot; the row only supplies the name.
    if (secondary)
        unit->SetSecAnm(row->name().c_str());
    else
        unit->SetPrimAnm(row->name().c_str());
}

void CGameSession::HandlePlayEffect(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t effectId = 0, dummyId = 0;
    p >> guid >> effectId >> dummyId;
    if (!EmoteGuidIsUnit(guid) || !IsKindOf(uint32_t(guid >> 32), KIND_UNIT))
        return;
    auto* unit = dynamic_cast<GameUnit*>(ObjectServer::FindUnit(guid));
    const CreatureEffect* effect = unit ? EmoteTableRow<CreatureEffect>(effectId) : nullptr;
    if (!effect || !unit->IsVisible() || !unit->GetModel())
        return;
    // The dummy is optional: without a row the effect is still created, with a null dummy name.
    const CreatureDummy* dummy = EmoteTableRow<CreatureDummy>(dummyId);
    unit->CreateEffectOnUnit(effect->c1.c_str(), dummy ? dummy->c1.c_str() : nullptr);
}

// Another player's eyes as its own client chose them; the hero's own choice never comes back to it,
// and computer players keep the eyes this client gives them.
void CGameSession::HandleSyncExpression(INetPacket& p)
{
    uint64_t guid = 0;
    uint32_t expression = 0;
    p >> guid >> expression;
    const ObjectMgr* drawn = ObjectMgr::s_instance.get();
    // The kind is compared for equality, not with IsKindOf, so kinds derived from the player, such
    // as the hero's, are turned away.
    if (!drawn || guid == drawn->GetHeroGuid() || uint32_t(guid >> 32) != KIND_PLAYER)
        return;
    if (auto* unit = dynamic_cast<GameUnit*>(drawn->GetUnit(guid)))
        unit->SetCurExpression(int(expression), false);
}
