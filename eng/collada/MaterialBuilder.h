#pragma once
// Material renderers built from a database's effects for the driver's shader
// profile, and materials built from its material records.
#include "eng/collada/SCollada.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace video {
class IVideoDriver;
}
namespace collada {

class CColladaDatabase;
class CRootSceneNode;

// An effect and the database that holds it.
struct SEffectListEntry {
    CColladaDatabase* Database = nullptr;
    SEffect* Effect = nullptr;
};
// The first entry is the main effect; later ones add techniques and parameters.
typedef std::vector<SEffectListEntry> SEffectList;

// Registered under `name` with the driver's renderer manager; a renderer already
// registered under it is returned as it is. Null (logged) on failure.
boost::intrusive_ptr<video::CMaterialRenderer> createMaterialRenderer(CColladaDatabase* database,
                                                                      video::IVideoDriver* driver, const char* name,
                                                                      const SEffectList& effects, CRootSceneNode* root);

// A material over the renderer with the record's values and technique; null without a renderer.
boost::intrusive_ptr<video::CMaterial> createMaterial(CColladaDatabase* database, video::IVideoDriver* driver,
                                                      const boost::intrusive_ptr<video::CMaterialRenderer>& renderer,
                                                      SMaterial& record, CRootSceneNode* root);

namespace detail {
// Stores one database value into parameter `id` of a renderer (its default) or of a material;
// light URLs are queued with the root. False (logged) when the value does not fit.
bool setParameterValue(video::CMaterialRenderer& renderer, u16 id, const SParam& value, CRootSceneNode* root);
bool setParameterValue(const boost::intrusive_ptr<video::CMaterial>& material, u16 id, const SParam& value,
                       CRootSceneNode* root);
} // namespace detail

} // namespace collada
} // namespace eng
