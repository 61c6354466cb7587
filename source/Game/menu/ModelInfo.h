#pragma once
// A preview a dialog keeps per placeholder: which pooled model and how it is shown, and
// the pictures drawn while a model is not available.
#include "Game/menu/ModelPool.h"
#include "eng/core/SColor.h"
#include "eng/core/vector3d.h"

#include <string>

class ModelRendering {
public:
    ModelRendering() { Reset(); }
    // No model, no turn, centred, size 1.0, opaque.
    void Reset();

    ModelPoolKey m_key;
    eng::core::vector3d<float> m_baseRotation;
    eng::core::vector3d<float> m_rotation;
    bool m_centre = true;
    float m_scale = 1.0f;
    eng::video::SColor m_colour;
    eng::core::vector3d<float> m_eye;
    eng::core::vector3d<float> m_target;
};

class ModelInfo {
public:
    ModelInfo();

    ModelRendering m_rendering;
    // The goods a coupon applies to, drawn when m_bCoupon is set.
    ModelRendering m_couponRendering;
    // Item picture under "ui/icons/item/", drawn while the main model is not available.
    std::string m_iconName;
    std::string m_couponPicName;
    bool m_bCoupon = false;
    // The coupon's goods; -1 for none once a preview has been prepared.
    int m_couponId = 0;
};
