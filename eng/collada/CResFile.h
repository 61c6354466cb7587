#pragma once
// A loaded scene database: its path name and image, shared by reference count
// between the manager and every database handle.
#include "eng/collada/SCollada.h"
#include "eng/core/IReferenceCounted.h"

#include <memory>
#include <string>

namespace eng {
namespace collada {

class CResFile : public IReferenceCounted {
public:
    CResFile(std::string name, std::shared_ptr<SCollada> image) : Name(std::move(name)), Image(std::move(image)) {}

    const char* getName() const { return Name.c_str(); }
    SCollada* getData() const { return Image.get(); }

private:
    std::string Name;
    std::shared_ptr<SCollada> Image;
};

} // namespace collada
} // namespace eng
