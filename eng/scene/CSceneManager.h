#pragma once
#include "eng/core/SColor.h"
#include "eng/io/CAttributes.h"
#include "eng/scene/ISceneManager.h"
#include "eng/scene/SRenderListEntries.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {

class ICursorControl;

namespace gui {
class IGUIEnvironment;
}
namespace io {
class IFileSystem;
}
namespace video {
class IVideoDriver;
}
namespace scene {

class CSceneManagerRootNode;
class ICameraSceneNode;
class IMeshCache;
class ISceneCollisionManager;
class IShadowReceiverTarget;

// Owns a scene tree and turns it into draw calls once per frame: animation in
// update, then registration into the render passes, sorting and drawing in drawAll.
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
    f32 getSceneTime() const { return SceneTime; }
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
    f32 SceneTime;
    bool HierarchyChanged;
    bool CameraChanged;
    u32 CullingTests;
    u32 Culled;
    u32 TraversedNodes;
    bool Compiling;
    bool CullingEnabled;
    boost::intrusive_ptr<ISceneCollisionManager> CollisionManager;
};

} // namespace scene
} // namespace eng
