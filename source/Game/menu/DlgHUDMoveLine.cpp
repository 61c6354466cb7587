// The dotted line of the big-fish modes: where the focused fish's move goes and bounces off the
// arena's walls, drawn as small balls.
#include "Game/menu/DlgHUD.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/physics/PhysicsGeom.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/DlgHUDModes.h"
#include "Game/menu/HudMoveLine.h"
#include "Game/menu/MenuCGM.h"
#include "eng/video/IVideoDriver.h"

namespace {

// Traces the path of the focused unit's move in the world and puts a small picture on the screen
// at each dash along it. The path comes as straight segments from a helper that knows nothing of
// the physics; it asks through a callback whether a ray hits something. Each segment is then cut
// into dash starts, which are projected to the screen and drawn as 2D images. The path is worked
// out afresh on every render, so the line follows the unit's present position and direction.
constexpr const char* kMoveLineDot = "texture/2d/ball08.png";
constexpr float kMoveLineDotScale = 0.15f;
constexpr float kMoveLineDash = 2.0f, kMoveLineGap = 2.0f;

GameUnit* MoveLineUnit(ObjectMgr& objects)
{
    return objects.GetFocusPlayerUnit();
}

// Either dialog being open suppresses the line. A missing CGM or a dialog that does not exist
// counts as not covering.
bool MoveLineOverlayCovers()
{
    CGM* cgm = CGM::s_instance.get();
    for (unsigned slot : {2u, 3u})
        if (DlgBase* dlg = cgm ? cgm->GetDlg(slot) : nullptr; dlg && dlg->IsShow())
            return true;
    return false;
}

} // namespace

// The cheap mode and screen tests come first, before any object is looked up. A missing play
// ground does not stop the line; its game-over and match-begun tests simply do not apply then.
void DlgHUD::RenderMoveLine()
{
    if (!hudmodes::IsLineMode(hudmodes::Mode()) || IsGameObserver() || !IsShow() || MoveLineOverlayCovers())
        return;
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
    if (!objects || (ground && ground->m_gameOver))
        return;
    GameUnit* unit = MoveLineUnit(*objects);
    if (!unit || unit->m_gone || (ground && !ground->m_matchBegun))
        return;
    eng::video::IVideoDriver* driver = modelsupport::Driver();
    CCustomMaterialManager* materials = CCustomMaterialManager::s_instance.get();
    boost::intrusive_ptr<eng::video::CMaterial> material =
        materials ? materials->createMaterialInstance(E_MATERIAL_TYPE_CUSTOM(0)) : nullptr;
    // Sets the material and replaces the world transform a previously drawn model may have left on
    // the driver. Without a driver or material this is skipped and the dots are still asked for.
    if (driver && material) {
        driver->setMaterial(material, material->getTechnique(), nullptr);
        driver->setTransform(eng::video::ETS_WORLD, eng::core::CMatrix4<float>());
    }
    CGamePhysics* physics = CGamePhysics::s_instance.get();
    // Adapts the physics line test to the form MoveLinePath expects. hit and normal are written
    // only on a hit. Without physics every ray misses, so the path meets no wall.
    const hudline::RayTest ray = [physics, unit](const hudline::vec3& from, const hudline::vec3& to,
                                                 hudline::vec3& hit, hudline::vec3& normal) {
        _Intersect_Info info;
        if (!physics || !physics->_IntersectTestLine(from, to, unit->m_physicsFlags, unit, &info, false, false,
                                                     false, unit->GetPhysicsLevel()))
            return false;
        hit = info.point;
        normal = info.normal;
        return true;
    };
    // Each segment is dotted on its own, so the dash pattern starts anew at every bounce instead
    // of running on around the corner.
    for (const hudline::Segment& segment :
         hudline::MoveLinePath(unit->GetPosition(), unit->GetDirectionTar(), LINE_LENGTH, _ground_y, ray))
        draw3DDottedLine(segment.first, segment.second, kMoveLineDash, kMoveLineGap,
                         eng::video::SColor(0, 255, 0, 255));
}

void DlgHUD::draw3DDottedLine(const eng::core::vector3d<float>& from, const eng::core::vector3d<float>& to,
                              float dash, float gap, eng::video::SColor)
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const GameUnit* unit = objects ? MoveLineUnit(*objects) : nullptr;
    const Model* model = unit ? unit->GetModel() : nullptr;
    // The box is tested against world positions below. The empty default only fills in for a
    // missing model, and the test on model keeps it from being used.
    const eng::core::aabbox3d<float> box = model ? model->GetBoundingBox() : eng::core::aabbox3d<float>();
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* dot = icons ? icons->AddIcon(kMoveLineDot, false) : nullptr;
    for (const hudline::vec3& at : hudline::DashStarts(from, to, dash, gap)) {
        // The fish itself hides the start of its line.
        if (model && box.isPointInside(at))
            continue;
        // Counts the points outside the fish, including those that are then not drawn because the
        // picture is missing or the point does not project.
        ++pointIdx;
        eng::core::vector2d<float> screen;
        if (!dot || !Get2DPointFrom3DPosition(at, screen))
            continue;
        // The horizontal scale serves both sides, so the dot keeps its proportions. A 64 pixel
        // picture at a screen scale of 2 gets the factor 0.3 and becomes 19 pixels, and half of
        // that, 9, is taken off the position to centre it.
        const float scale = scaling_X_swf * kMoveLineDotScale;
        const int w = int(float(dot->srcRect.getWidth()) * scale);
        const int h = int(float(dot->srcRect.getHeight()) * scale);
        DrawImage(kMoveLineDot, int(screen.X) - w / 2, int(screen.Y) - h / 2, w, h, nullptr);
    }
}
