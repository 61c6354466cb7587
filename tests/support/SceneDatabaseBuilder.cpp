#include "support/SceneDatabaseBuilder.h"

#include "eng/collada/CBillboardSceneNode.h"
#include "eng/collada/CCameraSceneNode.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CCoronasSceneNode.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/collada/IMesh.h"
#include "eng/video/CMaterialRenderer.h"

namespace testkit {

using namespace eng::collada;

SceneDatabaseBuilder::SceneDatabaseBuilder() : Image(std::make_shared<SCollada>())
{
    Image->Version = "test";
    Image->VisualScenes.emplace_back();
    Image->VisualScenes.back().Id = "scene";
    Image->VisualScenes.back().Name = "Scene";
    Image->Scene.push_back(SSceneInstance{EIK_VISUAL_SCENE, "#scene"});
}

SNode& SceneDatabaseBuilder::addNode(const std::string& id, SNode* parent)
{
    std::vector<SNode>* list = &(parent ? parent->Children : Image->VisualScenes.front().Nodes);
    list->emplace_back();
    list->back().Id = id;
    list->back().Name = id;
    return list->back();
}

SInstance& SceneDatabaseBuilder::addInstance(SNode& node, int kind, const std::string& url)
{
    node.Instances.emplace_back();
    node.Instances.back().Kind = kind;
    node.Instances.back().Url = url;
    return node.Instances.back();
}

SMaterial& SceneDatabaseBuilder::addMaterial(const std::string& id)
{
    Image->Materials.emplace_back();
    Image->Materials.back().Id = id;
    return Image->Materials.back();
}

SAnimation& SceneDatabaseBuilder::newAnimation(const std::string& id, int channelType, const std::string& target)
{
    Image->Animations.emplace_back();
    SAnimation& animation = Image->Animations.back();
    animation.Id = id;
    animation.Channel.ChannelType = channelType;
    animation.Channel.TargetId = target;
    animation.Channels.emplace_back();
    animation.Channels.back().Type = channelType;
    return animation;
}

void SceneDatabaseBuilder::setEvents(int keyFormat, const std::vector<int>& keys,
                                     const std::vector<std::vector<std::string>>& lists)
{
    Image->Events.reset(new SEvents{keyFormat, keys, lists});
}

void SceneDatabaseBuilder::registerAs(const std::string& name)
{
    CResFileManager::Inst.registerImage(name, Image);
}

CSceneNodeAnimator* RecordingColladaFactory::createAnimator(Db* db, SLibraryAnimationClips* clips)
{
    Calls.push_back("createAnimator");
    return CColladaFactory::createAnimator(db, clips);
}

boost::intrusive_ptr<eng::video::CMaterialRenderer>
RecordingColladaFactory::createMaterialRenderer(Db*, eng::video::IVideoDriver*, SEffect* effect,
                                                const char* effectName, const char* resourceFileName, CRootSceneNode*)
{
    Calls.push_back(std::string("createMaterialRenderer ") + (effect ? "effect" : "null") + " '" + effectName +
                    "' " + (resourceFileName ? resourceFileName : "-"));
    return nullptr;
}

boost::intrusive_ptr<eng::video::CMaterial> RecordingColladaFactory::createMaterial(Db*, eng::video::IVideoDriver*,
                                                                                    SMaterial* material,
                                                                                    CRootSceneNode*)
{
    Calls.push_back("createMaterial " + material->Id);
    return MakeMaterial ? MakeMaterial(material) : nullptr;
}

boost::intrusive_ptr<IMesh> RecordingColladaFactory::createGeometry(Db*, eng::video::IVideoDriver*,
                                                                    SGeometry* geometry)
{
    Calls.push_back("createGeometry " + geometry->Id);
    return MakeMesh ? MakeMesh(geometry) : nullptr;
}

CSceneNode* RecordingColladaFactory::createNode(Db* db, SNode* node)
{
    Calls.push_back("createNode " + node->Id);
    return CColladaFactory::createNode(db, node);
}

CBillboardSceneNode* RecordingColladaFactory::createBillboard(Db* db, SNode* node)
{
    Calls.push_back("createBillboard " + node->Id);
    return CColladaFactory::createBillboard(db, node);
}

CCameraSceneNode* RecordingColladaFactory::createCameraNode(Db* db, SCamera* camera)
{
    Calls.push_back("createCameraNode " + camera->Id);
    return CColladaFactory::createCameraNode(db, camera);
}

eng::scene::ISceneNode* RecordingColladaFactory::createMeshNode(Db* db, const boost::intrusive_ptr<IMesh>& mesh,
                                                                void* userData)
{
    Calls.push_back("createMeshNode");
    return CColladaFactory::createMeshNode(db, mesh, userData);
}

CRootSceneNode* RecordingColladaFactory::createScene(Db* db)
{
    Calls.push_back("createScene");
    return CColladaFactory::createScene(db);
}

CCoronasSceneNode* RecordingColladaFactory::createCoronas(Db* db, eng::video::IVideoDriver* driver,
                                                          SCoronas* coronas, CRootSceneNode* root)
{
    Calls.push_back("createCoronas " + coronas->Id);
    return CColladaFactory::createCoronas(db, driver, coronas, root);
}

} // namespace testkit
