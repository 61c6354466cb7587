/*
 * Turns an item, a race's fish or a store record into a model pool key with a pose and a camera,
 * and draws what the key stands for. The key is filled from the data tables first and
 * InitRenderInfo follows, because preparing a key usually resets the pose. Each draw looks the key
 * up in the shared ModelPool, lets Place work out rotation, position and eye, and passes the model
 * to the menu's 3D drawing. ModelInfo keeps two such renderings, the main one and a coupon's
 * goods, and falls back on icon pictures while the pool has no model.
 */
#include "Game/menu/ModelInfo.h"

#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/ModelOperation.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/TableCache.h"
#include "eng/IDevice.h"
#include "eng/os/Timer.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>

namespace model_info {

// A missing table gives null just as a missing row does, so callers need a single test.
template <class Row>
const Row* InfoRow(uint32_t id)
{
    CTableCache<Row>* table = DatabaseMgr::GetTable<Row>();
    return table ? table->GetEntry(int(id)) : nullptr;
}

// The fish face the viewer's left: a yaw of -75 degrees.
constexpr float kFishYaw = -1.3089969f;
// The eye stands above and in front of the origin, which is also the target. Place divides it by
// the zoom, so its direction stays and only its distance changes.
const eng::core::vector3d<float> kPreviewEye(0, 2.4f, 4.0f);
constexpr uint32_t kOpaque = 0xFFFFFFFFu;

// Coupons are items of class 0, subclass 3.
bool IsCoupon(const ItemPrototype& proto)
{
    return proto.subKind == 0 && proto.kind == 3;
}

} // namespace model_info

using namespace model_info;

void DrawItemPicture(const std::string& picture, const eng::core::rect<int>& dest, const eng::video::SColor* colour)
{
    IconMgr* icons = IconMgr::s_instance.get();
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    RenderIcon* icon = icons ? icons->AddIcon(("ui/icons/item/" + picture).c_str(), false) : nullptr;
    if (!icon || !icon->texture || !driver)
        return;
    // All four corners get the same colour, which tints the picture evenly; without a colour it is
    // drawn in opaque white, that is unchanged.
    const eng::video::SColor corners[4] = {colour ? *colour : eng::video::SColor(kOpaque),
                                           colour ? *colour : eng::video::SColor(kOpaque),
                                           colour ? *colour : eng::video::SColor(kOpaque),
                                           colour ? *colour : eng::video::SColor(kOpaque)};
    eng::video::C2DDriver::draw2DImage(driver, icon->texture, dest, icon->srcRect, nullptr, corners, true);
}

// ---- ModelRendering ----

void ModelRendering::Reset()
{
    m_key.type = -1;
    m_key.identity = -1;
    m_key.displayId = 0;
    m_key.raceId = -1;
    m_key.spin = false;
    m_baseRotation = eng::core::vector3d<float>(0, 0, 0);
    m_rotation = eng::core::vector3d<float>(0, 0, 0);
    m_centre = false;
    m_scale = 1.0f;
}

bool ModelRendering::InitCharacterAndAvatarModel(int kind, int id)
{
    // Resetting first means that a failed call leaves an empty key and not the model of the
    // previous preview.
    Reset();
    if (kind < 0 || kind > 1)
        return false;
    uint32_t displayId = 0;
    bool spin = false;
    if (kind == 1) {
        const ItemDisplayInfo* display = InfoRow<ItemDisplayInfo>(uint32_t(id));
        // A missing display row gives model 0, which is turned down below together with rows that
        // name no model.
        displayId = display ? display->model() : 0;
        const ItemPrototype* proto = InfoRow<ItemPrototype>(uint32_t(id));
        spin = proto && proto->c4_13[7] == 9;
    } else {
        // A fish takes two lookups: the race names a display row, and that row names the model.
        const CharacterRace* race = InfoRow<CharacterRace>(uint32_t(id));
        const CreatureDisplayInfo* display = race ? InfoRow<CreatureDisplayInfo>(race->displayId) : nullptr;
        if (!display)
            return false;
        displayId = display->modelId();
    }
    if (displayId == 0)
        return false;
    // The key is written only after the lookups have succeeded, so it is never half filled.
    m_key.type = kind;
    m_key.identity = id;
    m_key.displayId = displayId;
    m_key.spin = spin;
    return true;
}

bool ModelRendering::InitModelByStore(const Store* store, int raceId)
{
    Reset();
    // The model type decides which goods count: a fish or a single item is the record's first
    // goods id, while a suit needs the whole record and a race to wear it.
    switch (ModelPoolKey::GetModelType(store)) {
    case 0:
        return InitCharacterAndAvatarModel(0, store->goodsId[0]);
    case 1:
        return InitCharacterAndAvatarModel(1, store->goodsId[0]);
    case 2:
        return InitSuitModel(store, raceId);
    default:
        return false;
    }
}

bool ModelRendering::InitSuitModel(const Store* store, int raceId)
{
    // Unlike InitCharacterAndAvatarModel this does not reset, so a direct call keeps the rotation,
    // centring and scale that were there.
    if (ModelPoolKey::GetModelType(store) != 2 || raceId == 0)
        return false;
    const CharacterRace* race = InfoRow<CharacterRace>(uint32_t(raceId));
    const CreatureDisplayInfo* display = race ? InfoRow<CreatureDisplayInfo>(race->displayId) : nullptr;
    m_key.type = 2;
    m_key.identity = store->goodsId[0];
    m_key.displayId = display ? display->modelId() : 0;
    m_key.raceId = raceId;
    m_key.appearance = ModelPoolKey::GetSuitModelAPF(store);
    m_key.spin = false;
    return true;
}

void ModelRendering::InitRenderInfo(eng::core::vector3d<float> rotation, bool centre, float scale,
                                    eng::core::vector3d<float> eye, eng::core::vector3d<float> target,
                                    eng::video::SColor colour)
{
    // Both rotations start equal: m_baseRotation is what a drag is measured from, m_rotation is
    // what gets drawn.
    m_baseRotation = rotation;
    m_rotation = rotation;
    m_centre = centre;
    m_scale = scale;
    m_eye = eye;
    m_target = target;
    m_colour = colour;
}

void ModelRendering::Render(eng::core::rect<int>& rect, eng::core::vector3d<float>* eye)
{
    if (!m_key.IsValid())
        return;
    Render3D(rect, m_key.type, m_centre, m_scale, eye ? *eye : m_eye, m_target, m_rotation, m_colour);
    // The turn is added after the draw and once per draw, so its speed follows the frame rate: at
    // 0.03 radians a full turn takes about 209 draws.
    if (m_key.spin)
        m_rotation.Y += kSpin;
}

eng::core::quaternion ModelRendering::EulerQuaternion(const eng::core::vector3d<float>& rotation)
{
    // Quaternions use half angles. The fish yaw of -1.309 alone gives sin(-0.654) = -0.609 and cos
    // = 0.793, so the result is (0, -0.609, 0, 0.793).
    const float sr = std::sin(rotation.X / 2), cr = std::cos(rotation.X / 2);
    const float sp = std::sin(rotation.Y / 2), cp = std::cos(rotation.Y / 2);
    const float sy = std::sin(rotation.Z / 2), cy = std::cos(rotation.Z / 2);
    eng::core::quaternion q(sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy, cr * cp * sy - sr * sp * cy,
                            cr * cp * cy + sr * sp * sy);
    return q.normalize();
}

PreviewPlacement ModelRendering::Place(const ReferredModel& entry, float modelScale, int type, bool centre, float scale,
                                       const eng::core::vector3d<float>& eye,
                                       const eng::core::vector3d<float>& rotation)
{
    PreviewPlacement p;
    p.rotation = EulerQuaternion(rotation);
    const eng::core::vector3d<float> offset = centre ? -entry.center : eng::core::vector3d<float>(0, 0, 0);
    // A model turns about its own origin, so the offset has to be turned with it to keep its
    // centre at the world's origin. This is the usual v + 2w(a x v) + 2a x (a x v): with the
    // centre at (1, 0, 0) and a yaw of 90 degrees the offset (-1, 0, 0) becomes (0, 0, 1), which
    // cancels the turned centre (0, 0, -1).
    const eng::core::vector3d<float> axis(p.rotation.X, p.rotation.Y, p.rotation.Z);
    const eng::core::vector3d<float> turn = axis.crossProduct(offset);
    p.position = offset + turn * (2 * p.rotation.W) + axis.crossProduct(turn) * 2.0f;
    // Items are sized by their radius, other models by their own scale. An item of radius 0.5 at
    // scale 1 has zoom 2, which brings the eye from (0, 2.4, 4) to (0, 1.2, 2); a radius of 0.1
    // would give 10 and is held at 5.
    const float zoom = type == 1 ? std::min(scale / entry.radius, kMaxItemZoom) : scale / modelScale;
    // A model scaled to nothing (or a zero size asked) keeps the eye where it was.
    p.eye = std::isfinite(zoom) && zoom > 0 ? eye / zoom : eye;
    return p;
}

void ModelRendering::Render3D(eng::core::rect<int>& rect, int type, bool centre, float scale,
                              eng::core::vector3d<float> eye, eng::core::vector3d<float> target,
                              eng::core::vector3d<float> rotation, eng::video::SColor& colour)
{
    ModelPool* pool = ModelPool::s_instance.get();
    Model* model = pool ? pool->GetModel(m_key) : nullptr;
    ReferredModel* entry = model ? pool->GetModelInfo(m_key) : nullptr;
    if (!entry)
        return;
    // The use is noted before the size test, so a preview drawn at size 0 still counts as using
    // its pool entry.
    entry->lastUse = eng::os::Timer::getRealTime();
    // No size asked puts the camera infinitely far: nothing of the model shows.
    if (!(scale > 0.0f))
        return;
    const PreviewPlacement p = Place(*entry, model->GetScale().X, type, centre, scale, eye, rotation);
    model->SetRotation(p.rotation);
    model->SetPosition(p.position);
    // Only exact opaque white takes the plain technique; any other value, even an opaque tint,
    // goes through the alpha one.
    model->SwitchTechnique(colour.color == kOpaque ? TECH_0 : TECH_ALPHA);
    model->SetFadeColor(colour);
    BaseMenu::Render3dModelIn2d(model, rect, p.eye, target);
    // The pooled model is shared between previews, so the rotation is put back after the draw.
    // Position, technique and fade colour stay until the next draw sets them.
    model->SetRotation(eng::core::quaternion());
}

void ModelRendering::Rotate(RoradeVO::Cursor from, const RoradeVO::Cursor& to, bool pitch)
{
    ModelOperation::Rotate(from, to, m_baseRotation, m_rotation, pitch);
}

// ---- ModelInfo ----

ModelInfo::ModelInfo()
{
    // A new ModelRendering starts centred, and Reset switches that off, so both renderings begin
    // uncentred.
    m_render.Reset();
    m_couponRender.Reset();
}

void ModelInfo::initFishOrAvatarModel(unsigned int id, int kind, bool fishCentre, bool itemCentre, float fishScale,
                                      float itemScale)
{
    if (m_render.InitCharacterAndAvatarModel(kind, int(id))) {
        const bool item = kind == 1;
        // Only a fish gets the yaw; an item faces the camera as it was modelled. Centring and
        // scale are likewise picked by kind from the caller's two pairs.
        m_render.InitRenderInfo(eng::core::vector3d<float>(0, item ? 0 : kFishYaw, 0), item ? itemCentre : fishCentre,
                                item ? itemScale : fishScale, kPreviewEye, eng::core::vector3d<float>(0, 0, 0),
                                eng::video::SColor(kOpaque));
    } else {
        m_render.Reset();
    }
    m_picture.clear();
    m_isCoupon = false;
    m_couponGoodsId = -1;
    const ItemPrototype* proto = InfoRow<ItemPrototype>(id);
    if (proto && IsCoupon(*proto)) {
        m_isCoupon = true;
        m_couponGoodsId = int(proto->c4_13[5]);
        DlgChestShop::SetStoreIcon(int(proto->c4_13[4]), m_picture);
        if (m_couponGoodsId != -1)
            DlgChestShop::SetCouponModelorIcon(*this, true, true);
        // A coupon already has its picture from the store icon, so the item's own icon is not
        // looked up.
        return;
    }
    kqv::string_t<128> picture;
    SetItemPic(picture, int(id));
    m_picture = picture.c_str();
}

void ModelInfo::displayCallback(eng::core::rect<int>& dest, const eng::video::SColor* colour, float couponScale,
                                eng::core::vector3d<float>* eye, fplayer::character* couponClip)
{
    ModelPool* pool = ModelPool::s_instance.get();
    // The pool is asked on every draw, so a preview changes from picture to model as soon as the
    // model is there. The picture and the coupon's goods are then both skipped.
    if (pool && pool->GetModel(m_render.m_key)) {
        m_render.Render(dest, eye);
        return;
    }
    if (m_picture.empty())
        return;
    // This changes the caller's rectangle, and the coupon's goods below use the squared one when
    // no clip is given.
    DlgChestShop::ResizeDestToSquare(dest, true);
    DrawItemPicture(m_picture, PictureDest(dest, m_pictureScale), colour);
    if (!m_isCoupon)
        return;
    eng::core::rect<int> couponRect = couponClip ? DlgChestShop::GetDestForCoupon(couponClip) : dest;
    if (pool && pool->GetModel(m_couponRender.m_key)) {
        m_couponRender.m_scale = couponScale;
        ModelRendering& c = m_couponRender;
        // Render3D is called directly to pass the coupon's scale, and it does not advance the
        // turn, so the spin that Render would add is repeated here.
        c.Render3D(couponRect, c.m_key.type, c.m_centre, couponScale, c.m_eye, c.m_target, c.m_rotation, c.m_colour);
        if (c.m_key.spin)
            c.m_rotation.Y += ModelRendering::kSpin;
    } else if (!m_couponPicture.empty()) {
        DrawItemPicture(m_couponPicture, couponRect, colour);
    }
}

eng::core::rect<int> ModelInfo::PictureDest(eng::core::rect<int> dest, float scale)
{
    DlgChestShop::ResizeDestToSquare(dest, true);
    if (scale == 1.0f)
        return dest;
    const int side = dest.getHeight();
    // Adding 0.5 rounds to the nearest pixel. With a side of 100 and a scale of 0.75 the picture
    // is 75 wide and the inset is 12.5 rounded up to 13, so it runs from 13 to 88.
    const int scaled = int(float(side) * scale + 0.5f);
    const int inset = int(float(side - scaled) / 2.0f + 0.5f);
    dest.UpperLeftCorner.X += inset;
    dest.UpperLeftCorner.Y += inset;
    // The far edges are counted from the moved corner and not inset from the other side, so the
    // result stays square when the inset was rounded.
    dest.LowerRightCorner.X = dest.UpperLeftCorner.X + scaled;
    dest.LowerRightCorner.Y = dest.UpperLeftCorner.Y + scaled;
    return dest;
}

void SetItemPic(kqv::string_t<128>& out, int itemId)
{
    if (const ItemDisplayInfo* display = InfoRow<ItemDisplayInfo>(uint32_t(itemId)))
        out = display->icon.c_str();
}
