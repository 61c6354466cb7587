// A unit's throws: the server's 2393 makes the bullet on the thrower, and the unit a bullet
// reaches reports it with 2406.
#include "Game/game/entities/Actors/GameUnit.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/GameItemBullet.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "eng/scene/ISceneNode.h"

namespace {
// The components are read one statement at a time, because the order in which call arguments are
// evaluated is not fixed and X, Y and Z must leave the stream in that order.
eng::core::vector3d<float> ReadShotVector(INetPacket& packet)
{
    float v[3] = {};
    for (float& f : v)
        packet >> f;
    return {v[0], v[1], v[2]};
}

// The start at the thrower's launch node when its body shows and has one.
eng::core::vector3d<float> ShotStart(const GameUnit& shooter, const eng::core::vector3d<float>& start)
{
    if (!shooter.m_pModel || shooter.ModelCulled())
        return start;
    eng::scene::ISceneNode* node = shooter.m_pModel->FindNamedNode("bullet_shoot");
    return node ? node->getAbsolutePosition() : start;
}
} // namespace

// Item, start, scale and direction are read unconditionally; the fields after them are optional. A
// bullet is made only when the item has a row whose c37_40[3] is 1.
void GameUnit::HandleShootBullet(INetPacket& packet)
{
    uint32_t item = 0;
    packet >> item;
    // The packet's start is read even when the launch node replaces it, since scale and direction
    // follow it in the stream.
    const vec3 start = ShotStart(*this, ReadShotVector(packet));
    const vec3 scale = ReadShotVector(packet);
    const vec3 dir = ReadShotVector(packet);
    CTableCache<NPCPrototype>* table = DatabaseMgr::GetTable<NPCPrototype>(true, false, false);
    const NPCPrototype* row = table ? table->GetEntry(int(item)) : nullptr;
    if (!row || row->c37_40[3] != 1)
        return;
    // The throw's speed goes to the bullet; the cached row stays as the table has it.
    float speed = -1.0f;
    uint32_t value = 0;
    // Each trailing field is read only if enough bytes remain, in the order speed, bullet id,
    // parameter, facing byte. With 9 bytes left, speed and id are read, the parameter keeps 0 and
    // the last byte becomes the facing flag. Without a speed the bullet gets -1.
    if (packet.Remaining() >= 4) {
        packet >> value;
        speed = float(value);
    }
    uint32_t bulletId = 0;
    uint32_t parameter = 0;
    uint8_t face = 0;
    if (packet.Remaining() >= 4)
        packet >> bulletId;
    if (packet.Remaining() >= 4)
        packet >> parameter;
    if (packet.Remaining() >= 1)
        packet >> face;
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    if (!mgr)
        return;
    // Allocated only after the manager is known to exist, so the early return above leaves nothing
    // behind.
    auto* bullet = new GameItemBullet(GetGUID(), int(item), start, scale, dir, row, bulletId, speed);
    bullet->m_triggerParam = int(parameter);
    mgr->AddGameItemBullet(bullet);
    CGameSession* session = CGameSession::s_instance.get();
    if (session && session->m_client.GetCurUser().IsObserver() && mgr->GetFocusHeroGuid() == GetGUID() &&
        ItemReachesProtected(int(item)))
        ++g_iHitSumTimes;
    // The face target is dropped first, otherwise FaceAfterStep would turn a computer creature
    // back to it on a later step.
    if (face) {
        m_faceTarget = false;
        m_faceTargetGuid = 0;
        SetDirection(bullet->m_dir, 0);
    }
}

// Called on the unit that was reached, so the first GUID is the one hit and the second the
// thrower. The receiver depends on this field order and on the widths the casts give.
void GameUnit::SendHitBullet(const GameItemBullet* bullet)
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!bullet || !session)
        return;
    CNetPacket<64> out(2406);
    out << GetGUID() << bullet->m_shooterGuid << uint32_t(bullet->m_itemId) << uint32_t(bullet->m_timingClass)
        << bullet->m_bulletId;
    session->SendGamePacket(out);
}
