/*
 * Keeps a short list of flying effects by their EffectManager handles and draws them in a 3D pass
 * between two 2D passes. Launch adds a record, Render sets the camera and has Move advance and
 * place the records before drawing, and EndArrived swaps those at the target for an end effect.
 * The speed counts per call of Move, not per time. Launch raises m_active, and Move or Clear drops
 * it once the list is empty.
 */
#include "Game/menu/HudFlyEffects.h"

#include "Common/screen/ScreenMetrics.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "eng/core/matrix4.h"
#include "eng/core/rect.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>

namespace {

// The effect is set to be destroyed when it finishes, so a stored handle can go stale by itself;
// Move therefore asks IsAlive first.
int FlyStart(const char* file, const eng::core::vector3d<float>& at)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects || !file)
        return -1;
    const int handle = effects->CreateEffectInstance(file);
    if (handle < 0)
        return -1;
    effects->SetDestroyWhenFinish(handle, true);
    effects->SetPosition(handle, at);
    effects->SetScale(handle, eng::core::vector3d<float>(1, 1, 1));
    return handle;
}

void FlyDestroy(int handle)
{
    if (EffectManager* effects = EffectManager::s_instance.get())
        effects->DestoryEffectInstance(handle);
}

} // namespace

bool HudFlyEffects::Launch(const char* file, eng::core::vector2d<float> origin, eng::core::vector2d<float> target)
{
    // The oldest effect goes before the new one is created, so it is gone even if the creation
    // fails.
    if (int(m_records.size()) >= kMaxEffects) {
        FlyDestroy(m_records.front().handle);
        m_records.erase(m_records.begin());
    }
    m_active = true;
    const int handle = FlyStart(file, eng::core::vector3d<float>(0, 0, 0));
    if (handle < 0)
        return false;
    Record record;
    record.handle = handle;
    record.x = origin.X;
    record.y = origin.Y;
    // From (300, 400) to (0, 0) the length is 500 and the step becomes (-9, -12). With equal
    // points the step stays zero, which avoids a division by zero, and the record arrives on the
    // first Move.
    eng::core::vector2d<float> way = target - origin;
    const float length = way.getLength();
    if (length > 0)
        way /= length;
    record.dx = way.X * kSpeed;
    record.dy = way.Y * kSpeed;
    m_records.push_back(record);
    return true;
}

bool HudFlyEffects::Move(eng::core::vector2d<float> target, const ToWorld& toWorld)
{
    EffectManager* effects = EffectManager::s_instance.get();
    // Without a manager every record is removed here, so the loop below can use effects without a
    // null test.
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                   [effects](const Record& r) {
                                       return !effects || !effects->IsAlive(r.handle) ||
                                              effects->IsFinished(r.handle);
                                   }),
                    m_records.end());
    if (m_records.empty()) {
        m_active = false;
        return false;
    }
    for (Record& r : m_records) {
        if (!r.arrived) {
            r.x += r.dx;
            r.y += r.dy;
            // Each call adds one per cent: 15 pixels, then 15.15, then about 15.3.
            r.dx *= kSpeedUp;
            r.dy *= kSpeedUp;
            // Arrival is judged by x alone, for flights to the left: a record at or left of the
            // target's x is set on it at once, while y keeps the value it has reached.
            if (r.x <= target.X) {
                r.x = target.X;
                r.arrived = true;
            }
        }
        eng::core::vector3d<float> at;
        // When the point cannot be mapped, the effect and r.last keep their previous place;
        // EndArrived starts the end effect at r.last.
        if (toWorld && toWorld(eng::core::vector2d<float>(r.x, r.y), at)) {
            effects->SetPosition(r.handle, at);
            r.last = at;
        }
    }
    return true;
}

bool HudFlyEffects::EndArrived(const char* endFile)
{
    bool any = false;
    for (Record& r : m_records) {
        if (!r.arrived || r.ended)
            continue;
        // Marked so that the end effect starts once; the record then carries the new handle and
        // stays listed until that effect finishes.
        r.ended = true;
        any = true;
        FlyDestroy(r.handle);
        r.handle = FlyStart(endFile, r.last);
    }
    return any;
}

void HudFlyEffects::Render(eng::core::vector2d<float> target, const eng::core::vector3d<float>& cameraPos)
{
    if (!m_active)
        return;
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    SceneMgr* scenes = game ? game->GetSceneMgr() : nullptr;
    eng::scene::CSceneManager* scene = scenes ? scenes->GetMenuSceneMgr() : nullptr;
    eng::scene::ICameraSceneNode* camera = scene ? scene->getActiveCamera() : nullptr;
    eng::video::IVideoDriver* driver = scene ? scene->getVideoDriver() : nullptr;
    eng::video::IRenderTarget* screen = driver ? driver->getCurrentRenderTarget() : nullptr;
    EffectManager* effects = EffectManager::s_instance.get();
    // With nothing to draw on, the records still advance without a mapping, so finished effects
    // are forgotten and the list can run empty.
    if (!camera || !screen || !effects) {
        Move(target, nullptr);
        return;
    }
    const eng::core::vector3d<float> origin(0, 0, 0);
    camera->setTarget(origin);
    camera->setPosition(cameraPos);
    camera->setUpVector(eng::core::vector3d<float>(0, 1, 0));
    if (SCREEN_HEIGHT > 0)
        camera->setAspectRatio(float(SCREEN_WIDTH) / float(SCREEN_HEIGHT));
    camera->updateAbsolutePosition();
    const eng::core::rect<int> whole(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    // Has to follow the camera setup, because the mapping from screen to world uses this camera.
    const bool any = Move(target, [&](eng::core::vector2d<float> p, eng::core::vector3d<float>& out) {
        return Get3DPositionFrom2DPoint(*camera, whole, origin, p, out);
    });
    if (!any)
        return;
    const eng::core::rect<int> saved = screen->getViewport();
    driver->endScene2D();
    // The effects hang on the scene root only while this pass draws; they are detached before the
    // 2D scene and the saved viewport come back.
    for (const Record& r : m_records)
        effects->AttachToNode(r.handle, scene->getRootSceneNode());
    driver->clearBuffers(2);
    driver->setTransform(eng::video::ETS_WORLD, eng::core::CMatrix4<float>());
    screen->setViewport(whole);
    scene->update(0.f);
    scene->drawAll();
    driver->flush();
    for (const Record& r : m_records)
        effects->DetachNode(r.handle);
    driver->beginScene2D();
    screen->setViewport(saved);
}

void HudFlyEffects::Clear()
{
    for (const Record& r : m_records)
        FlyDestroy(r.handle);
    m_records.clear();
    m_active = false;
}
