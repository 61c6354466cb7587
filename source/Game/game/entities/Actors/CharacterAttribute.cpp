/*
 * Unpacks the server's attribute values into cells, then derives two averages from the cells just
 * filled. The wire order steps over the two derived cells, 25 and 36, so no incoming value lands
 * there.
 */
#include "Game/game/entities/Actors/CharacterAttribute.h"

#include "base/network/NetPacket.h"

#include <cstring>

int CharacterAttribute::CellOfWireValue(int wire)
{
    if (wire <= 24)
        return wire;
    if (wire == 31)
        return 33;
    if (wire == 32)
        return 32;
    // Wire 25 to 30 go to cells 26 to 31, and 33 and 34 to cells 34 and 35, which leaves cell 25
    // free. From wire 35 on, cell 36 is skipped too, so wire 58 ends in cell 60, the last one.
    if (wire <= 34)
        return wire + 1;
    return wire + 2;
}

float CharacterAttribute::FloatValue(int cell) const
{
    float value = 0;
    if (cell >= 0 && cell < kCells)
        std::memcpy(&value, &m_cells[cell], sizeof value);
    return value;
}

void CharacterAttribute::SetFloat(int cell, float value)
{
    std::memcpy(&m_cells[cell], &value, sizeof value);
}

void CharacterAttribute::read(INetPacket& packet)
{
    for (int wire = 0; wire < kWireValues; ++wire) {
        uint32_t value = 0;
        if (packet.Remaining() >= 4 && packet.Read(&value, 4))
            m_cells[CellOfWireValue(wire)] = value;
    }
    // Averages over thousandths; a zero divisor drops its term.
    float mean = 0;
    if (m_cells[9] != 0)
        mean += (Cell(7) + Cell(8)) / 2.0f / (Cell(9) / 1000.0f);
    if (m_cells[15] != 0)
        mean += (Cell(13) + Cell(14)) / 2.0f / (Cell(15) / 1000.0f);
    SetFloat(25, mean);
    // With 100, 200 and 2000 in cells 26 to 28 this gives 150 * 1000 / 2000 = 75.
    SetFloat(36, m_cells[28] != 0 ? (Cell(26) + Cell(27)) / 2.0f * 1000.0f / Cell(28) : 0.0f);
}
