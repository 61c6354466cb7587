/*
 * Makes shaders that carry an id and a name but no program. The manager looks a name up first and
 * creates and registers a shader only on a miss, so asking twice for one name gives the same
 * object.
 */
#include "eng/video/CNullShader.h"

namespace eng {
namespace video {

CNullShader::CNullShader(u16 id, const char* name, IVideoDriver* driver)
    : IShader(id, name, driver), HashValue(id), HashStale(false), Size(0)
{
    VertexAttributeMask = 1;
}

CNullShader::CNullShader(IVideoDriver* driver) : IShader(0, "", driver), HashValue(0), HashStale(false), Size(0)
{
    VertexAttributeMask = 1;
}

CNullShader::~CNullShader() {}

void CNullShader::deserializeAttributes(io::IAttributes* in)
{
    // The base reads its attributes first, so the hash is taken from ID as it stands afterwards.
    IShader::deserializeAttributes(in);
    HashValue = ID;
    HashStale = false;
}

void CNullShader::refreshHash() const
{
    if (HashStale) {
        HashValue = ID;
        HashStale = false;
    }
}

u32 CNullShader::getHashValue() const
{
    refreshHash();
    return HashValue;
}

u32 CNullShader::getShaderSize() const
{
    refreshHash();
    return Size;
}

CNullShaderManager::~CNullShaderManager() {}

boost::intrusive_ptr<CNullShader> CNullShaderManager::createShader(const char* name)
{
    // A null name counts as the empty name, so callers without a name share one shader.
    const char* n = name ? name : "";
    const u16 id = getId(n);
    // 0xFFFF is the id that stands for a name not registered.
    if (id != 0xFFFF) {
        boost::intrusive_ptr<IShader> existing = getShader(id);
        return boost::intrusive_ptr<CNullShader>(static_cast<CNullShader*>(existing.get()));
    }
    boost::intrusive_ptr<CNullShader> shader(new CNullShader(getNextFreeId(), n, Driver), false);
    addShader(shader);
    return shader;
}

boost::intrusive_ptr<IShader> CNullShaderManager::createEmptyShader(const char*)
{
    return boost::intrusive_ptr<IShader>(new CNullShader(Driver), false);
}

} // namespace video
} // namespace eng
