#pragma once
#include "eng/core/engString.h"
#include "eng/scene/ISceneNodeFactory.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {

class ICursorControl;

namespace io {
class IFileSystem;
}
namespace scene {

class CSceneManager;

// The engine's own node types by code and name, as scene files name them.
class CDefaultSceneNodeFactory : public ISceneNodeFactory {
public:
    struct SSceneNodeTypePair {
        E_SCENE_NODE_TYPE Type;
        core::stringc TypeName;
    };

    CDefaultSceneNodeFactory(CSceneManager* manager, ICursorControl* cursor,
                             const boost::intrusive_ptr<io::IFileSystem>& fileSystem);
    ~CDefaultSceneNodeFactory() override;

    ISceneNode* addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent = nullptr) override;
    ISceneNode* addSceneNode(const char* typeName, ISceneNode* parent = nullptr) override;
    u32 getCreatableSceneNodeTypeCount() const override { return (u32)SupportedSceneNodeTypes.size(); }
    E_SCENE_NODE_TYPE getCreateableSceneNodeType(u32 index) const override;
    const char* getCreateableSceneNodeTypeName(u32 index) const override;
    const char* getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE type) const override;

    // Codes of the rows that have no type of their own.
    static constexpr u32 CameraMayaType = MAKE_SCENE_NODE_TYPE('c', 'a', 'm', 'M');
    static constexpr u32 CameraFPSType = MAKE_SCENE_NODE_TYPE('c', 'a', 'm', 'F');

private:
    // The node of a row with its creation reference, or null.
    ISceneNode* createNode(u32 type);
    ISceneNode* createCamera(u32 type);

    std::vector<SSceneNodeTypePair> SupportedSceneNodeTypes;
    CSceneManager* Manager;
    ICursorControl* CursorControl;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
};

} // namespace scene
} // namespace eng
