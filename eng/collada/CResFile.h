#pragma once
// A loaded scene database: its absolute path, the relocated file and the
// records decoded from it, shared by reference count between the manager and
// every database handle. A database whose records point into a linked
// database keeps that one loaded.
#include "eng/collada/SCollada.h"
#include "eng/core/IReferenceCounted.h"
#include "eng/res/File.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

namespace eng {
namespace io {
class IReadFile;
}
namespace collada {

class CResFile : public IReferenceCounted {
public:
    // Loads the database from `file` (relocated in place when `inPlace` and the file is all in
    // memory); isValid() tells whether it could be read.
    CResFile(const char* path, io::IReadFile* file, bool inPlace, res::DependencyLoader* dependencies = nullptr);
    ~CResFile() override;

    bool isValid() const { return Data != nullptr; }
    const char* getName() const { return Path.c_str(); }
    SCollada* getData() const { return Data.get(); }
    // The model of the linked database this one keeps loaded, or null.
    SCollada* getLinkedData() const;
    res::File& getFile() { return File; }
    const res::File& getFile() const { return File; }

private:
    void releaseRuntimeObjects();

    boost::intrusive_ptr<io::IReadFile> InPlaceFile;
    std::string Path;
    res::File File;
    std::shared_ptr<SCollada> Data;
    boost::intrusive_ptr<IReferenceCounted> Linked;
};

} // namespace collada
} // namespace eng
