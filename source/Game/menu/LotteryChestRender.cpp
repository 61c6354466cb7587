// Drawing a lottery chest alone into a clip's rectangle through the menu scene: the box, an opened
// chest's prize above it and a coupon's goods inside the prize's bubble.
#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/LotteryChest.h"
#include "eng/IDevice.h"
#include "eng/core/matrix4.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/EVideoTypes.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/IVideoDriver.h"

namespace lotterychestrender {

constexpr int kClearDepth = 2;

// A coupon bubble whose goods row has arrived since gets its goods now, without asking again.
void AttachArrivedCouponGoods(_st_model_info& prize)
{
    // Once second holds the goods this returns at once, so the goods are built a single time for
    // each prize. An index of -1 means there is no goods row to look up.
    if (!prize.flag || prize.second || !prize.model || prize.index == -1)
        return;
    CGameSession* session = CGameSession::s_instance.get();
    // While the row is still absent nothing is changed, so the next drawing simply tries again.
    if (!session || !session->GetStoreInMap(prize.index))
        return;
    if (Model* goods = DlgLottery::CreateCouponModel(prize.index, false)) {
        // The prize takes ownership before the goods are hung in the bubble, which keeps them
        // alive as long as the prize holds them.
        prize.second.reset(goods);
        AttachCouponGoods(*prize.model, *goods);
    }
}

} // namespace lotterychestrender

void AttachCouponGoods(Model& bubble, Model& goods)
{
    goods.AddToParentNode(bubble.FindNamedNode("subModel"));
    if (eng::scene::ISceneNode* root = bubble.GetRootNode()) {
        root->updateAbsolutePosition(true);
        root->onAnimate(0);
    }
}

eng::core::vector3d<float> LotteryChest::PrizePosition(float heightFactor) const
{
    const eng::core::vector3d<float>& r = m_prize.rotation;
    const eng::core::vector3d<float>& o = m_prize.offset;
    return eng::core::vector3d<float>(r.X * o.X, (1.0f + PrizeRise() + r.Y * o.Y) * heightFactor, r.Z * o.Z);
}

void LotteryChest::RenderChest(eng::core::rect<int>& rect, eng::core::vector3d<float> cameraPos,
                               eng::core::vector3d<float> cameraTarget, eng::core::vector3d<float>&)
{
    RenderScaled(rect, cameraPos, cameraTarget, 1.0f);
}

void LotteryChest::RenderScaled(const eng::core::rect<int>& rect, const eng::core::vector3d<float>& cameraPos,
                                const eng::core::vector3d<float>& cameraTarget, float factor)
{
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    Game* game = Game::getInstance();
    SceneMgr* scenes = game ? game->GetSceneMgr() : nullptr;
    eng::scene::CSceneManager* scene = scenes ? scenes->GetMenuSceneMgr() : nullptr;
    eng::video::IRenderTarget* target = driver ? driver->getCurrentRenderTarget() : nullptr;
    // These checks come before anything is altered, so an early return leaves the 2D pass and
    // viewport untouched. The size test also keeps the aspect ratio below from dividing by zero.
    if (!m_box || !driver || !scene || !target || rect.getWidth() <= 0 || rect.getHeight() <= 0)
        return;
    const eng::core::rect<int> saved = target->getViewport();
    driver->endScene2D();
    // The factor multiplies the model's current scale, so the old scale is kept and put back at
    // the end; otherwise the box would grow with each drawing.
    const eng::core::vector3d<float> boxScale = m_box->GetScale();
    m_box->SetVisible(true);
    m_box->SetPosition(eng::core::vector3d<float>(0, 0, 0));
    m_box->SetScale(boxScale * factor);
    lotterychestrender::AttachArrivedCouponGoods(m_prize);
    Model* prize = m_state == OPENED ? m_prize.model.get() : nullptr;
    const eng::core::vector3d<float> prizeScale = prize ? prize->GetScale() : eng::core::vector3d<float>(1, 1, 1);
    if (prize) {
        // The box must already be at its place here, because the prize is positioned relative to
        // it.
        prize->SetPosition(m_box->GetPosition() + PrizePosition(factor));
        prize->SetScale(prizeScale * factor);
    }
    eng::scene::ISceneNode* root = scene->getRootSceneNode();
    // The models join the menu scene for this drawing only and leave it below, so the next chest
    // drawn does not show this one.
    m_box->AddToParentNode(root);
    if (prize)
        prize->AddToParentNode(root);
    if (eng::scene::ICameraSceneNode* camera = scene->getActiveCamera()) {
        camera->setTarget(cameraTarget);
        camera->setPosition(cameraPos);
        // A rect of 200 by 100 gives 2.0, so the box is not stretched to the clip's shape.
        camera->setAspectRatio(float(rect.getWidth()) / float(rect.getHeight()));
        camera->setUpVector(eng::core::vector3d<float>(0, 1, 0));
    }
    // Must follow the parenting and the camera setup, so that drawAll works with their new values;
    // the step is zero.
    scene->update(0.f);
    driver->clearBuffers(lotterychestrender::kClearDepth);
    driver->setTransform(eng::video::ETS_WORLD, eng::core::CMatrix4<float>());
    target->setViewport(BaseMenu::ViewportInTarget(rect, *target));
    scene->drawAll();
    // Flushed while the chest's viewport is still set and its models are still in the scene.
    driver->flush();
    m_box->RemoveModelNode();
    m_box->SetScale(boxScale);
    if (prize) {
        prize->RemoveModelNode();
        prize->SetScale(prizeScale);
    }
    driver->beginScene2D();
    // Restored last, after the 2D pass has begun again, so the caller gets back exactly the
    // viewport it had.
    target->setViewport(saved);
}
