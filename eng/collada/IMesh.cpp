/*
 * Holds the base mesh's world-transform setter and the entry point that gives static meshes
 * tangents.
 */
#include "eng/collada/IMesh.h"

#include "eng/collada/CMesh.h"

#include "eng/video/IVideoDriver.h"

namespace eng {
namespace collada {

void IMesh::setTransform(video::IVideoDriver* driver, const core::CMatrix4<f32>& matrix)
{
    if (driver)
        driver->setTransform(video::ETS_WORLD, matrix);
}

boost::intrusive_ptr<IMesh> createMeshWithTangents(const boost::intrusive_ptr<IMesh>& mesh, video::IVideoDriver* driver,
                                                   bool recalculateNormals, bool smooth, bool angleWeighted)
{
    // The cast gives null for other mesh types and for a null mesh, so both come back unchanged.
    boost::intrusive_ptr<CMesh> plain(dynamic_cast<CMesh*>(mesh.get()));
    if (!plain)
        return mesh;
    return createMeshWithTangents(plain, driver, recalculateNormals, smooth, angleWeighted);
}

} // namespace collada
} // namespace eng
