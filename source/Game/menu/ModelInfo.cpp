#include "Game/menu/ModelInfo.h"

void ModelRendering::Reset()
{
    m_key = ModelPoolKey();
    m_baseRotation = eng::core::vector3d<float>(0, 0, 0);
    m_rotation = eng::core::vector3d<float>(0, 0, 0);
    m_centre = true;
    m_scale = 1.0f;
    m_colour = eng::video::SColor(0xFFFFFFFFu);
    m_eye = eng::core::vector3d<float>(0, 0, 0);
    m_target = eng::core::vector3d<float>(0, 0, 0);
}

ModelInfo::ModelInfo()
{
    m_rendering.Reset();
    m_couponRendering.Reset();
}
