#pragma once
// The movement of a unit as game packets carry it.
#include <cstdint>

class INetPacket;

struct MoveInfo {
    uint64_t unitId = 0;
    float x = 0, y = 0, z = 0;
    float yaw = 0, pitch = 0;
    // Not in the body: the hero's direction angle (-1000 without a hero) and a spare value.
    float heroDirection = 0;
    int32_t spare = 0;
    float speed = 0;
    float dirX = 0, dirY = 0, dirZ = 0;

    // Reads the body; always 1.
    int init(INetPacket& in);
    // Appends the body: 29 bytes when standing still, 45 when moving.
    void write(INetPacket& out) const;
};
