// Goods previews other screens draw through the shop.
#include "Game/menu/DlgChestShop.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/ItemRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/data/ShopRows.h"
#include "Game/menu/ModelInfo.h"
#include "Game/strings/MenuText.h"
#include "Game/game/ModelPool.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Indices of the Chinese UI languages.
constexpr int kShopPreviewLanguageCN = 8;
constexpr int kShopPreviewLanguageCNT = 9;

// The colour of a preview drawn along a clip's animation: fading out over its frames.
eng::video::SColor ShopPreviewFade(fplayer::character* clip)
{
    // The frame count divides the frame number below, so a clip with no frames gets full colour
    // instead of a division by zero.
    const int frames = clip->get_frame_count();
    if (frames <= 0)
        return eng::video::SColor(255, 255, 255, 255);
    // Clamping on both sides keeps the last component within 0 to 255 even if the clip reports a
    // negative frame or one past its count. With 30 frames, frame 0 gives 255, frame 15 gives 255
    // - 127 = 128, and frame 30 gives 0.
    const int frame = std::max(0, clip->get_current_frame());
    return eng::video::SColor(255, 255, 255, uint32_t(std::max(0, 255 - frame * 255 / frames)));
}

const ItemPrototype* ShopPreviewProto(int id)
{
    CTableCache<ItemPrototype>* table = DatabaseMgr::GetTable<ItemPrototype>();
    return table ? table->GetEntry(id) : nullptr;
}

// Appends lines to the two columns by turns and pads the right one when the left is a line longer.
void ShopPreviewColumns(const std::vector<std::string>& lines, std::string& left, std::string& right)
{
    // Text is appended, so whatever the caller already has in the columns stays. Three lines put
    // the first and third on the left and the second on the right; the extra line break then
    // leaves both columns with two, so later text starts level.
    for (size_t k = 0; k < lines.size(); ++k)
        (k % 2 == 0 ? left : right) += lines[k] + "\n";
    if (lines.size() % 2 == 1)
        right += "\n";
}

std::string ShopPreviewLabel(uint32_t type)
{
    return MenuText(ItemPrototype::GetItemStrId(int(type)));
}


// Preview cameras by model type: rotation (radians), centred, scale.
struct ShopPreviewCameraRow {
    float yaw;
    bool centre;
    float scale;
};
// One camera for each model type that ShopPreviewCamera tells apart; each constant below is the
// set for one place a preview is shown.
struct ShopPreviewCameras {
    ShopPreviewCameraRow suit, fish, item;
};
constexpr float kShopPreview40Degrees = 0.6981317f;
constexpr float kShopPreview90Degrees = 1.5707964f;
constexpr ShopPreviewCameras kShopPreviewGoodsCameras = {
    {-kShopPreview40Degrees, true, 1.5f}, {-kShopPreview90Degrees, false, 1.5f}, {kShopPreview40Degrees, true, 2.5f}};
constexpr ShopPreviewCameras kShopPreviewBagCameras = {
    {-kShopPreview90Degrees, false, 1.5f}, {-kShopPreview90Degrees, false, 1.5f}, {kShopPreview40Degrees, true, 2.5f}};
constexpr ShopPreviewCameras kShopPreviewCouponCameras = {
    {kShopPreview40Degrees, true, 1.5f}, {kShopPreview90Degrees, true, 1.5f}, {kShopPreview40Degrees, true, 1.8f}};
// The goods beside a coupon are drawn smaller than the coupon.
constexpr float kShopPreviewCouponGoodsScale = 0.55f;

// The row is chosen from the model key, so the rendering must have been initialised with its model
// before this call. Type 2 takes the suit row, type 0 the fish row, and every other type falls to
// the item row.
void ShopPreviewCamera(ModelRendering& rendering, const ShopPreviewCameras& cameras)
{
    const int type = rendering.m_key.type;
    const ShopPreviewCameraRow& row = type == 2 ? cameras.suit : type == 0 ? cameras.fish : cameras.item;
    rendering.InitRenderInfo(eng::core::vector3d<float>(0, row.yaw, 0), row.centre, row.scale,
                             eng::core::vector3d<float>(0, 2.4f, 4.0f), eng::core::vector3d<float>(0, 0, 0),
                             eng::video::SColor(255, 255, 255, 255));
}

// Leaves the goods id at 0, not at the -1 that means "no goods" elsewhere here, so the setters
// that call this write the id again afterwards.
void ShopPreviewClear(ModelInfo& preview)
{
    preview.m_render.Reset();
    preview.m_couponRender.Reset();
    preview.m_picture.clear();
    preview.m_couponPicture.clear();
    preview.m_isCoupon = false;
    preview.m_couponGoodsId = 0;
}

// Coupons are items of kind 0 and class 3.
bool ShopPreviewIsCoupon(const ItemPrototype& proto)
{
    // In terms of the fields, subKind must be 0 and kind must be 3; neither is enough alone.
    return proto.subKind == 0 && proto.kind == 3;
}

std::string ShopPreviewIcon(int protoId)
{
    CTableCache<ItemDisplayInfo>* table = DatabaseMgr::GetTable<ItemDisplayInfo>();
    const ItemDisplayInfo* display = table ? table->GetEntry(protoId) : nullptr;
    return display ? display->icon : std::string();
}

// A coupon shows its own picture by value and the goods it applies to.
void ShopPreviewTakeCoupon(ModelInfo& preview, const ItemPrototype& coupon)
{
    // Element 5 holds the id of the store row the coupon is for and element 4 the value that picks
    // its picture. In either, -1 means there is none. The id must be stored before
    // SetCouponModelorIcon runs, because that method reads it from the preview.
    preview.m_couponGoodsId = int(coupon.c4_13[5]);
    preview.m_isCoupon = true;
    if (int(coupon.c4_13[4]) != -1)
        DlgChestShop::SetStoreIcon(int(coupon.c4_13[4]), preview.m_picture);
    if (preview.m_couponGoodsId != -1)
        DlgChestShop::SetCouponModelorIcon(preview, true, false);
}

// The race of the home's first fish, 0 without one.
int ShopPreviewHomeRace()
{
    // A missing tank, a missing first fish and a unit that is not a Player all end in 0, since
    // dynamic_cast gives null for a null or unrelated pointer.
    Aquarium* tank = Aquarium::s_instance.get();
    const Player* fish = tank ? dynamic_cast<const Player*>(ObjectMgr::FindUnit(tank->GetFirstFish())) : nullptr;
    return fish ? int(fish->m_race) : 0;
}

// The colour of one draw: along the clip's frames, or opaque; false when a followed clip is not
// playing and nothing is drawn.
bool ShopPreviewTint(ModelRendering& rendering, fplayer::character* clip, bool follow, bool opaque)
{
    // Following a clip takes precedence over opaque. With neither flag set, the rendering keeps
    // the colour it already has, which may be the one stored by an earlier draw.
    if (follow) {
        if (!clip || clip->get_play_state() != fplayer::character::PLAY)
            return false;
        rendering.m_colour = ShopPreviewFade(clip);
    } else if (opaque) {
        rendering.m_colour = eng::video::SColor(255, 255, 255, 255);
    }
    return true;
}

} // namespace

eng::core::rect<int> DlgChestShop::GetDestForCoupon(fplayer::character* clip)
{
    return DlgBase::ClipScreenRect(clip);
}

// A value other than 30, 50 or 70 leaves the picture as the caller passed it, so callers that want
// no leftover must empty it first.
void DlgChestShop::SetStoreIcon(int couponValue, std::string& picture)
{
    const bool chinese = CStringManager::m_nLanguage == kShopPreviewLanguageCN ||
                         CStringManager::m_nLanguage == kShopPreviewLanguageCNT;
    const char* name = nullptr;
    switch (couponValue) {
    case 30: name = chinese ? "coupons3.png" : "coupons3_en.png"; break;
    case 50: name = chinese ? "coupons5.png" : "coupons5_en.png"; break;
    case 70: name = chinese ? "coupons7.png" : "coupons7_en.png"; break;
    default: return;
    }
    picture = name;
}

DlgChestShop::STORE_TAB_TYPE DlgChestShop::GetStoreTabByItemProtoType(const ItemPrototype* proto)
{
    if (!proto)
        return 0;
    // The slot comes back unsigned; the cast to int in the switch lets "no slot" be matched as -1.
    // Such goods go to tab 4 when subKind is 0, otherwise to tab 0, which also takes null and any
    // slot not listed.
    const unsigned slot = ItemPrototype::GetValidEquipSlotByType(proto->c4_13[7]);
    switch (int(slot)) {
    case 0: case 1: case 17: case 19: case 23: return 5;
    case 4: case 12: case 18: case 24: case 26: return 7;
    case 20: return 8;
    case -1: return proto->subKind == 0 ? 4 : 0;
    default: return 0;
    }
}

void DlgChestShop::GetItemAttributeString(int protoId, std::string& left, std::string& right, const char* separator)
{
    const ItemPrototype* proto = ShopPreviewProto(protoId);
    if (!proto)
        return;
    std::vector<std::string> lines;
    for (int slot = 0; slot < 9; ++slot) {
        // Attributes lie in nine pairs, the type at 2 * slot and its value right after it. The
        // cast to a signed type keeps negative values negative, and pairs with value 0 are left
        // out.
        const int32_t value = int32_t(proto->attrs[2 * slot + 1]);
        if (value == 0)
            continue;
        char line[512];
        const std::string label = ShopPreviewLabel(proto->attrs[2 * slot]);
        // Only positive values need a plus sign in the format, as %d prints the minus itself: 5
        // becomes "+5" and -3 stays "-3". Without a separator, four spaces stand between label and
        // number.
        if (separator)
            std::snprintf(line, sizeof line, value > 0 ? "%s%s+%d" : "%s%s%d", label.c_str(), separator, value);
        else
            std::snprintf(line, sizeof line, value > 0 ? "%s    +%d" : "%s    %d", label.c_str(), value);
        lines.push_back(line);
    }
    ShopPreviewColumns(lines, left, right);
}

void DlgChestShop::GetAvatarAttributeString(const Store* row, std::string& left, std::string& right)
{
    if (!row)
        return;
    // Adds up equal attribute types over all goods of the row, so two items with +3 and +4 of one
    // type give a single line with 7. The map orders the lines by type number, not by slot, and
    // the 64-bit sum leaves room for adding many 32-bit values.
    std::map<uint32_t, int64_t> sums;
    for (uint32_t k = 0; k < row->GoodsInUse(); ++k)
        if (const ItemPrototype* proto = ShopPreviewProto(row->goodsId[k]))
            for (int slot = 0; slot < 9; ++slot)
                sums[proto->attrs[2 * slot]] += int32_t(proto->attrs[2 * slot + 1]);
    std::vector<std::string> lines;
    for (const auto& [type, sum] : sums) {
        // Drops types whose values cancel out, as well as the entries that unused pairs create in
        // the map.
        if (sum == 0)
            continue;
        char line[512];
        std::snprintf(line, sizeof line, "%s   +%lld", ShopPreviewLabel(type).c_str(), static_cast<long long>(sum));
        lines.push_back(line);
    }
    ShopPreviewColumns(lines, left, right);
}

void DlgChestShop::ScaleDest(eng::core::rect<int>& dest, float scale)
{
    // The rectangle is only ever shrunk; a scale of 1 or more leaves it alone. Shrinking keeps the
    // centre: a rectangle from x 10 to 110 at scale 0.5 loses 25 on each side and becomes 35 to
    // 85.
    if (scale >= 1.0f)
        return;
    const float dx = float(dest.getWidth()) * (1.0f - scale) / 2.0f;
    const float dy = float(dest.getHeight()) * (1.0f - scale) / 2.0f;
    dest.UpperLeftCorner.X = int(float(dest.UpperLeftCorner.X) + dx);
    dest.LowerRightCorner.X = int(float(dest.LowerRightCorner.X) - dx);
    dest.UpperLeftCorner.Y = int(float(dest.UpperLeftCorner.Y) + dy);
    dest.LowerRightCorner.Y = int(float(dest.LowerRightCorner.Y) - dy);
}

void DlgChestShop::ResizeDestToSquare(eng::core::rect<int>& dest, bool fitHeight)
{
    const int width = dest.getWidth(), height = dest.getHeight();
    // Keeps top and bottom and centres a square of the full height across the width: 100 by 60
    // moves the left edge in by 20 and makes it 60 wide. If the rectangle is taller than wide, the
    // offset is negative and the square reaches past both sides.
    if (fitHeight) {
        dest.UpperLeftCorner.X += int((width - height) / 2.0f + 0.5f);
        dest.LowerRightCorner.X = dest.UpperLeftCorner.X + height;
        return;
    }
    // Here the width decides, and the square may stick out above and below. For 100 by 60 the side
    // is 90, the left edge moves in by 5 and the top moves up by 15. Width and height were read
    // before the corners change, so the order of these steps does not disturb the sizes.
    const int side = int(0.9f * width + 0.5f);
    dest.UpperLeftCorner.X += int((width - side) / 2.0f + 0.5f);
    dest.UpperLeftCorner.Y -= int((side - height) / 2.0f + 0.5f);
    dest.LowerRightCorner.X = dest.UpperLeftCorner.X + side;
    dest.LowerRightCorner.Y = dest.UpperLeftCorner.Y + side;
}

void DlgChestShop::SetStoreModel(const Store* store, ModelInfo& preview, Player* player, bool dressTargetRace)
{
    if (!store)
        return;
    // Clearing comes before anything is filled in, so no picture or coupon goods of the previous
    // row can remain. A null store returns earlier and leaves the preview as it was.
    ShopPreviewClear(preview);
    int race = 0;
    // The race the model is built for: the one the goods are meant for if asked, else that of the
    // given player, else that of the home's first fish.
    if (dressTargetRace)
        race = ModelPoolKey::GetGoodsSuitTargetRaceId(store);
    else if (player)
        race = int(player->m_race);
    else
        race = ShopPreviewHomeRace();
    const bool modelled = preview.m_render.InitModelByStore(store, race);
    if (modelled)
        ShopPreviewCamera(preview.m_render, kShopPreviewGoodsCameras);
    preview.m_couponGoodsId = -1;
    // Only the first goods of the row decides whether the whole row is shown as a coupon.
    const ItemPrototype* first = store->GoodsInUse() >= 1 ? ShopPreviewProto(store->goodsId[0]) : nullptr;
    if (first && ShopPreviewIsCoupon(*first)) {
        ShopPreviewTakeCoupon(preview, *first);
        return;
    }
    preview.m_isCoupon = false;
    preview.m_picture = store->picture;
    // The item icon is the last resort, for a row with neither a model nor a picture. The row's
    // picture is kept even beside a model, because RenderModel falls back to it while the pool
    // does not have the model.
    if (!modelled && preview.m_picture.empty())
        preview.m_picture = ShopPreviewIcon(store->goodsId[0]);
}

void DlgChestShop::SetBagGoodsModel(int id, ModelInfo& preview, int kind)
{
    if (id == 0)
        return;
    if (preview.m_render.InitCharacterAndAvatarModel(kind, id))
        ShopPreviewCamera(preview.m_render, kShopPreviewBagCameras);
    else
        ShopPreviewClear(preview);
    // These fields are reset here because the branch that succeeds in making a model does not go
    // through ShopPreviewClear. The picture must be empty before ShopPreviewTakeCoupon, which may
    // leave it untouched.
    preview.m_picture.clear();
    preview.m_isCoupon = false;
    preview.m_couponGoodsId = -1;
    if (const ItemPrototype* proto = ShopPreviewProto(id); proto && ShopPreviewIsCoupon(*proto)) {
        ShopPreviewTakeCoupon(preview, *proto);
        return;
    }
    preview.m_picture = ShopPreviewIcon(id);
}

void DlgChestShop::SetCouponModelorIcon(ModelInfo& preview, bool request, bool)
{
    // Dropping the old goods model first means that a failed lookup leaves no model of another
    // coupon behind.
    preview.m_couponRender.Reset();
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    if (const Store* row = session->GetStoreInMap(preview.m_couponGoodsId)) {
        if (preview.m_couponRender.InitModelByStore(row, 0)) {
            ShopPreviewCamera(preview.m_couponRender, kShopPreviewCouponCameras);
            preview.m_couponRender.m_target = eng::core::vector3d<float>(1, 0, 0);
        }
        // The picture is stored even when a model was made, so RenderModel has something to draw
        // while the model is not in the pool.
        preview.m_couponPicture = row->picture;
        return;
    }
    // Without the row, the preview stays without goods until a later call finds it. RenderModel
    // passes false here since it may look again on every draw, which would otherwise send a
    // message each time.
    if (request)
        session->SendGetSpecificStore(unsigned(preview.m_couponGoodsId));
}

void DlgChestShop::render2Dimage(fplayer::character* clip, bool fade, const std::string& name,
                                 const eng::core::rect<int>& dest, const eng::core::rect<int>* clipRect,
                                 const eng::video::SColor* colour)
{
    eng::video::SColor tint = colour ? *colour : eng::video::SColor(255, 255, 255, 255);
    // Fading replaces the caller's colour rather than blending with it, and a missing or stopped
    // clip means that nothing is drawn.
    if (fade) {
        if (!clip || clip->get_play_state() != fplayer::character::PLAY)
            return;
        tint = ShopPreviewFade(clip);
    }
    IconMgr* icons = IconMgr::s_instance.get();
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    if (!icons || !driver || name.empty())
        return;
    // The icon is first looked up under its bare name; only if that gives no texture is it added
    // from the item icon folder.
    RenderIcon* icon = icons->GetRenderIcon(name.c_str());
    if (!icon || !icon->texture)
        icon = icons->AddIcon(("ui/icons/item/" + name).c_str(), false);
    if (!icon || !icon->texture)
        return;
    const eng::video::SColor corners[4] = {tint, tint, tint, tint};
    eng::video::C2DDriver::draw2DImage(driver, icon->texture, dest, icon->srcRect, clipRect, corners, true);
}

void DlgChestShop::RenderModel(ModelInfo& preview, int x, int y, int w, int h, eng::video::SColor* colour,
                               fplayer::character* couponClip, float modelScale, float pictureScale,
                               fplayer::character* clip, bool followClip, float couponScale, bool opaque)
{
    eng::core::rect<int> dest(x, y, x + w, y + h);
    ModelPool* pool = ModelPool::s_instance.get();
    // A model in the pool wins over the pictures and ends the draw, so the coupon part below is
    // reached only when the preview's own model is not there.
    if (pool && pool->GetModel(preview.m_render.m_key)) {
        ScaleDest(dest, modelScale);
        if (!ShopPreviewTint(preview.m_render, clip, followClip, opaque))
            return;
        // The scale is changed for one draw and then put back; otherwise it would shrink further
        // each time, for example 2.5, 2.0, 1.6 at a modelScale of 0.8. A modelScale below 1 acts
        // twice, on the rectangle and on the model.
        const float scale = preview.m_render.m_scale;
        preview.m_render.m_scale = scale * modelScale;
        preview.m_render.Render(dest, nullptr);
        preview.m_render.m_scale = scale;
        return;
    }
    // For a coupon this also skips its goods, which are drawn only beside the coupon's own
    // picture.
    if (preview.m_picture.empty())
        return;
    ScaleDest(dest, pictureScale);
    // A coupon's picture is a square of 0.9 of the width; any other is as tall as the rectangle.
    ResizeDestToSquare(dest, !preview.m_isCoupon);
    render2Dimage(clip, followClip, preview.m_picture, dest, nullptr, colour);
    if (!preview.m_isCoupon)
        return;
    // The coupon's goods may have arrived since: look again without asking the server.
    if (!(pool && pool->GetModel(preview.m_couponRender.m_key)) && preview.m_couponPicture.empty() &&
        preview.m_couponGoodsId != -1)
        SetCouponModelorIcon(preview, false, false);
    ModelRendering& goods = preview.m_couponRender;
    if (pool && pool->GetModel(goods.m_key)) {
        eng::core::rect<int> target = dest;
        // When following, the goods take the area of couponClip; otherwise they share the coupon's
        // square with centring turned off. That switch stays off after the draw, unlike the scale.
        // The fade and the playing test use clip in both cases, not couponClip.
        if (followClip) {
            target = GetDestForCoupon(couponClip);
        } else {
            goods.m_centre = false;
        }
        if (!ShopPreviewTint(goods, clip, followClip, opaque))
            return;
        const float scale = goods.m_scale;
        // Three factors multiply: an item's coupon camera scale of 1.8 with a couponScale of 1
        // gives 1.8 * 0.55 = 0.99.
        goods.m_scale = scale * kShopPreviewCouponGoodsScale * couponScale;
        goods.Render(target, nullptr);
        goods.m_scale = scale;
        return;
    }
    if (preview.m_couponPicture.empty())
        return;
    // The goods' picture goes to the area of couponClip whether or not the draw follows a clip, as
    // a square of that area's full height.
    eng::core::rect<int> area = GetDestForCoupon(couponClip);
    ResizeDestToSquare(area, true);
    render2Dimage(clip, followClip, preview.m_couponPicture, area, nullptr, colour);
}
