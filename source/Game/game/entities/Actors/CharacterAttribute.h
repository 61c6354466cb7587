#pragma once
// The hero's character attributes: 59 values from the server in 61 cells, two of them floats
// derived on reading. Cell 3 is a speed factor in thousandths, cell 4 an energy factor in percent.
#include <cstdint>

class INetPacket;

class CharacterAttribute {
public:
    static constexpr int kCells = 61;
    static constexpr int kWireValues = 59;
    static constexpr int kSpeedCell = 3;
    static constexpr int kEnergyCell = 4;

    // Reads the values in turn; a value whose bytes are missing leaves its cell as it was.
    void read(INetPacket& packet);
    uint32_t Value(int cell) const { return cell >= 0 && cell < kCells ? m_cells[cell] : 0; }
    float FloatValue(int cell) const;

private:
    // The cell a wire value goes to (31 and 32 change places).
    static int CellOfWireValue(int wire);
    void SetFloat(int cell, float value);
    float Cell(int cell) const { return float(m_cells[cell]); }

    uint32_t m_cells[kCells] = {};
};
