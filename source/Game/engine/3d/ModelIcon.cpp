// The model drawn into a texture for menu icons, and the model hit by a line.
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/3d/SceneMgr.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/core/line3d.h"
#include "eng/core/triangle3d.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "eng/scene/ITimelineController.h"
#include "eng/scene/ITriangleSelector.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/IVideoDriver.h"

using eng::core::vector3d;
using eng::scene::ISceneNode;
using namespace modelsupport;

namespace {
// Limits the triangles tested per call; the selector gets the same number as its buffer size.
constexpr int kMaxTriangles = 120;
// Scratch space shared by the line tests of all models, so its contents mean something only within
// one call.
eng::core::triangle3d<float> s_triangles[kMaxTriangles];

// Reads row i of the matrix: row 1 is elements 4 to 6 and row 2 is elements 8 to 10.
vector3d<float> Axis(const eng::core::CMatrix4<float>& m, int i) { return vector3d<float>(m[4 * i], m[4 * i + 1], m[4 * i + 2]); }

// What the icon changes on the model, put back afterwards.
struct SIconState {
    uint32_t flags;
    E_TECH_TYPES technique;
    bool rootVisible;
    ISceneNode* parent;
    std::string anim;
    bool loop;
    int time;
    eng::video::E_ORIENTATION orientation;
};

// The orientation is set to EOO_0 before the target is pushed, and the caller puts it back. The
// viewport covers the whole target, and the pushed target must be popped after the scene ends so
// that later drawing goes where it did before.
void DrawMenuScene(SceneMgr& sceneMgr, eng::video::IVideoDriver& driver,
                   const boost::intrusive_ptr<eng::video::IRenderTarget>& target)
{
    driver.setOrientation(eng::video::EOO_0);
    driver.pushRenderTarget(target);
    driver.beginScene();
    driver.clearBuffers(3);
    const eng::core::dimension2d<int>& size = target->getSize();
    sceneMgr.SetMenuSceneViewPort(eng::core::rect<int>(0, 0, size.Width, size.Height));
    sceneMgr.RenderMenuSceneMgr();
    driver.endScene();
    driver.popRenderTarget();
}
} // namespace

bool Model::CreateModelIcon(boost::intrusive_ptr<eng::video::IRenderTarget> target)
{
    SceneMgr* sceneMgr = GameSceneMgr();
    eng::video::IVideoDriver* driver = Driver();
    if (!m_root || !target || !sceneMgr || !sceneMgr->GetMenuSceneMgr() || !driver)
        return false;
    // Taken before anything is changed. Starting idle below overwrites the animation's name, loop
    // bit and time, so they could not be read back later.
    SIconState saved{m_flags, m_technique, m_root->isVisible(), m_root->getParent(), m_animName,
                     IsCurAnimLoop(), GetAnimCtrlTime(),
                     driver->drawsToScreen() ? driver->getOrientation() : eng::video::EOO_0};
    const bool wasFar = GetLevel() == 1;
    if ((m_flags & MF_HIDDEN_BY_DISTANCE) || !IsVisible())
        m_root->setVisible(true);
    if (wasFar)
        SwitchModelLOD(0);
    SwitchTechnique(TECH_0);
    ISceneNode* dummy = m_root->getSceneNodeFromName("Dummy_icon");
    if (!dummy)
        return false;

    // Keeps culling from dropping the model out of the menu view. UpdateBlendAnim also stops early
    // on a root with culling off.
    m_root->setAutomaticCulling(eng::scene::CULLING_OFF);
    StartAnim("idle", saved.loop, 0, false);
    auto* sceneRoot = m_root->getType() == eng::collada::CRootSceneNode::Type
                          ? static_cast<eng::collada::CRootSceneNode*>(m_root)
                          : nullptr;
    // Must come after StartAnim, because attaching a new animator sets this back to 0.
    if (sceneRoot)
        sceneRoot->setAnimateImmediately(1);
    // The extra reference keeps the root alive between leaving its old parent and joining the menu
    // scene, and is dropped once the new parent has it.
    m_root->grab();
    m_root->remove();
    sceneMgr->GetMenuSceneMgr()->getRootSceneNode()->addChild(m_root);
    m_root->drop();
    // Applies the pose before the camera reads the dummy's absolute transform, which the animation
    // or the new parent may have moved.
    m_root->onAnimate(0);
    if (eng::scene::ICameraSceneNode* camera = sceneMgr->GetMenuSceneMgr()->getActiveCamera()) {
        // The camera sits on the dummy, looks against its second axis and uses its negated third
        // axis as up. An unrotated dummy gives a view along (0, -1, 0) with (0, 0, -1) as up.
        const eng::core::CMatrix4<float>& m = dummy->getAbsoluteTransformation();
        const vector3d<float> eye = dummy->getAbsolutePosition();
        camera->setPosition(eye);
        camera->setTarget(eye - Axis(m, 1));
        camera->setUpVector(-Axis(m, 2));
        camera->updateAbsolutePosition();
    }
    DrawMenuScene(*sceneMgr, *driver, target);

    // The level first: switching shows the new scene and clears the distance mark.
    if (wasFar)
        SwitchModelLOD(1);
    m_root->setVisible(saved.rootVisible);
    SetFlag(MF_HIDDEN_BY_DISTANCE, (saved.flags & MF_HIDDEN_BY_DISTANCE) != 0);
    SwitchTechnique(saved.technique);
    m_root->setAutomaticCulling(eng::scene::CULLING_FRUSTUM_BOX);
    m_root->grab();
    m_root->remove();
    if (saved.parent)
        saved.parent->addChild(m_root);
    m_root->drop();
    driver->setOrientation(saved.orientation);
    // The return to the far level may have put another root in place, so the pointer taken earlier
    // is used only if it is still the model's root.
    if (sceneRoot && m_root == sceneRoot)
        sceneRoot->setAnimateImmediately(0);
    // Restarts the saved animation without a fade and jumps to its old time, so the model carries
    // on where it was.
    if (!saved.anim.empty()) {
        StartAnim(saved.anim.c_str(), saved.loop, 0, false);
        if (m_animator && m_animator->getTimelineCtrl())
            m_animator->getTimelineCtrl()->jumpTo(saved.time);
    }
    return true;
}

// Tests the model's triangles when its selector has any, and otherwise the bounding box. The box
// test does not touch out, so callers get a hit point only from the triangle path.
bool Model::GetIntersectionWithLine(const vector3d<float>& start, const vector3d<float>& direction,
                                    vector3d<float>& out) const
{
    if (!m_root)
        return false;
    // The reach is 10000 times the length of direction, so a unit vector reaches 10000 units and a
    // longer one proportionally farther.
    const eng::core::line3d<float> segment(start, start + direction * 10000.0f);
    eng::scene::ITriangleSelector* selector = m_root->getTriangleSelector();
    if (selector && selector->getTriangleCount() > 0) {
        // The segment's own bounding box narrows the selector's search to triangles near the line.
        eng::core::aabbox3d<float> box(segment.start);
        box.addInternalPoint(segment.end);
        int count = 0;
        selector->getTriangles(s_triangles, kMaxTriangles, count, box, nullptr);
        // Returns the first triangle hit in the selector's order, which need not be the nearest to
        // start. A miss here is final and does not fall back to the box.
        for (int i = 0; i < count && i < kMaxTriangles; ++i)
            if (s_triangles[i].getIntersectionWithLine(start, direction, out))
                return true;
        return false;
    }
    const ISceneNode* node = m_displayNode ? m_displayNode : m_root;
    float tNear = 0, tFar = 0;
    return node->getTransformedBoundingBox().intersectsWithSegment(segment, tNear, tFar);
}
