// The hero's game items: throwing or using one and the use-item request.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/network/NetPacket.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <algorithm>
#include <initializer_list>

// Turns the use of an item into a request to the server. UseGameItem checks the type, leaves the
// marker request that UpdateThrowItemAciton serves, and works out the start, scale and third
// vector, which SendUseItemRequest then writes in a fixed order. The counter here grows when an
// item is used, before anything is sent, so it does not mean a confirmed hit.
int g_iHitSumTimes = 0;

namespace {
constexpr uint16_t kUseItemCode = 2392;
constexpr int kLastItemType = 94;

bool ItemsContain(std::initializer_list<int> list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Attacking items count towards the hit total in the modes that score them.
bool CountsAsHit(const Hero& hero, int itemType)
{
    // While the hero has one of these effects, no use is counted, whatever the item or mode.
    for (int bit : {5, 17, 23, 37, 45, 69, 71, 84, 89})
        if (hero.HasEffect(static_cast<unsigned>(bit)))
            return false;
    const Game* game = Game::getInstance();
    const int mode = game ? const_cast<Game*>(game)->GetGameModeID() : 0;
    if (!ItemsContain({19, 20, 23, 25}, mode))
        return false;
    return ItemsContain({29, 30, 31, 32, 33, 35, 36, 41, 48, 50, 51, 52, 53, 54, 69, 70, 72, 83, 85, 88, 89, 90},
                        itemType);
}

void ItemWriteVec(INetPacket& out, const eng::core::vector3d<float>& v)
{
    out << v.X << v.Y << v.Z;
}
} // namespace

void Hero::UseGameItem(int useType, int itemType, const vec3& target)
{
    if (itemType < 0 || itemType > kLastItemType)
        return;
    // A hero shown as a stand-in body marks no landing point.
    if (!m_savedModel) {
        m_markerShowRequest = true;
        m_markerPlaceRequest = true;
        m_markerPos = target;
    }
    if (CountsAsHit(*this, itemType))
        ++g_iHitSumTimes;
    vec3 start = GetPosition();
    vec3 direction = target - start;
    // A target on the hero's own spot leaves the direction at zero.
    if (direction.getLength() != 0)
        direction.normalize();
    vec3 scale(1, 1, 1);
    const PlayGround* ground = m_pPlayGround;
    if (!ground && ObjectServer::s_instance)
        ground = ObjectServer::s_instance->GetPlayGround();
    const GameItemRecord* record = ground ? ground->GetItemRecord(itemType) : nullptr;
    // A size of 150 scales by 1.5; no record or a size of 0 keeps 1.
    if (record && record->sizePercent != 0) {
        const float s = static_cast<float>(record->sizePercent) * 0.01f;
        scale = {s, s, s};
    }
    // Records with directional 0 send the target point itself; others, and items without a record,
    // send the unit direction.
    const vec3 third = (record && record->directional == 0) ? target : direction;
    // Moves the start ahead by the way covered in twice the ping: speed 5 at ping 100 gives 1. The
    // direction was taken from the unmoved position before this.
    if (!m_forceCollision)
        start += GetDirection() * (GetSpeed() * static_cast<float>(GetPing()) * 2.0f * 0.001f);
    SendUseItemRequest(start, scale, third, itemType, useType);
}

void Hero::SendUseItemRequest(const vec3& start, const vec3& scale, const vec3& third, int itemType,
                              int useType) const
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    CNetPacket<64> out(kUseItemCode);
    out << m_guid << static_cast<int32_t>(itemType);
    ItemWriteVec(out, start);
    ItemWriteVec(out, scale);
    ItemWriteVec(out, third);
    out << static_cast<int32_t>(useType);
    session->SendUseItemRequest(out);
    // Reached only when a session took the request, so the tutorial does not note an unsent item.
    if (TuitionParser* parser = TuitionParser::s_instance.get())
        parser->m_usedItemType = itemType;
}
