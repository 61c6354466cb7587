#pragma once
#include "eng/core/SColor.h"
#include "eng/io/CAttributes.h"
#include "eng/io/IXMLReader.h"
#include "eng/scene/IMesh.h"
#include "eng/scene/ISceneManager.h"
#include "eng/scene/SRenderListEntries.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <vector>

namespace eng {

class ICursorControl;

namespace gui {
class IGUIEnvironment;
}
namespace io {
class IFileSystem;
class IReadFile;
class IWriteFile;
class IXMLWriter;
}
namespace video {
class CBatchDriver;
class IVideoDriver;
}
namespace scene {

class CBatchSceneNode;
class CSceneManagerRootNode;
class ICameraSceneNode;
class IMeshCache;
class IMeshLoader;
class IMeshWriter;
class ISceneNodeAnimatorFactory;
class ISceneNodeFactory;
class ISceneUserDataSerializer;
class ISegmentCompileCallback;
class ISplitSegmentChoiceCallback;
class ISceneCollisionManager;
class IShadowReceiverTarget;

// Owns a scene tree and turns it into draw calls once per frame: animation in
// update, then registration into the render passes, sorting and drawing in drawAll.
// No mesh writers exist; see createMeshWriter.
enum EMESH_WRITER_TYPE : s32 {};

class CSceneManager : public ISceneManager {
public:
    // The time value that makes update take the OS timer's time.
    static constexpr f32 UseTimerTime = -123456.f;

    CSceneManager(video::IVideoDriver* driver, const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                  ICursorControl* cursorControl, IMeshCache* cache, gui::IGUIEnvironment* gui);
    ~CSceneManager() override;

    virtual ISceneNode* getSceneNodeFromId(s32 id, ISceneNode* start = nullptr);
    virtual ISceneNode* getSceneNodeFromUID(const char* uid, ISceneNode* start = nullptr);
    virtual ISceneNode* getSceneNodeFromName(const char* name, ISceneNode* start = nullptr);
    virtual ISceneNode* getSceneNodeFromType(u32 type, ISceneNode* start = nullptr);
    virtual void getSceneNodesFromType(u32 type, std::vector<ISceneNode*>& out, ISceneNode* start = nullptr);

    // Called by nodes from onRegisterSceneNode; false for an unknown pass or a second camera entry.
    virtual bool registerNodeForRendering(ISceneNode* node, const boost::intrusive_ptr<video::CMaterial>& material,
                                          void* renderData, E_SCENE_NODE_RENDER_PASS pass,
                                          const core::vector3d<f32>* position = nullptr,
                                          s32 layer = NODE_RENDERING_LAYER);
    virtual void registerSceneNodes(ISceneNode* top);
    virtual void registerSceneNodes(const std::vector<ISceneNode*>& nodes);
    virtual void registerSceneNodesCompile(ISceneNode* top);
    virtual void registerSceneNodesCompile(const std::vector<ISceneNode*>& nodes);
    // One frame over the nodes with the current driver.
    virtual void drawAll(const std::vector<ISceneNode*>& nodes);
    // One frame over the subtree of top (the root when null) with the video driver.
    virtual void drawAll(ISceneNode* top = nullptr);
    virtual void drawInit(video::IVideoDriver* driver);
    virtual void setupCamera();
    virtual void renderLists(video::IVideoDriver* driver);
    virtual void drawShadowReceivers();
    // Adds time (or takes the timer's time for UseTimerTime) and animates the tree.
    virtual void update(f32 timeMs, bool timeOnly = false);
    bool postEventFromUser(const SEvent& event) override;
    virtual void clear();
    // A new manager over the same services; with cloneContent it gets a copy of the tree.
    virtual CSceneManager* createNewSceneManager(bool cloneContent = false);

    bool isCulled(const ISceneNode* node);
    bool isCulled(const core::aabbox3d<f32>& box, E_CULLING_TYPE type) const;
    void setActiveCamera(ICameraSceneNode* camera);
    ICameraSceneNode* getActiveCamera() const { return ActiveCamera; }
    // The entry that renders after the current one; its value may be changed for it.
    ISceneNode* getNextRenderedNode(void** renderData = nullptr, s32** value = nullptr);
    void addToDeletionQueue(ISceneNode* node);
    void notifyHierarchyChanged() { HierarchyChanged = CameraChanged = true; }
    void addShadowReceiverTarget(IShadowReceiverTarget* target);

    ISceneNode* getRootSceneNode() const;
    video::IVideoDriver* getVideoDriver() const { return CurrentDriver; }
    IMeshCache* getMeshCache() const { return MeshCache; }
    ISceneCollisionManager* getSceneCollisionManager() const { return CollisionManager.get(); }
    ICursorControl* getCursorControl() const { return CursorControl; }
    E_SCENE_NODE_RENDER_PASS getSceneNodeRenderPass() const { return CurrentRenderPass; }
    bool isCompiling() const { return Compiling; }
    void setCullingEnabled(bool on) { CullingEnabled = on; }
    bool isCullingEnabled() const { return CullingEnabled; }
    io::CAttributes& getParameters() { return Parameters; }
    void setAmbientLight(const video::SColorf& color) { AmbientLight = color; }
    const video::SColorf& getAmbientLight() const { return AmbientLight; }
    void setShadowColor(video::SColor color);

    // Meshes, nodes and animators by name, and scene files (see CSceneManagerFiles.cpp).
    // The cached mesh, else the first non-null mesh of the loaders asked from the last.
    boost::intrusive_ptr<IAnimatedMesh> getMesh(const char* fileName);
    // The first node the factories (asked from the last) make; parent defaults to the root.
    ISceneNode* addSceneNode(const char* typeName, ISceneNode* parent = nullptr);
    bool saveScene(const char* fileName, ISceneUserDataSerializer* serializer = nullptr);
    bool saveScene(io::IWriteFile* file, ISceneUserDataSerializer* serializer = nullptr);
    bool loadScene(const char* fileName, ISceneUserDataSerializer* serializer = nullptr);
    bool loadScene(io::IReadFile* file, ISceneUserDataSerializer* serializer = nullptr);
    IMeshWriter* createMeshWriter(EMESH_WRITER_TYPE) { return nullptr; }

    // Static nodes merged into a batch node (into, or a new one with id -1 that the caller
    // owns) by one frame drawn into the batch driver: split in space by extent, or by count.
    CBatchSceneNode* compile(const std::vector<ISceneNode*>& nodes, CBatchSceneNode* into, bool skipPostCompile,
                             ISegmentCompileCallback* segmentCallback, ISplitSegmentChoiceCallback* splitCallback,
                             const core::vector3d<f32>& extent);
    CBatchSceneNode* compile(ISceneNode* top, CBatchSceneNode* into, bool skipPostCompile,
                             ISegmentCompileCallback* segmentCallback, ISplitSegmentChoiceCallback* splitCallback,
                             const core::vector3d<f32>& extent);
    CBatchSceneNode* compile(const std::vector<ISceneNode*>& nodes, CBatchSceneNode* into, bool skipPostCompile,
                             ISegmentCompileCallback* segmentCallback, ISplitSegmentChoiceCallback* splitCallback,
                             u32 count);
    CBatchSceneNode* compile(ISceneNode* top, CBatchSceneNode* into, bool skipPostCompile,
                             ISegmentCompileCallback* segmentCallback, ISplitSegmentChoiceCallback* splitCallback,
                             u32 count);
    // The node whose entry the render lists are drawing.
    ISceneNode* getCurrentRenderedNode() const { return CurrentEntry.Node; }
    void addExternalMeshLoader(IMeshLoader* loader);
    void registerSceneNodeFactory(ISceneNodeFactory* factory);
    void registerSceneNodeAnimatorFactory(ISceneNodeAnimatorFactory* factory);
    u32 getRegisteredSceneNodeFactoryCount() const { return (u32)NodeFactories.size(); }
    ISceneNodeFactory* getSceneNodeFactory(u32 index) const;
    u32 getRegisteredSceneNodeAnimatorFactoryCount() const { return (u32)AnimatorFactories.size(); }
    ISceneNodeAnimatorFactory* getSceneNodeAnimatorFactory(u32 index) const;
    // "Name" and "Id" of the root, "AmbientLight".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    // Also puts the root back at the origin, visible, unculled and not a debug object.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;
    f64 getSceneTime() const { return SceneTime; }
    const core::vector3d<f32>& getCameraPosition() const { return CameraPosition; }

private:
    struct SWindowEntry {
        ISceneNode* Node = nullptr;
        void* RenderData = nullptr;
        s32 Value = 0;
    };

    template <class Entry>
    void renderList(E_SCENE_NODE_RENDER_PASS pass, std::vector<Entry>& list, bool clearAfter, bool cullEach);
    template <class Entry>
    void sortList(std::vector<Entry>& list);
    void registerWalk(ISceneNode* node, bool cull);
    s32 resolveLayer(const ISceneNode* node, s32 layer) const;
    void addSolid(ISceneNode* node, const boost::intrusive_ptr<video::CMaterial>& material, void* renderData, s32 layer);
    void addTransparent(ISceneNode* node, const boost::intrusive_ptr<video::CMaterial>& material, void* renderData,
                        const core::vector3d<f32>* position, s32 layer);
    void renderShadowStep(video::IVideoDriver* driver);
    void renderLightList(video::IVideoDriver* driver);
    void emptyDeletionQueue();
    void setRoot(ISceneNode* root);
    void registerDefaultFactories();
    video::CBatchDriver* getBatchDriver();
    CBatchSceneNode* compileInternal(const std::vector<ISceneNode*>* nodes, ISceneNode* top, CBatchSceneNode* into,
                                     bool skipPostCompile, ISegmentCompileCallback* segmentCallback,
                                     ISplitSegmentChoiceCallback* splitCallback);
    const char* nodeTypeName(const ISceneNode* node) const;
    void writeSceneNode(io::IXMLWriter* writer, ISceneNode* node, ISceneUserDataSerializer* serializer);
    void writeAnimators(io::IXMLWriter* writer, ISceneNode* node, io::IAttributes* attributes);
    void readSceneNode(io::IXMLReader* reader, ISceneNode* parent, ISceneUserDataSerializer* serializer, u32 depth);
    ISceneNode* nodeOfElement(io::IXMLReader* reader, ISceneNode* parent);
    void readChildElements(io::IXMLReader* reader, ISceneNode* node, const wchar_t* endName,
                           ISceneUserDataSerializer* serializer, u32 depth);
    void readAttributesElements(io::IXMLReader* reader, const wchar_t* endName,
                                const std::function<void(io::IAttributes*)>& apply);
    void applyNodeAttributes(ISceneNode* node, io::IAttributes* attributes);
    void applyAnimator(ISceneNode* node, io::IAttributes* attributes);

    ISceneNode* Root;
    video::IVideoDriver* CurrentDriver;
    video::IVideoDriver* Driver;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    gui::IGUIEnvironment* GUIEnvironment;
    ICursorControl* CursorControl;
    std::vector<SUnsortedNodeEntry> ShadowReceiverList;
    std::vector<SUnsortedNodeEntry> CameraList;
    std::vector<SDistanceNodeEntry> LightList;
    std::vector<SRenderDataSortNodeEntry> ShadowList;
    std::vector<SRenderDataSortNodeEntry> DataSortedList;
    std::vector<SUnsortedNodeEntry> SkyBoxList;
    std::vector<SDefaultNodeEntry> SolidList;
    std::vector<STransparentNodeEntry> TransparentList;
    std::vector<IShadowReceiverTarget*> ReceiverTargets;
    SWindowEntry CurrentEntry;
    SWindowEntry NextEntry;
    std::vector<ISceneNode*> DeletionQueue;
    ICameraSceneNode* ActiveCamera;
    core::vector3d<f32> CameraPosition;
    video::SColor ShadowColor[4];
    video::SColorf AmbientLight;
    io::CAttributes Parameters;
    IMeshCache* MeshCache;
    E_SCENE_NODE_RENDER_PASS CurrentRenderPass;
    // Milliseconds in double: a float stops taking a frame's 33 ms once it passes 2^30 (twelve
    // days of running), and takes 64 for it from 2^29.
    f64 SceneTime;
    bool HierarchyChanged;
    bool CameraChanged;
    u32 CullingTests;
    u32 Culled;
    u32 TraversedNodes;
    bool Compiling;
    bool CullingEnabled;
    boost::intrusive_ptr<ISceneCollisionManager> CollisionManager;
    std::vector<boost::intrusive_ptr<IMeshLoader>> MeshLoaders;
    std::vector<boost::intrusive_ptr<ISceneNodeFactory>> NodeFactories;
    std::vector<boost::intrusive_ptr<ISceneNodeAnimatorFactory>> AnimatorFactories;
    // Made over the video driver at the first compile.
    boost::intrusive_ptr<video::CBatchDriver> BatchDriver;
};

} // namespace scene
} // namespace eng
