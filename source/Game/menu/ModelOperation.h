#pragma once
// Draws a model into a screen rectangle, and turns a drag into a model rotation.
#include "eng/core/quaternion.h"
#include "eng/core/rect.h"
#include "eng/core/vector3d.h"
#include "fplayer/src/rezove/RoradeVO.h"

class Model;

class ModelOperation {
public:
    // The drag's vertical turn stays within +-pi/4.
    static constexpr float kMaxPitch = 0.7853982f;
    // Radians per unit of drag.
    static constexpr float kDragTurn = -0.03f;

    // Nothing for a null model. The camera stands at (0, 0, 20), or at (0, 0, 10) when near,
    // where the animation is also fixed or released as asked.
    static void Display(Model* model, eng::core::quaternion rotation, float scale, const eng::core::rect<int>& screen,
                        bool fixAnimation, bool near, eng::core::vector3d<float>* position);
    // A drag from anchor to current turns the model from baseRotation about Y, and about X
    // when pitch is set; rotation.Z is left as it is.
    // A dialog's turning preview: the model turns about the vertical axis by 30 degrees per second
    // of frameMs on top of its rotation, is placed so that its pivot stays at the origin, and is
    // drawn into the screen rectangle seen from eye towards target. Nothing for a null model.
    static void TurnAndRender(Model* model, const eng::core::vector3d<float>& pivot, int frameMs,
                              const eng::core::rect<int>& screen, const eng::core::vector3d<float>& eye,
                              const eng::core::vector3d<float>& target);
    // A player's fish as the play ground keeps it, drawn at scale 1 from eye towards target; its own
    // scale is put back afterwards. Nothing for a null model.
    static void RenderAtUnitScale(Model* model, const eng::core::rect<int>& screen, const eng::core::vector3d<float>& eye,
                                  const eng::core::vector3d<float>& target);
    static void Rotate(RoradeVO::Cursor anchor, const RoradeVO::Cursor& current,
                       const eng::core::vector3d<float>& baseRotation, eng::core::vector3d<float>& rotation, bool pitch);
};
