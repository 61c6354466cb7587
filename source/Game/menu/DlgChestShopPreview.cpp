// Goods previews other screens draw through the shop.
#include "Game/menu/DlgChestShop.h"

#include "Game/data/ShopRows.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/ModelPool.h"

eng::core::rect<int> DlgChestShop::GetDestForCoupon(fplayer::character* clip)
{
    return DlgBase::ClipScreenRect(clip);
}

void DlgChestShop::SetStoreIcon(int, std::string&) {}

void DlgChestShop::SetCouponModelorIcon(ModelInfo&, bool, bool) {}

void DlgChestShop::ResizeDestToSquare(eng::core::rect<int>& dest, bool fitHeight)
{
    const int width = dest.getWidth(), height = dest.getHeight();
    if (fitHeight) {
        dest.UpperLeftCorner.X += int((width - height) / 2.0f + 0.5f);
        dest.LowerRightCorner.X = dest.UpperLeftCorner.X + height;
        return;
    }
    const int side = int(0.9f * width + 0.5f);
    dest.UpperLeftCorner.X += int((width - side) / 2.0f + 0.5f);
    dest.UpperLeftCorner.Y -= int((side - height) / 2.0f + 0.5f);
    dest.LowerRightCorner.X = dest.UpperLeftCorner.X + side;
    dest.LowerRightCorner.Y = dest.UpperLeftCorner.Y + side;
}

void DlgChestShop::SetStoreModel(const Store* store, ModelInfo& preview, Player*, bool dressTargetRace)
{
    const int race = dressTargetRace ? ModelPoolKey::GetGoodsSuitTargetRaceId(store) : 0;
    if (!preview.m_render.InitModelByStore(store, race)) {
        preview.m_render.Reset();
        return;
    }
    preview.m_render.InitRenderInfo(eng::core::vector3d<float>(0, 0, 0), true, 1.5f,
                                    eng::core::vector3d<float>(0, 2.4f, 4.0f), eng::core::vector3d<float>(0, 0, 0),
                                    eng::video::SColor(0xFFFFFFFFu));
}

void DlgChestShop::RenderModel(ModelInfo& preview, int x, int y, int w, int h, eng::video::SColor* colour,
                               fplayer::character* couponClip, float, float, fplayer::character*, bool,
                               float couponScale, bool)
{
    eng::core::rect<int> dest(x, y, x + w, y + h);
    preview.displayCallback(dest, colour, couponScale, nullptr, couponClip);
}
