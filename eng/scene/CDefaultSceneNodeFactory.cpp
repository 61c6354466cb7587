/*
 * Creates scene nodes from a type code or a name. The constructor fills a table of code and name
 * pairs, which serves the name lookup and the listing by index, while createNode holds the actual
 * construction for each code. Both addSceneNode overloads end there and then settle who owns the
 * node. Cameras take a side path through createCamera, which may add an animator and also changes
 * the scene manager's active camera.
 */
#include "eng/scene/CDefaultSceneNodeFactory.h"

#include "eng/io/IFileSystem.h"
#include "eng/os/Printer.h"
#include "eng/scene/CAnimatedMeshSceneNode.h"
#include "eng/scene/CBillboardSceneNode.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CDummyTransformationSceneNode.h"
#include "eng/scene/CEmptySceneNode.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CLightSceneNode.h"
#include "eng/scene/CMeshSceneNode.h"
#include "eng/scene/CParticleSystemSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/CSceneNodeAnimatorCameraFPS.h"
#include "eng/scene/CSceneNodeAnimatorCameraMaya.h"
#include "eng/scene/CSkyBoxSceneNode.h"
#include "eng/scene/CTerrainSceneNode.h"
#include "eng/scene/CTextSceneNode.h"

namespace eng {
namespace scene {

namespace {

// Position, TexCoord0, Normal and Color0.
constexpr u32 PrimitiveMeshAttributes = 0x60003;

} // namespace

// Manager and CursorControl are kept as plain pointers without a reference, so they must outlive
// the factory; the file system is held by its smart pointer.
CDefaultSceneNodeFactory::CDefaultSceneNodeFactory(CSceneManager* manager, ICursorControl* cursor,
                                                   const boost::intrusive_ptr<io::IFileSystem>& fileSystem)
    : Manager(manager), CursorControl(cursor), FileSystem(fileSystem)
{
    // Row order is the index order seen by callers that enumerate the types. A row only makes a
    // type known by name: it also needs a case in createNode, or creation gives null.
    SupportedSceneNodeTypes = {
        {(E_SCENE_NODE_TYPE)MAKE_SCENE_NODE_TYPE('c', 'u', 'b', 'e'), "cube"},
        {(E_SCENE_NODE_TYPE)MAKE_SCENE_NODE_TYPE('s', 'p', 'h', 'r'), "sphere"},
        {ESNT_TEXT, "text"},
        {ESNT_TERRAIN, "terrain"},
        {ESNT_SKY_BOX, "skyBox"},
        {ESNT_SHADOW_VOLUME, "shadowVolume"},
        {ESNT_MESH, "mesh"},
        {ESNT_LIGHT, "light"},
        {ESNT_EMPTY, "empty"},
        {ESNT_DUMMY_TRANSFORMATION, "dummyTransformation"},
        {ESNT_CAMERA, "camera"},
        {ESNT_BILLBOARD, "billBoard"},
        {ESNT_ANIMATED_MESH, "animatedMesh"},
        {ESNT_PARTICLE_SYSTEM, "particleSystem"},
        {(E_SCENE_NODE_TYPE)CameraMayaType, "cameraMaya"},
        {(E_SCENE_NODE_TYPE)CameraFPSType, "cameraFPS"},
    };
}

CDefaultSceneNodeFactory::~CDefaultSceneNodeFactory() = default;

ISceneNode* CDefaultSceneNodeFactory::addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent)
{
    ISceneNode* node = createNode(type);
    // With a parent, the parent's reference keeps the node alive and the returned pointer is only
    // borrowed. Without one, the creation reference stays and the caller must drop it.
    if (node && parent) {
        parent->addChild(node);
        node->drop();
    }
    return node;
}

ISceneNode* CDefaultSceneNodeFactory::addSceneNode(const char* typeName, ISceneNode* parent)
{
    // A null or unlisted name keeps this value, for which createNode returns null.
    E_SCENE_NODE_TYPE type = ESNT_UNKNOWN;
    if (typeName)
        for (const SSceneNodeTypePair& row : SupportedSceneNodeTypes)
            if (row.TypeName == typeName) {
                type = row.Type;
                break;
            }
    return addSceneNode(type, parent);
}

E_SCENE_NODE_TYPE CDefaultSceneNodeFactory::getCreateableSceneNodeType(u32 index) const
{
    return index < SupportedSceneNodeTypes.size() ? SupportedSceneNodeTypes[index].Type : ESNT_UNKNOWN;
}

const char* CDefaultSceneNodeFactory::getCreateableSceneNodeTypeName(u32 index) const
{
    // The text belongs to the table, so the pointer is valid only as long as the factory.
    return index < SupportedSceneNodeTypes.size() ? SupportedSceneNodeTypes[index].TypeName.c_str() : nullptr;
}

const char* CDefaultSceneNodeFactory::getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE type) const
{
    // The codes are not consecutive, so unlike the index overload this one has to search the rows.
    for (const SSceneNodeTypePair& row : SupportedSceneNodeTypes)
        if (row.Type == type)
            return row.TypeName.c_str();
    return nullptr;
}

// Takes a plain integer because the cube, sphere and the two animated camera codes are not
// enumerators of E_SCENE_NODE_TYPE.
ISceneNode* CDefaultSceneNodeFactory::createNode(u32 type)
{
    // Without a manager the driver is null, and it is passed on like that to the meshes and nodes
    // below.
    video::IVideoDriver* driver = Manager ? Manager->getVideoDriver() : nullptr;
    switch (type) {
    case MAKE_SCENE_NODE_TYPE('c', 'u', 'b', 'e'):
        // Size 1 gives a cube from -0.5 to 0.5 on each axis.
        return new CMeshSceneNode(createCubeMesh(PrimitiveMeshAttributes, driver, 1.f));
    case MAKE_SCENE_NODE_TYPE('s', 'p', 'h', 'r'):
        return new CMeshSceneNode(createSphereMesh(PrimitiveMeshAttributes, driver, 5.f, 16, 16));
    case ESNT_TEXT:
        return new CTextSceneNode(-1, nullptr, Manager ? Manager->getSceneCollisionManager() : nullptr,
                                  core::vector3d<f32>(0, 0, 0), L"example", video::SColor(0x64FFFFFF));
    case ESNT_TERRAIN:
        return new CTerrainSceneNode(FileSystem, -1, 1u << video::EVA_TEXCOORD1, 17, ETPS_17,
                                     core::vector3d<f32>(0, 0, 0), core::quaternion(), core::vector3d<f32>(1, 1, 1));
    case ESNT_SKY_BOX: {
        // All six sides start without a texture.
        const CSkyBoxSceneNode::TexturePtr none;
        return new CSkyBoxSceneNode(driver, none, none, none, none, none, none, -1);
    }
    case ESNT_MESH:
        // The node starts with no mesh; the animated mesh case below does the same.
        return new CMeshSceneNode(boost::intrusive_ptr<IMesh>());
    case ESNT_LIGHT:
        return new CLightSceneNode(true);
    case ESNT_EMPTY:
        return new CEmptySceneNode(-1);
    case ESNT_DUMMY_TRANSFORMATION:
        return new CDummyTransformationSceneNode(-1);
    case ESNT_CAMERA:
    case CameraMayaType:
    case CameraFPSType:
        return createCamera(type);
    case ESNT_BILLBOARD:
        return new CBillboardSceneNode(driver, -1, core::vector3d<f32>(0, 0, 0), core::dimension2d<f32>(0, 0),
                                       video::SColor(0xFFFFFFFF), video::SColor(0xFFFFFFFF));
    case ESNT_ANIMATED_MESH:
        return new CAnimatedMeshSceneNode(boost::intrusive_ptr<IAnimatedMesh>());
    case ESNT_PARTICLE_SYSTEM:
        return new CParticleSystemSceneNode(true, -1);
    default:
        // "shadowVolume" among them: listed by name, never made here.
        return nullptr;
    }
}

// Builds the camera for three codes: the plain one gets no animator, the other two get the
// animator that steers them. The caller receives the camera's creation reference.
ISceneNode* CDefaultSceneNodeFactory::createCamera(u32 type)
{
    CCameraSceneNode* camera =
        new CCameraSceneNode(-1, core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(0, 0, 100), false);
    ISceneNodeAnimator* animator = nullptr;
    if (type == CameraMayaType)
        animator = new CSceneNodeAnimatorCameraMaya(CursorControl, -1500.f, 200.f, 1500.f);
    else if (type == CameraFPSType)
        animator = new CSceneNodeAnimatorCameraFPS(CursorControl, 100.f, 500.f, 0.f, nullptr, 0, false);
    if (animator) {
        // The camera takes its own reference before the creation reference is dropped, so the
        // animator then lives as long as the camera keeps it.
        camera->addAnimator(animator);
        animator->drop();
    }
    // Each camera made here becomes the active one, so the last one created wins. This happens
    // before addSceneNode attaches it to a parent.
    if (Manager)
        Manager->setActiveCamera(camera);
    return camera;
}

} // namespace scene
} // namespace eng
