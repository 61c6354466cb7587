#pragma once
// Which channel types a track of a given type accepts: equal types, or two forms of one
// property (a vector and its components, a quaternion and its angle forms).
#include "eng/core/engTypes.h"

namespace eng {
namespace collada {
namespace detail {

class IColladaSceneNodeAnimatorChannelType {
public:
    static constexpr int TypeCount = 110;
    static constexpr int WordsPerRow = 4;

    // Row t (four words) has bit u set when a track of type t accepts a channel of type u.
    static const u32* CompatibilityTable;

    // False for types outside the table.
    static bool isCompatible(int trackType, int channelType);
};

// Fills the table and returns its first row.
const u32* constructCompatibilityTable();

} // namespace detail
} // namespace collada
} // namespace eng
