/*
 * Works out the heights for a unit's name from its model's bounding box, with a fixed height when
 * it has no model.
 */
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/GameUnit.h"

namespace {
// How far a name stands above the body's box.
constexpr float _fUnitNameHeight = 0.5f;
constexpr float kUnitNameHeightWithoutModel = 3.0f;
} // namespace

float GameUnit::GetBoundingBoxMaxEdgeY() const
{
    if (!m_pModel)
        return kUnitNameHeightWithoutModel;
    // A box top of 4 gives 4 * 0.5 + 0.5 = 2.5.
    return m_pModel->GetBoundingBox().MaxEdge.Y * 0.5f + _fUnitNameHeight;
}

float GameUnit::GetBoundingBoxMinEdgeY() const
{
    if (!m_pModel)
        return kUnitNameHeightWithoutModel;
    return m_pModel->GetBoundingBox().MinEdge.Y + _fUnitNameHeight;
}
