// Loads arbitrary documents as GUI files into an environment without a driver, then writes the
// tree back out.
#include "eng/gui/CGUIEnvironment.h"
#include "eng/io/CFileSystem.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/IReadFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static boost::intrusive_ptr<eng::io::IFileSystem> fileSystem(eng::io::createFileSystem(), false);
    eng::gui::CGUIEnvironment* environment = new eng::gui::CGUIEnvironment(fileSystem, nullptr, nullptr);

    eng::io::IReadFile* in = eng::io::createMemoryReadFile(data, (long)size, "fuzz.xml", false);
    environment->loadGUI(in);
    in->drop();

    eng::io::CMemoryWriteFile* out = new eng::io::CMemoryWriteFile();
    environment->saveGUI(out);
    out->drop();
    environment->drop();
    return 0;
}
