// The lottery's prize models: a goods model placed by the goods' kind, or a bubble that shows the
// prize's picture (with a coupon's goods inside it).
#include "Game/menu/DlgLottery.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/PreviewModels.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/LotteryChest.h"
#include "Game/menu/ShopPrices.h"
#include "Game/menu/TrophyDisplay.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/IDevice.h"
#include "eng/core/quaternion.h"
#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <cmath>

namespace lotteryprize {

constexpr const char* kBubbleModel = "model/item/item_bubble/item_bubble.bdae";
constexpr const char* kIconDir = "ui/icons/item/";
constexpr float kPreviewScale = 3.3f;
// Radians about the vertical axis: a quarter turn backwards for fish, and 40 degrees for the goods
// that SetModelInfo stands upright.
constexpr float kFishTurn = -1.5707964f;
constexpr float kItemTurn = 0.6981317f;

// Doubles as the coupon test: a missing table, an unknown id and an ordinary item all come back as
// null, so callers need one check before reading the coupon fields.
const ItemPrototype* CouponProto(int goodsId)
{
    CTableCache<ItemPrototype>* protos = DatabaseMgr::GetTable<ItemPrototype>(true, false, false);
    const ItemPrototype* proto = protos ? protos->GetEntry(goodsId) : nullptr;
    return proto && IsCouponProto(*proto) ? proto : nullptr;
}

GameUnit* FirstFish()
{
    Aquarium* tank = Aquarium::s_instance.get();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    // The cast yields null both when the tank has no first fish to look up and when the object
    // found is not a GameUnit.
    return tank && objects ? dynamic_cast<GameUnit*>(objects->GetUnit(tank->GetFirstFish())) : nullptr;
}

eng::video::CTextureManager* Textures()
{
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    return driver ? driver->getTextureManager() : nullptr;
}

} // namespace lotteryprize

// Picks the picture by priority: the coupon's own icon, then the picture named in the store row,
// then the icon of the goods' display row. The result is empty when none of them gives a name, and
// GetViewModel then leaves the bubble's texture as it is.
std::string DlgLottery::PrizePictureName(const Store& row)
{
    std::string name;
    if (const ItemPrototype* coupon = lotteryprize::CouponProto(row.goodsId[0])) {
        DlgChestShop::SetStoreIcon(int(coupon->c4_13[4]), name);
        return name;
    }
    if (!row.picture.empty())
        return row.picture;
    CTableCache<ItemDisplayInfo>* displays = DatabaseMgr::GetTable<ItemDisplayInfo>(true, false, false);
    if (const ItemDisplayInfo* display = displays ? displays->GetEntry(row.goodsId[0]) : nullptr)
        name = display->icon;
    return name;
}

// Loads a picture once and registers it under its path, so the next request for the same path ends
// at findTexture. Null means no driver, an empty path or an image that could not be loaded or
// scaled.
boost::intrusive_ptr<eng::video::ITexture> DlgLottery::PrizePictureTexture(const std::string& path)
{
    eng::video::CTextureManager* manager = lotteryprize::Textures();
    if (!manager || path.empty())
        return nullptr;
    if (boost::intrusive_ptr<eng::video::ITexture> shared = manager->findTexture(path.c_str()))
        return shared;
    boost::intrusive_ptr<eng::video::CImage> image = manager->createImageFromFile(path.c_str());
    if (!image)
        return nullptr;
    const eng::core::dimension2d<int> square(LOTTO_ICON_SIZE, LOTTO_ICON_SIZE);
    // Scaling happens before registration because the texture is shared by path: whoever asks
    // later gets the square version.
    if (image->getDimension().Width != square.Width || image->getDimension().Height != square.Height) {
        boost::intrusive_ptr<eng::video::CImage> scaled = manager->createImage(image->getColorFormat(), square);
        if (!scaled)
            return nullptr;
        image->copyToScaling(scaled);
        image = scaled;
    }
    return manager->addTexture(path.c_str(), image, true);
}

// Builds the goods shown inside a coupon's bubble. The store row may not have reached the client
// yet; then the result is null and, if request is set, the server is asked for it. The caller owns
// the returned model.
Model* DlgLottery::CreateCouponModel(int rowId, bool request)
{
    CGameSession* session = CGameSession::s_instance.get();
    Store* row = session ? session->GetStoreInMap(rowId) : nullptr;
    if (!row) {
        if (session && request)
            session->SendGetSpecificStore(unsigned(rowId));
        return nullptr;
    }
    Model* goods = ::GetViewModel(row, nullptr, lotteryprize::kPreviewScale);
    if (!goods)
        return nullptr;
    goods->SetScale(eng::core::vector3d<float>(1, 1, 1));
    if (row->goodsKind[0] == 1)
        goods->StartAnim("idle", true, 150, false);
    return goods;
}

// Tries the goods' own model first and falls back to a bubble carrying the picture. For a coupon
// it also fills record.second and record.index, so the caller must clear the record before this
// call, not after it.
Model* DlgLottery::GetViewModel(const Store* row, _st_model_info& record)
{
    if (!row)
        return nullptr;
    Store copy = *row;
    if (Model* model = ::GetViewModel(&copy, lotteryprize::FirstFish(), lotteryprize::kPreviewScale))
        return model;
    auto* bubble = new Model();
    if (!bubble->LoadModel(lotteryprize::kBubbleModel)) {
        // Nothing owns the bubble yet, so a failed load has to free it here.
        delete bubble;
        return nullptr;
    }
    const std::string name = PrizePictureName(*row);
    if (!name.empty())
        if (boost::intrusive_ptr<eng::video::ITexture> picture = PrizePictureTexture(lotteryprize::kIconDir + name))
            bubble->ChangeTexture("item", picture);
    if (const ItemPrototype* coupon = lotteryprize::CouponProto(row->goodsId[0])) {
        record.second.reset();
        // The row id is kept even if no model comes back, since CreateCouponModel may just have
        // requested that row.
        record.index = int(coupon->c4_13[5]);
        if (Model* goods = CreateCouponModel(record.index, true)) {
            record.second.reset(goods);
            AttachCouponGoods(*bubble, *goods);
        }
    }
    return bubble;
}

void DlgLottery::SetModelInfo(_st_model_info& record, const Store* row)
{
    if (!row)
        return;
    // All of this is cleared before GetViewModel runs, because that call writes second and index;
    // clearing them later would drop the coupon's goods. A null row leaves the old record
    // untouched.
    record.model.reset();
    record.second.reset();
    record.scale = 1.0f;
    record.iconName.clear();
    record.flag = false;
    record.offset = eng::core::vector3d<float>(0, 0, 0);
    record.index = -1;
    record.model.reset(GetViewModel(row, record));
    record.flag = IsCouponByStore(row);
    if (Model* model = record.model.get()) {
        model->SetScale(eng::core::vector3d<float>(1, 1, 1));
        const int kind = row->goodsKind[0];
        if (kind > 1) {
            record.offset = eng::core::vector3d<float>(0, 0.5f, 0);
            // A quaternion holds half the angle: 0.342 and 0.940 are the sine and cosine of 20
            // degrees, so the model tilts by 40 degrees about X.
            model->SetRotation(eng::core::quaternion(-0.34202015f, 0, 0, 0.93969274f));
        } else {
            model->SetPosition(eng::core::vector3d<float>(0, 0, 0));
            if (kind == 0) {
                // The box is refreshed first so that the centre is computed from current bounds.
                model->ForceUpdateBoundingBox();
                const eng::core::aabbox3d<float> box = model->GetBoundingBox();
                // The offset is the negated centre of the box. With X running from -1 to 3 the
                // centre is 1 and the offset -1, which brings the middle of the model to the
                // origin.
                record.offset = eng::core::vector3d<float>((box.MinEdge.X + box.MaxEdge.X) * -0.5f,
                                                           (box.MinEdge.Y + box.MaxEdge.Y) * -0.5f,
                                                           (box.MinEdge.Z + box.MaxEdge.Z) * -0.5f);
            }
            const float turn = kind == 1 ? lotteryprize::kFishTurn : lotteryprize::kItemTurn;
            record.rotation = eng::core::vector3d<float>(0, turn, 0);
            // Half angles again: a turn of 40 degrees gives sin 20 = 0.342 for Y and cos 20 =
            // 0.940 for W.
            eng::core::quaternion q(0, std::sin(turn / 2), 0, std::cos(turn / 2));
            q.normalize();
            model->SetRotation(q);
        }
    }
    record.iconName = row->picture;
}
