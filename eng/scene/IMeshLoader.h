#pragma once
#include "eng/scene/IMesh.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace io {
class IReadFile;
}
namespace scene {

// Turns a file into a mesh; the scene manager asks its loaders in turn.
class IMeshLoader : public IReferenceCounted {
public:
    virtual bool isALoadableFileExtension(const char* lowerCaseName) const = 0;
    // Null when the file cannot be made into a mesh.
    virtual boost::intrusive_ptr<IAnimatedMesh> createMesh(io::IReadFile* file) = 0;
};

} // namespace scene
} // namespace eng
