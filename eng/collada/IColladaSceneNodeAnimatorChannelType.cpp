/*
 * Builds a bit matrix of channel types once during static initialization and answers compatibility
 * queries from it. Each type accepts itself, and the groups add mutual acceptance among their
 * members.
 */
#include "eng/collada/IColladaSceneNodeAnimatorChannelType.h"

#include <cstring>
#include <initializer_list>

namespace eng {
namespace collada {
namespace detail {

namespace {

typedef IColladaSceneNodeAnimatorChannelType Types;

u32 Table[Types::TypeCount][Types::WordsPerRow];

void setBit(int row, int bit)
{
    // Bit 100, for example, lands in word 3 at position 4; four words give 128 bits, enough for
    // 110 types.
    Table[row][bit / 32] |= 1u << (bit % 32);
}

void makeGroup(std::initializer_list<int> types)
{
    // Setting every ordered pair keeps the relation symmetric.
    for (int t : types)
        for (int u : types)
            setBit(t, u);
}

} // namespace

const u32* constructCompatibilityTable()
{
    // Clearing first makes a repeated call give the same table.
    std::memset(Table, 0, sizeof Table);
    for (int t = 0; t < Types::TypeCount; ++t)
        setBit(t, t);
    makeGroup({1, 2, 3, 4});
    makeGroup({5, 6, 7, 8, 9});
    makeGroup({10, 11, 12, 13});
    makeGroup({21, 22, 23, 24, 25});
    makeGroup({89, 90, 91, 92, 93});
    makeGroup({94, 95, 96, 97, 98});
    makeGroup({99, 100, 101, 102, 103});
    makeGroup({105, 106, 107, 108, 109});
    return Table[0];
}

const u32* IColladaSceneNodeAnimatorChannelType::CompatibilityTable = constructCompatibilityTable();

bool IColladaSceneNodeAnimatorChannelType::isCompatible(int trackType, int channelType)
{
    // Rejects negative types too, which would index before the table.
    if (trackType < 0 || trackType >= TypeCount || channelType < 0 || channelType >= TypeCount)
        return false;
    const u32* row = CompatibilityTable + size_t(trackType) * WordsPerRow;
    return (row[channelType / 32] >> (channelType % 32)) & 1u;
}

} // namespace detail
} // namespace collada
} // namespace eng
