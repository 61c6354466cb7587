#pragma once
// A preview a dialog keeps per placeholder: which pooled model and how it is shown, and
// the pictures drawn while a model is not available.
#include "Game/game/ModelPool.h"
#include "base/utils/kqvString.h"
#include "eng/core/SColor.h"
#include "eng/core/quaternion.h"
#include "eng/core/rect.h"
#include "eng/core/vector3d.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <string>

namespace fplayer {
class character;
}

// Where a preview's model stands for one draw: its rotation and position, and the camera's eye.
struct PreviewPlacement {
    eng::core::quaternion rotation;
    eng::core::vector3d<float> position;
    eng::core::vector3d<float> eye;
};

class ModelRendering {
public:
    // Turn per draw of a model that spins by itself (radians).
    static constexpr float kSpin = 0.03f;
    // An item's zoom never exceeds this, however small the item.
    static constexpr float kMaxItemZoom = 5.0f;

    // No model, no turn, centred, size 1.0, opaque, camera at the origin.
    ModelRendering() = default;
    ModelRendering(const ModelRendering&) = default;
    ModelRendering& operator=(const ModelRendering&) = default;
    ~ModelRendering() { m_key = ModelPoolKey(); }

    // No model, no turn, not centred, size 1.0; the appearance, colour and camera are kept.
    void Reset();
    // An item (kind 1) or a race's fish (kind 0); false without a model row.
    bool InitCharacterAndAvatarModel(int kind, int id);
    // The goods of a store record: a fish, one item or a suit dressed on raceId.
    bool InitModelByStore(const Store* store, int raceId);
    bool InitSuitModel(const Store* store, int raceId);
    void InitRenderInfo(eng::core::vector3d<float> rotation, bool centre, float scale, eng::core::vector3d<float> eye,
                        eng::core::vector3d<float> target, eng::video::SColor colour);
    // Draws the pooled model into the screen rectangle (eye overrides m_eye); a spinning one turns.
    void Render(eng::core::rect<int>& rect, eng::core::vector3d<float>* eye);
    void Render3D(eng::core::rect<int>& rect, int type, bool centre, float scale, eng::core::vector3d<float> eye,
                  eng::core::vector3d<float> target, eng::core::vector3d<float> rotation, eng::video::SColor& colour);
    // A drag turns the model from where the drag started.
    void Rotate(RoradeVO::Cursor from, const RoradeVO::Cursor& to, bool pitch);

    // The engine's quaternion of Euler angles (radians), normalised.
    static eng::core::quaternion EulerQuaternion(const eng::core::vector3d<float>& rotation);
    // The model's pose and the eye for a draw of a model of that pool entry and own scale.
    static PreviewPlacement Place(const ReferredModel& entry, float modelScale, int type, bool centre, float scale,
                                  const eng::core::vector3d<float>& eye, const eng::core::vector3d<float>& rotation);

    ModelPoolKey m_key;
    eng::core::vector3d<float> m_baseRotation{0, 0, 0};
    eng::core::vector3d<float> m_rotation{0, 0, 0};
    bool m_centre = true;
    float m_scale = 1.0f;
    eng::video::SColor m_colour{0xFFFFFFFFu};
    eng::core::vector3d<float> m_eye{0, 0, 0};
    eng::core::vector3d<float> m_target{0, 0, 0};
};

class ModelInfo {
public:
    // Both renderings reset, no pictures, not a coupon.
    ModelInfo();
    ModelInfo(const ModelInfo&) = default;
    ModelInfo& operator=(const ModelInfo&) = default;

    // The preview of an item (kind 1) or a race's fish (kind 0) with the callers' centring and
    // size; its picture, or a coupon's goods.
    void initFishOrAvatarModel(unsigned int id, int kind, bool fishCentre, bool itemCentre, float fishScale,
                               float itemScale);
    // The model when pooled, else the picture; a coupon's goods beside it.
    void displayCallback(eng::core::rect<int>& dest, const eng::video::SColor* colour, float couponScale,
                         eng::core::vector3d<float>* eye, fplayer::character* couponClip);

    ModelRendering m_render;
    ModelRendering m_couponRender;
    // The square a picture fills within a callback's rectangle: as high as the rectangle,
    // centred, shrunk about its centre by m_pictureScale.
    static eng::core::rect<int> PictureDest(eng::core::rect<int> dest, float scale);

    // Item picture under "ui/icons/item/", drawn while the main model is not available.
    std::string m_picture;
    float m_pictureScale = 1.0f;
    std::string m_couponPicture;
    bool m_isCoupon = false;
    // The coupon's goods; -1 for none once a preview has been prepared.
    int m_couponGoodsId = 0;
};

// The item's icon file; `out` unchanged without a display row.
void SetItemPic(kqv::string_t<128>& out, int itemId);
// An item picture under "ui/icons/item/" stretched over dest; nothing while it is not loaded.
void DrawItemPicture(const std::string& picture, const eng::core::rect<int>& dest, const eng::video::SColor* colour);
