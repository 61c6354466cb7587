#include "eng/collada/IMesh.h"

namespace eng {
namespace collada {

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
