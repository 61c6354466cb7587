/*
 * Draws one particle effect in the middle of a menu's 2D pass by lending it to the menu scene for
 * a single draw. The 2D pass is ended, the menu camera is aimed at the origin, the effect is
 * attached, drawn and detached, and then the 2D pass and viewport are resumed. The small
 * converters translate viewport rectangles for render targets that have a margin.
 */
#include "Game/menu/ToolFunction.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "eng/core/matrix4.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/EVideoTypes.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/IVideoDriver.h"

namespace {

constexpr int kToolClearDepth = 2;

// A coordinate along an axis whose target has a margin: to the unscaled layout and back.
int ToolUnscaled(int c, int margin, int size)
{
    // With margin 20 and size 100, 50 becomes 6000.5 / 100, so 60. The added half keeps float
    // error from truncating an exact result one too low.
    return margin != 0 && size > 0 ? int((float(c) * float(margin + size) + 0.5f) / float(size)) : c;
}

int ToolScaled(int c, int margin, int size)
{
    // The inverse: with the same margin and size, 60 becomes 5000.5 / 120, so 50. Without a margin
    // both directions return c unchanged.
    return margin != 0 && size + margin > 0 ? int((float(c) * float(size) + 0.5f) / float(size + margin)) : c;
}

// Converts the two corners on their own, x with the width's margin and y with the height's, so an
// axis without a margin passes through untouched.
eng::core::rect<int> ToolConvert(const eng::core::rect<int>& r, const eng::video::IRenderTarget& target, bool unscale)
{
    const auto& margin = target.getMargin();
    const auto& size = target.getSize();
    const auto x = [&](int c) {
        return unscale ? ToolUnscaled(c, margin.Width, size.Width) : ToolScaled(c, margin.Width, size.Width);
    };
    const auto y = [&](int c) {
        return unscale ? ToolUnscaled(c, margin.Height, size.Height) : ToolScaled(c, margin.Height, size.Height);
    };
    return eng::core::rect<int>(x(r.UpperLeftCorner.X), y(r.UpperLeftCorner.Y), x(r.LowerRightCorner.X),
                                y(r.LowerRightCorner.Y));
}

} // namespace

void ToolFunction::RenderEffect(int effect, int x, int y, int w, int h, const float (&eye)[3])
{
    EffectManager* effects = EffectManager::s_instance.get();
    Game* game = Game::getInstance();
    SceneMgr* scenes = game ? game->GetSceneMgr() : nullptr;
    eng::scene::CSceneManager* menu = scenes ? scenes->GetMenuSceneMgr() : nullptr;
    eng::scene::ICameraSceneNode* camera = menu ? menu->getActiveCamera() : nullptr;
    eng::video::IVideoDriver* driver = menu ? menu->getVideoDriver() : nullptr;
    eng::video::IRenderTarget* target = driver ? driver->getCurrentRenderTarget() : nullptr;
    // All checks come before the first change of state, so an early return leaves the 2D pass
    // running. The size test also protects the division for the aspect ratio.
    if (!effects || !effects->IsAlive(effect) || !camera || !target || w <= 0 || h <= 0)
        return;
    // Must be read before the viewport is replaced below; it is put back last, once the 2D pass
    // has begun again.
    const eng::core::rect<int> saved = ToolConvert(target->getViewport(), *target, true);
    driver->endScene2D();
    camera->setTarget(eng::core::vector3d<float>(0, 0, 0));
    camera->setPosition(eng::core::vector3d<float>(eye[0], eye[1], eye[2]));
    camera->setAspectRatio(float(w) / float(h));
    camera->setUpVector(eng::core::vector3d<float>(0, 1, 0));
    camera->updateAbsolutePosition();
    effects->AttachToNode(effect, menu->getRootSceneNode());
    driver->clearBuffers(kToolClearDepth);
    driver->setTransform(eng::video::ETS_WORLD, eng::core::CMatrix4<float>());
    target->setViewport(ToolConvert(eng::core::rect<int>(x, y, x + w, y + h), *target, false));
    // The effect lives outside every scene between draws, so it is animated here, at the menu
    // scene's own time: its emitters advance by what passed since they last animated, and its
    // billboards turn to this eye.
    menu->update(0, false);
    menu->drawAll();
    driver->flush();
    // Pairs with AttachToNode above and waits until the scene is drawn and flushed, so the effect
    // does not stay behind in the menu scene.
    effects->DetachNode(effect);
    driver->beginScene2D();
    target->setViewport(saved);
}
