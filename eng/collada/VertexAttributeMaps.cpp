// Which vertex stream feeds each shader input, per pass of a material's
// renderer, for one buffer of a mesh.
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CColladaFactory.h"
#include "eng/collada/IMesh.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace collada {

namespace {

// The instance's vertex inputs for the driver's family, or null.
const std::vector<SVertexInput>* inputsFor(const SInstanceMaterial& binding, u32 driverType)
{
    // The masks are tried from the lowest bits up and the first match wins: type 0x10 misses 0x7,
    // hits 0x18 and picks the programmable inputs. A type outside all four masks gives null, and
    // the caller then makes no map.
    if (driverType & 0x7)
        return &binding.VertexInputs[EVIF_FIXED];
    if (driverType & 0x18)
        return &binding.VertexInputs[EVIF_PROGRAMMABLE];
    if (driverType & 0x60)
        return &binding.VertexInputs[EVIF_0x60];
    if (driverType & 0x700)
        return &binding.VertexInputs[EVIF_0x700];
    return nullptr;
}

} // namespace

boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
CColladaFactory::createMaterialVertexAttributeMap(CColladaDatabase* database, SInstanceMaterial* binding,
                                                  const boost::intrusive_ptr<IMesh>& mesh,
                                                  const boost::intrusive_ptr<video::CMaterial>& material,
                                                  unsigned bufferIndex, bool rebuild)
{
    if (!binding)
        return nullptr;
    // Without rebuild, a map already on the binding is reused as it is. With rebuild, a new map is
    // filled and returned, while the binding keeps the one it holds.
    if (binding->AttributeMap && !rebuild)
        return binding->AttributeMap;
    const boost::intrusive_ptr<video::CMaterialRenderer> renderer =
        material ? material->getMaterialRenderer() : nullptr;
    const boost::intrusive_ptr<scene::CMeshBuffer> buffer = mesh ? mesh->getMeshBuffer(bufferIndex) : nullptr;
    if (!renderer || !renderer->getDriver() || !buffer || !buffer->VertexStreams)
        return nullptr;
    const std::vector<SVertexInput>* inputs = inputsFor(*binding, renderer->getDriver()->getDriverType());
    if (!inputs)
        return nullptr;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> map =
        video::CMaterialVertexAttributeMap::allocate(renderer);
    // Binding and caller share this one object, so the passes set further down are seen through
    // both. The failure returns all lie above this point, so a failed call leaves the binding
    // untouched.
    if (!binding->AttributeMap) {
        binding->AttributeMap = map;
        if (database)
            database->linkInstanceMaterial(binding);
    }
    const boost::intrusive_ptr<const video::CVertexStreams> streams = buffer->VertexStreams;
    for (const SVertexInput& input : *inputs) {
        const u8 technique = renderer->getTechniqueID(input.Technique.c_str());
        if (technique == 255)
            continue;
        // The pass number is handed on as a u8, so the loop stops at 256; pass 256 would wrap to 0
        // and replace the first pass.
        for (size_t p = 0; p < input.Passes.size() && p < 256; ++p) {
            // Two bytes describe one attribute, so 6 bytes give a count of 3.
            const std::vector<u8>& pairs = input.Passes[p].Attributes;
            map->set(technique, u8(p),
                     new video::CVertexAttributeMap(streams, u32(pairs.size() / 2), pairs.data(), false));
        }
    }
    // Passes that no input filled share a single map built from the streams alone, made at the
    // first gap. This must run after the loop above, since it tells gaps by their null entries.
    boost::intrusive_ptr<video::CVertexAttributeMap> fallback;
    for (u8 t = 0; t < renderer->getTechniqueCount(); ++t) {
        const boost::intrusive_ptr<video::CVertexAttributeMap>* passes = map->get(t);
        for (u8 p = 0; passes && p < renderer->getTechnique(t).PassCount; ++p) {
            if (passes[p])
                continue;
            if (!fallback)
                fallback = new video::CVertexAttributeMap(streams);
            map->set(t, p, fallback);
        }
    }
    return map;
}

} // namespace collada
} // namespace eng
