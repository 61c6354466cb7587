// The purchase-success panel's pictures: the bought goods' model in its model area and, beside it,
// the goods' picture (a coupon's own picture with the goods it lowers).
#include "Game/menu/DlgChestShop.h"

#include "Game/menu/ClipMember.h"
#include "Game/menu/ModelInfo.h"
#include "Game/game/ModelPool.h"
#include "eng/core/rect.h"
#include "fplayer/src/fplayer/character.h"

namespace {

constexpr int kPurchaseSuccessPictureId = 0;
constexpr int kPurchaseSuccessModelId = 1;
constexpr float kPurchaseSuccessPictureScale = 0.75f;

} // namespace

void SubDlgPurchaseSuccess::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    const struct {
        const char* path;
        int id;
    } areas[] = {{"displaycallback", kPurchaseSuccessPictureId},
                 {"bgcallbackgroup.displaycallback", kPurchaseSuccessModelId}};
    for (const auto& area : areas) {
        fplayer::character* clip = FindUnder(area.path);
        SetClipVisible(clip, true);
        AddDisplayCallback(callback, clip, area.id);
    }
}

void SubDlgPurchaseSuccess::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    ModelPool* pool = ModelPool::s_instance.get();
    const bool pooled = pool && pool->GetModel(m_preview.m_render.m_key);
    eng::core::rect<int> area(x, y, x + w, y + h);
    if (id == kPurchaseSuccessModelId) {
        if (pooled)
            m_preview.m_render.Render(area, nullptr);
        return;
    }
    // The model has its own area: here only the picture, drawn when no model stands for it.
    if (id != kPurchaseSuccessPictureId || pooled || m_preview.m_picture.empty())
        return;
    DlgChestShop::RenderModel(m_preview, x, y, w, h, colour, FindUnder("displaycallback"), 1.0f,
                              kPurchaseSuccessPictureScale, nullptr, false, 1.0f, true);
}
