// The coupon dialog's preview of the goods a coupon lowers: its model turned by the player's drag,
// its picture, and the frames of the dialog's two buttons.
#include "Game/menu/DlgChestShop.h"

#include "Game/engine/3d/Model.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/ModelOperation.h"
#include "Game/game/ModelPool.h"
#include "eng/core/quaternion.h"
#include "eng/core/rect.h"
#include "eng/core/vector3d.h"
#include "eng/os/Timer.h"
#include "fplayer/src/fplayer/character.h"

namespace {

// The eye both places the model and views it. Dividing it by a scale of 0.8 moves it from (0, 2.4,
// 4) to (0, 3, 5), so the model looks smaller.
const eng::core::vector3d<float> kCouponDialogEye(0, 2.4f, 4.0f);
// Yaws are in radians: a fish starts at minus 90 degrees, other goods at 40.
constexpr float kCouponDialogFishYaw = -1.5707964f;
constexpr float kCouponDialogItemYaw = 0.6981317f;
constexpr float kCouponDialogScale = 0.8f;
constexpr float kCouponDialogRenderScale = 2.5f;
// The model is drawn a little see-through over the dialog's background.
constexpr uint32_t kCouponDialogModelColour = 0x96FFFFFFu;

bool CouponDialogOpen(const DlgChestShop::UsingCouponInfo& c)
{
    return c.panel && c.panel->m_visible;
}

} // namespace

// Nothing is touched for a target with id 0. The picture is taken before the model is tried, so
// goods without a model can still have something to draw.
void DlgChestShop::SetStoreModelInCouponDialog(UsingCouponInfo& c)
{
    if (c.target.id == 0)
        return;
    c.picture = c.target.picture;
    if (!c.preview.InitModelByStore(&c.target, 0))
        return;
    const bool fish = c.target.GoodsInUse() >= 1 && c.target.goodsKind[0] == 1;
    const eng::core::vector3d<float> turn(0, fish ? kCouponDialogFishYaw : kCouponDialogItemYaw, 0);
    c.scale = kCouponDialogScale;
    // turn[0] is the turn drawn now and turn[1] the one a drag starts from; both start equal.
    c.turn[0] = c.turn[1] = turn;
    c.preview.InitRenderInfo(turn, true, kCouponDialogRenderScale, kCouponDialogEye, {0, 0, 0},
                             eng::video::SColor(0xFFFFFFFFu));
}

// Draws the picture, the pooled model or both. While neither is there, each call starts the setup
// again and leaves, so a later frame can pick up what it brought.
void DlgChestShop::DrawCouponDialog(int x, int y, int w, int h)
{
    UsingCouponInfo& c = m_couponInfo;
    if (!CouponDialogOpen(c) || c.targetStoreId == 0)
        return;
    ModelPool* pool = ModelPool::s_instance.get();
    Model* model = pool ? pool->GetModel(c.preview.m_key) : nullptr;
    ReferredModel* entry = model ? pool->GetModelInfo(c.preview.m_key) : nullptr;
    if (!entry && c.picture.empty()) {
        // The goods' model may be pooled by the next frames.
        SetStoreModelInCouponDialog(c);
        return;
    }
    const eng::core::rect<int> area(x, y, x + w, y + h);
    if (!c.picture.empty()) {
        eng::core::rect<int> square = area;
        // Beside a model the picture takes 0.9 of the width; alone it is as tall as the area.
        ResizeDestToSquare(square, entry == nullptr);
        render2Dimage(nullptr, false, c.picture, square, nullptr, nullptr);
    }
    if (!entry)
        return;
    // With a picture beside it the model is drawn into the rectangle of its own clip; alone it
    // gets the whole area.
    eng::core::rect<int> bounds = area;
    if (!c.picture.empty())
        bounds = ClipScreenRect(Find("bgcoupongroup.displaycallback_model"));
    entry->lastUse = eng::os::Timer::getRealTime();
    const PreviewPlacement p = ModelRendering::Place(*entry, model->GetScale().X, c.preview.m_key.type,
                                                     c.preview.m_centre, c.preview.m_scale, kCouponDialogEye, c.turn[0]);
    model->SetRotation(p.rotation);
    model->SetPosition(p.position);
    model->SwitchTechnique(TECH_0);
    model->SetFadeColor(eng::video::SColor(kCouponDialogModelColour));
    // A scale of zero or less would break the division of the eye below, so it counts as 1.
    const float scale = c.scale > 0 ? c.scale : 1.0f;
    BaseMenu::Render3dModelIn2d(model, bounds, kCouponDialogEye / scale, eng::core::vector3d<float>(0, 0, 0));
    // The model belongs to the pool, so the turn given for this dialog must not stay on it.
    model->SetRotation(eng::core::quaternion());
}

bool DlgChestShop::CouponDialogPressed(const fplayer::character* ch, const RoradeVO::Cursor& cursor)
{
    UsingCouponInfo& c = m_couponInfo;
    if (!ch || !CouponDialogOpen(c))
        return false;
    for (const char* button : {"bgcoupongroup.btnSure", "bgcoupongroup.btnCancel"})
        if (ch == Find(button)) {
            StopClipOnFrame(RoradeVO::Find("animSure", const_cast<fplayer::character*>(ch)), 1);
            return true;
        }
    if (ch == Find("bgcoupongroup.btnscroll")) {
        // The press fixes both starting points of a drag, the cursor and the turn;
        // CouponDialogDragged measures from them.
        m_couponPressCursor = cursor;
        c.turn[1] = c.turn[0];
        return true;
    }
    return false;
}

// Puts a pressed button back on frame 0. The result only tells whether the control is one of the
// dialog's; confirming or cancelling is not done here.
bool DlgChestShop::CouponDialogReleased(const fplayer::character* ch)
{
    UsingCouponInfo& c = m_couponInfo;
    if (!ch || !CouponDialogOpen(c))
        return false;
    for (const char* button : {"bgcoupongroup.btnSure", "bgcoupongroup.btnCancel"})
        if (ch == Find(button)) {
            StopClipOnFrame(RoradeVO::Find("animSure", const_cast<fplayer::character*>(ch)), 0);
            return true;
        }
    return ch == Find("bgcoupongroup.btnscroll");
}

bool DlgChestShop::CouponDialogDragged(const fplayer::character* ch, const RoradeVO::Cursor& cursor)
{
    UsingCouponInfo& c = m_couponInfo;
    if (!ch || !CouponDialogOpen(c) || ch != Find("bgcoupongroup.btnscroll"))
        return false;
    // Each drag event turns from the values kept at the press, not from those of the previous
    // event.
    ModelOperation::Rotate(m_couponPressCursor, cursor, c.turn[1], c.turn[0], false);
    return true;
}
