// Fixed-function shader states and pass render states from outside data: state
// words as an effects database stores them, attribute documents read back into
// shaders, and full render-state records packed into pass states.
#include "eng/io/CAttributes.h"
#include "eng/io/CAttributesXML.h"
#include "eng/io/IReadFile.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/SRenderState.h"
#include "driver/Documents.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <cstring>

using namespace eng;
using namespace eng::video;

namespace {

// Sends outside data into fixed-function shader states along two roads, picked by the input's
// first byte. statesFromBytes assembles state words with this function, lowest byte first, makes a
// shader, copies it through an attribute list and packs a render state. statesFromDocument starts
// from XML instead: it fills an attribute list, loads it into an empty shader and builds a second
// shader from the states found there. Attribute lists, files and XML readers are counted by hand
// and need a drop, while shaders are held by smart pointers.
u32 word(const uint8_t* p) { return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24); }

void statesFromBytes(const uint8_t* data, size_t size)
{
    // The layout is 148 bytes: the vertex word at 0, four texture environments of 16 bytes from 4
    // to 67, the fragment word at 68, and 76 bytes of render state from 72.
    if (size < 4 + 68 + 76)
        return;
    SFixedGLShaderVertexState vs;
    vs.Word = word(data);
    SFixedGLShaderFragmentState fs;
    for (u32 u = 0; u < 4; ++u) {
        const uint8_t* e = data + 4 + 16 * u;
        fs.TexEnv[u].EnvMode = word(e);
        fs.TexEnv[u].combiner = word(e + 4);
        // The scales are copied bit for bit with no range check, so any bit pattern can reach the
        // shader.
        std::memcpy(&fs.TexEnv[u].RGBScale, e + 8, 4);
        std::memcpy(&fs.TexEnv[u].AlphaScale, e + 12, 4);
    }
    fs.Word = word(data + 68);
    CFixedGLShaderManager manager;
    boost::intrusive_ptr<IShader> shader = manager.createShader("", vs, fs);
    io::CAttributes* attrs = new io::CAttributes(nullptr);
    shader->serializeAttributes(attrs);
    boost::intrusive_ptr<IShader> copy = manager.createEmptyShader("copy");
    copy->deserializeAttributes(attrs);
    // Dropped only after both shaders are done with it: one wrote the list, the other read it.
    attrs->drop();

    video::SRenderState full;
    std::memcpy(full.Bytes, data + 72, sizeof(full.Bytes));
    detail::renderpass::SRenderState packed(full);
    (void)packed.getFirstByte();
}

void statesFromDocument(const uint8_t* data, size_t size)
{
    io::IReadFile* in = io::createMemoryReadFile(data, (long)size, "fuzz.xml", false);
    io::IXMLReader* reader = io::createIXMLReader(in);
    // Gives up the local reference before the null test, so that the early return does not leak
    // the file.
    in->drop();
    if (!reader)
        return;
    io::CAttributes* list = new io::CAttributes();
    {
        // The inner block ends the attributes reader before the XML reader it works on is dropped.
        io::CXMLAttributesReader attributesReader(reader, false);
        attributesReader.read(list);
    }
    reader->drop();
    CFixedGLShaderManager manager;
    boost::intrusive_ptr<IShader> target = manager.createEmptyShader("target");
    target->deserializeAttributes(list);
    list->drop();
    // The states read back build a shader of their own.
    const CFixedGLShader* fixed = static_cast<const CFixedGLShader*>(target.get());
    // The states are taken by pointer from target, which therefore has to stay alive up to this
    // call.
    boost::intrusive_ptr<IShader> built = manager.createShader("", *fixed->getVertexState(), *fixed->getFragmentState());
    (void)built->getParameterCount(ESS_VERTEX);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Only the lowest bit counts: 3 goes to the raw bytes, 2 to the document.
    if (data[0] & 1)
        statesFromBytes(data + 1, size - 1);
    else
        statesFromDocument(data + 1, size - 1);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    // A document made by a shader of real states, then the same states as raw words.
    SFixedGLShaderVertexState vs;
    SFixedGLShaderFragmentState fs;
    CFixedGLShaderManager manager;
    boost::intrusive_ptr<IShader> shader = manager.createShader("", vs, fs);
    io::CAttributes* attrs = new io::CAttributes(nullptr);
    shader->serializeAttributes(attrs);
    // The count form is needed for the selector, since a string made from the literal "\0" would
    // be empty.
    seeds.push_back(std::string(1, '\0') + AttributesDocument(attrs));
    attrs->drop();
    // One selector byte and 148 state bytes, the shortest input that passes the size test in
    // statesFromBytes.
    seeds.push_back(std::string(1, '\1') + std::string(4 + 68 + 76, '\0'));
}
