#include "eng/collada/IMesh.h"

#include "eng/video/IVideoDriver.h"

namespace eng {
namespace collada {

void IMesh::setTransform(video::IVideoDriver* driver, const core::CMatrix4<f32>& matrix)
{
    if (driver)
        driver->setTransform(video::ETS_WORLD, matrix);
}

boost::intrusive_ptr<IMesh> createMeshWithTangents(const boost::intrusive_ptr<IMesh>& mesh, video::IVideoDriver*, bool,
                                                   bool, bool)
{
    if (!mesh)
        return nullptr;
    boost::intrusive_ptr<scene::IMesh> copy = mesh->clone();
    if (auto* typed = dynamic_cast<IMesh*>(copy.get()))
        return typed;
    return mesh;
}

} // namespace collada
} // namespace eng
