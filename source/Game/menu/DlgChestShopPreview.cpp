// Goods previews other screens draw through the shop.
#include "Game/menu/DlgChestShop.h"

#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/ModelPool.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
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
    const int frames = clip->get_frame_count();
    if (frames <= 0)
        return eng::video::SColor(255, 255, 255, 255);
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
    for (size_t k = 0; k < lines.size(); ++k)
        (k % 2 == 0 ? left : right) += lines[k] + "\n";
    if (lines.size() % 2 == 1)
        right += "\n";
}

std::string ShopPreviewLabel(uint32_t type)
{
    const char* label = CStringManager::GetString(ItemPrototype::GetItemStrId(int(type)));
    return label ? label : "";
}

} // namespace

eng::core::rect<int> DlgChestShop::GetDestForCoupon(fplayer::character* clip)
{
    return DlgBase::ClipScreenRect(clip);
}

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
        const int32_t value = int32_t(proto->attrs[2 * slot + 1]);
        if (value == 0)
            continue;
        char line[512];
        const std::string label = ShopPreviewLabel(proto->attrs[2 * slot]);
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
    std::map<uint32_t, int64_t> sums;
    for (uint32_t k = 0; k < row->GoodsInUse(); ++k)
        if (const ItemPrototype* proto = ShopPreviewProto(row->goodsId[k]))
            for (int slot = 0; slot < 9; ++slot)
                sums[proto->attrs[2 * slot]] += int32_t(proto->attrs[2 * slot + 1]);
    std::vector<std::string> lines;
    for (const auto& [type, sum] : sums) {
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
    if (scale >= 1.0f)
        return;
    const float dx = float(dest.getWidth()) * (1.0f - scale) / 2.0f;
    const float dy = float(dest.getHeight()) * (1.0f - scale) / 2.0f;
    dest.UpperLeftCorner.X = int(float(dest.UpperLeftCorner.X) + dx);
    dest.LowerRightCorner.X = int(float(dest.LowerRightCorner.X) - dx);
    dest.UpperLeftCorner.Y = int(float(dest.UpperLeftCorner.Y) + dy);
    dest.LowerRightCorner.Y = int(float(dest.LowerRightCorner.Y) - dy);
}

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
                               fplayer::character* couponClip, float modelScale, float pictureScale,
                               fplayer::character* clip, bool followClip, float couponScale, bool opaque)
{
    eng::core::rect<int> dest(x, y, x + w, y + h);
    ModelPool* pool = ModelPool::s_instance.get();
    if (pool && pool->GetModel(preview.m_render.m_key)) {
        ScaleDest(dest, modelScale);
        if (followClip) {
            // A purchase animation fades the goods out; nothing shows once it stopped.
            if (!clip || clip->get_play_state() != fplayer::character::PLAY)
                return;
            preview.m_render.m_colour = ShopPreviewFade(clip);
        } else if (opaque) {
            preview.m_render.m_colour = eng::video::SColor(255, 255, 255, 255);
        }
        const float scale = preview.m_render.m_scale;
        preview.m_render.m_scale = scale * modelScale;
        preview.m_render.Render(dest, nullptr);
        preview.m_render.m_scale = scale;
        return;
    }
    if (preview.m_picture.empty())
        return;
    if (followClip && (!clip || clip->get_play_state() != fplayer::character::PLAY))
        return;
    ScaleDest(dest, pictureScale);
    // A coupon's picture is a square of 0.9 of the width; any other is made square by the drawing.
    if (preview.m_isCoupon)
        ResizeDestToSquare(dest, false);
    preview.displayCallback(dest, colour, couponScale, nullptr, couponClip);
}
