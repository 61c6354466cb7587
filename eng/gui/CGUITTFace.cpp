/*
 * Opens font faces from a path or from a file in memory and manages the one FreeType library they
 * share. The first face creates the library, later ones add a reference, and each face drops its
 * own when destroyed.
 */
#include "eng/gui/CGUITTFont.h"

#include "eng/io/IReadFile.h"

namespace eng {
namespace gui {

CGUITTLibrary* CGUITTFace::library = nullptr;

CGUITTLibrary::CGUITTLibrary() : library(nullptr), initialized(FT_Init_FreeType(&library) == 0) {}

CGUITTLibrary::~CGUITTLibrary()
{
    if (initialized)
        FT_Done_FreeType(library);
    // Clearing the shared pointer lets a later face create a new library instead of using a
    // destroyed one.
    if (CGUITTFace::library == this)
        CGUITTFace::library = nullptr;
}

CGUITTFace::CGUITTFace() : face(nullptr), File(nullptr)
{
    if (library) {
        library->grab();
        return;
    }
    library = new CGUITTLibrary();
    // After a failed start the face exists without a library, and both load methods return false.
    if (!library->initialized) {
        library->drop();
        library = nullptr;
    }
}

CGUITTFace::~CGUITTFace()
{
    // The face closes first: it reads the file's memory and belongs to the library, so neither may
    // go before it.
    if (face)
        FT_Done_Face(face);
    face = nullptr;
    if (File)
        File->drop();
    if (library)
        library->drop();
}

bool CGUITTFace::load(const char* fileName)
{
    // A face loads once; a second call fails and leaves the open face as it is.
    if (!library || face || !fileName)
        return false;
    return FT_New_Face(library->library, fileName, 0, &face) == 0;
}

bool CGUITTFace::load(io::IReadFile* file)
{
    if (!library || face || !file)
        return false;
    const char* buffer = file->getBuffer(nullptr);
    if (!buffer)
        return false;
    if (FT_New_Memory_Face(library->library, (const FT_Byte*)buffer, (FT_Long)file->getSize(), 0, &face) != 0)
        return false;
    // FreeType reads the file's memory for as long as the face lives.
    File = file;
    File->grab();
    return true;
}

} // namespace gui
} // namespace eng
