/*
 * Turns an image record into a texture through the texture manager, trying two file paths and then
 * bytes held by the source file, and stopping at the first success.
 */
#include "eng/collada/CResFactory.h"

#include "eng/collada/CResFileManager.h"
#include "eng/io/IReadFile.h"
#include "eng/video/CTextureManager.h"

namespace eng {
namespace collada {

boost::intrusive_ptr<video::ITexture> CResFactory::getTexture(CResFile*, const std::string& folder,
                                                              io::IReadFile* source, video::CTextureManager* textures,
                                                              SImage* image)
{
    if (!textures || !image || image->FileName.empty())
        return nullptr;
    const bool byId = CResFileManager::Inst && CResFileManager::Inst->UseImageIds;
    // A null key is passed unless the manager has image ids switched on.
    const char* key = byId ? image->Id.c_str() : nullptr;
    const std::string inFolder = folder + "/" + image->FileName;
    boost::intrusive_ptr<video::ITexture> texture = textures->getTexture(inFolder.c_str(), key);
    if (!texture)
        texture = textures->getTexture(image->FileName.c_str(), key);
    long size = 0;
    const char* buffer = !texture && source ? source->getExternalBuffer(image->FileName.c_str(), &size) : nullptr;
    if (buffer && size > 0) {
        // The pointer's false takes over the reference the new file came with instead of adding
        // one, so the memory file goes at the end of this block.
        boost::intrusive_ptr<io::IReadFile> memory(io::createMemoryReadFile(buffer, size, inFolder.c_str(), false),
                                                   false);
        texture = textures->getTexture(memory.get(), key);
    }
    return texture;
}

} // namespace collada
} // namespace eng
