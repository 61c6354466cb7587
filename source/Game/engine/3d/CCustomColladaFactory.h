#pragma once
// The game's scene factory: the engine's, with the game's material defaults and
// one effect's passes adjusted; material creation is serialised so that scenes
// may load on more than one thread.
#include "base/thread/Mutex.h"
#include "eng/collada/CColladaFactory.h"

namespace eng {
namespace collada {

class CCustomColladaFactory : public CColladaFactory {
public:
    using CColladaFactory::createMaterialRenderer;
    boost::intrusive_ptr<video::CMaterialRenderer> createMaterialRenderer(CColladaDatabase* database,
                                                                          video::IVideoDriver* driver, SEffect* effect,
                                                                          const char* effectName,
                                                                          const char* resourceFileName,
                                                                          CRootSceneNode* root) override;
    boost::intrusive_ptr<video::CMaterial> createMaterial(CColladaDatabase* database, video::IVideoDriver* driver,
                                                          SMaterial* material, CRootSceneNode* root) override;

private:
    Mutex m_mutex;
};

extern CCustomColladaFactory s_customColladaFactory;

} // namespace collada
} // namespace eng
