#pragma once
// Reads parts of a database file that loading left out (its on-demand block), by position.
#include "eng/core/engTypes.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace io {
class IReadFile;
}
namespace collada {

class IOnDemandReader {
public:
    typedef void (*Callback)(void* userData, bool ok);

    virtual ~IOnDemandReader() = default;
    // Reads `size` bytes at `position` from the start of the file; false unless all were read.
    virtual bool read(u32 size, u32 position, void* buffer) = 0;
    virtual bool read(u32 size, u32 position, void* buffer, Callback callback, void* userData) = 0;
};

// Over an open engine file; reads are synchronous.
class COnDemandReader : public IOnDemandReader {
public:
    explicit COnDemandReader(io::IReadFile* file);
    ~COnDemandReader() override;

    bool read(u32 size, u32 position, void* buffer) override;
    // Reads at once; the callback is not called.
    bool read(u32 size, u32 position, void* buffer, Callback callback, void* userData) override;

private:
    io::IReadFile* File;
};

} // namespace collada
} // namespace eng
