// Reads arbitrary documents into an attribute list and writes the list back out.
#include "eng/io/CAttributes.h"
#include "eng/io/CAttributesXML.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/CXMLWriter.h"
#include "eng/io/IReadFile.h"
#include "driver/Documents.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A document makes a round trip: it is parsed into an attribute list, and that list is then
// written to a memory file, so names and values accepted by parsing also reach the writer. The
// output is not compared with the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eng::io::IReadFile* in = eng::io::createMemoryReadFile(data, (long)size, "fuzz.xml", false);
    eng::io::IXMLReader* reader = eng::io::createIXMLReader(in);
    // Dropped before the null test so that both exits release this reference.
    in->drop();
    if (!reader)
        return 0;
    eng::io::CAttributes* list = new eng::io::CAttributes();
    {
        // The block ends this helper's life before the reader it uses is dropped.
        eng::io::CXMLAttributesReader attributesReader(reader, false);
        attributesReader.read(list);
    }
    reader->drop();

    eng::io::CMemoryWriteFile* out = new eng::io::CMemoryWriteFile();
    eng::io::CXMLWriter* writer = new eng::io::CXMLWriter(out);
    {
        eng::io::CXMLAttributesWriter attributesWriter(writer, true);
        attributesWriter.write(list);
    }
    writer->drop();
    out->drop();
    list->drop();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back(EveryKindAttributesDocument());
}
