/*
 * Reads and writes a unit's movement in one wire order, with speed and direction present only when
 * the moving byte is nonzero.
 */
#include "Game/data/MoveInfo.h"

#include "base/network/NetPacket.h"

int MoveInfo::init(INetPacket& in)
{
    in >> unitId >> x >> y >> z >> yaw >> pitch;
    uint8_t moving = 0;
    in >> moving;
    if (moving != 0) {
        in >> speed >> dirX >> dirY >> dirZ;
    } else {
        speed = 0;
        dirX = dirY = dirZ = 0;
    }
    return 1;
}

void MoveInfo::write(INetPacket& out) const
{
    out << unitId << x << y << z << yaw << pitch;
    double s = speed;
    // A speed within 0.000001 of zero counts as standing still, and the direction is then not sent
    // either.
    uint8_t moving = (s > -0.000001 && s < 0.000001) ? 0 : 1;
    out << moving;
    if (moving)
        out << speed << dirX << dirY << dirZ;
}
