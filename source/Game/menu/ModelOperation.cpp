/*
 * Poses a model and passes it to BaseMenu::Render3dModelIn2d, which every drawing method here ends
 * in. Display and TurnAndRender write the pose into the model and leave it there, so TurnAndRender
 * goes on from the rotation the model already has. RenderAtUnitScale changes the scale for one
 * draw only. Rotate touches no model: it turns a drag into angles, which the caller keeps and
 * applies.
 */
#include "Game/menu/ModelOperation.h"

#include "Game/engine/3d/Model.h"
#include "Game/menu/BaseMenu.h"

#include <algorithm>

void ModelOperation::Display(Model* model, eng::core::quaternion rotation, float scale,
                             const eng::core::rect<int>& screen, bool fixAnimation, bool near,
                             eng::core::vector3d<float>* position)
{
    if (!model)
        return;
    model->SetRotation(rotation);
    model->SetScale(eng::core::vector3d<float>(scale, scale, scale));
    model->SetPosition(position ? *position : eng::core::vector3d<float>(0, 0, 0));
    eng::core::vector3d<float> camera(0, 0, 20);
    if (near) {
        camera.Z = 10;
        if (fixAnimation)
            model->FixAnimation();
        else
            model->UnFixAnimation();
    }
    BaseMenu::Render3dModelIn2d(model, screen, camera, eng::core::vector3d<float>(0, 0, 0));
}

void ModelOperation::TurnAndRender(Model* model, const eng::core::vector3d<float>& pivot, int frameMs,
                                   const eng::core::rect<int>& screen, const eng::core::vector3d<float>& eye,
                                   const eng::core::vector3d<float>& target)
{
    if (!model)
        return;
    // 30 degrees per second in radians per millisecond, about 0.000524: a 16 ms frame turns the
    // model by about 0.0084 and a full turn takes 12 seconds.
    constexpr float kTurnPerMs = 30.0f * 3.14159265f / 180.0f / 1000.0f;
    eng::core::quaternion turn;
    turn.fromAngleAxis(kTurnPerMs * float(frameMs), eng::core::vector3d<float>(0, 1, 0));
    const eng::core::quaternion rotation = model->GetRotation() * turn;
    model->SetRotation(rotation);
    eng::core::vector3d<float> turned;
    // The pivot is turned by the new rotation, not the previous one, so that the negated result
    // cancels exactly where the pivot lands in this frame.
    rotation.getMatrix().transformVect(turned, pivot);
    model->SetPosition(eng::core::vector3d<float>(-turned.X, -turned.Y, -turned.Z));
    BaseMenu::Render3dModelIn2d(model, screen, eye, target);
}

void ModelOperation::Rotate(RoradeVO::Cursor anchor, const RoradeVO::Cursor& current,
                            const eng::core::vector3d<float>& baseRotation, eng::core::vector3d<float>& rotation,
                            bool pitch)
{
    // Measured from the anchor and not from the last cursor, so repeated calls with the same
    // cursor give the same angle. A drag of 10 units to larger x turns by -0.3.
    rotation.Y = baseRotation.Y + (current.x - anchor.x) * kDragTurn;
    rotation.X = baseRotation.X;
    // The limit applies to the sum, not to the drag: a base of 0.6 and a drag of -20 units give
    // 1.2, cut to kMaxPitch. Without pitch the base angle passes through unlimited.
    if (pitch)
        rotation.X = std::clamp(baseRotation.X + (current.y - anchor.y) * kDragTurn, -kMaxPitch, kMaxPitch);
}

void ModelOperation::RenderAtUnitScale(Model* model, const eng::core::rect<int>& screen,
                                       const eng::core::vector3d<float>& eye, const eng::core::vector3d<float>& target)
{
    if (!model)
        return;
    const eng::core::vector3d<float> scale = model->GetScale();
    model->SetScale(eng::core::vector3d<float>(1, 1, 1));
    BaseMenu::Render3dModelIn2d(model, screen, eye, target);
    model->SetScale(scale);
}
