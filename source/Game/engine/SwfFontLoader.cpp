#include "Game/engine/SwfFontLoader.h"

#include "Game/game/GameResMgr.h"
#include "Game/ui/MenuFlags.h"
#include "base/io/IReadResFile.h"
#include "base/io/PackPatchReader.h"
#include "base/thread/Logger.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

const char* s_fontPackName = "fnt.bin";

namespace {

CPackPatchReader* s_fontPack = nullptr;

// Larger than any font a menu uses; a pack entry claiming more is refused.
const long kMaxFontBytes = 64L << 20;

// The face reads the entry from memory: FreeType reads a glyph's outline in many small pieces,
// and each one through the pack would be a seek and a read of the file. The bytes go with the stream.
void CloseEntry(FT_Stream stream)
{
    delete[] stream->base;
    delete stream;
}

int OpenFromEntry(FT_Library library, IReadResFile* file, long faceIndex, FT_Face* face)
{
    const long size = file->getSize();
    unsigned char* bytes = size > 0 && size <= kMaxFontBytes ? new unsigned char[size_t(size)] : nullptr;
    const bool read = bytes && file->seek(0, false) && file->read(bytes, unsigned(size)) == int(size);
    file->drop();
    if (!read) {
        delete[] bytes;
        LOG_E("text: the font entry could not be read (%ld bytes)", size);
        return FT_Err_Cannot_Open_Stream;
    }
    FT_Stream stream = new FT_StreamRec();
    stream->base = bytes;
    stream->size = (unsigned long)size;
    stream->pos = 0;
    stream->close = &CloseEntry;
    FT_Open_Args args;
    std::memset(&args, 0, sizeof(args));
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // FreeType closes the stream (and so frees the bytes) with the face, or at once on failure.
    return FT_Open_Face(library, &args, faceIndex, face);
}

} // namespace

int swf_font_loader(FT_LibraryRec_* library, const char* path, long faceIndex, FT_FaceRec_** face)
{
    if (s_useDeviceFont) {
        if (face)
            *face = nullptr;
        return 0;
    }
    return font_loader_impl(library, path, faceIndex, face);
}

int font_loader_impl(FT_LibraryRec_* library, const char* path, long faceIndex, FT_FaceRec_** face)
{
    if (!face)
        return FT_Err_Invalid_Argument;
    *face = nullptr;
    if (!library || !path)
        return FT_Err_Invalid_Argument;
    if (!s_fontPack)
        s_fontPack = GameResMgr::CreateZipPatchReader(s_fontPackName, true);
    if (!s_fontPack)
        return FT_New_Face(library, path, faceIndex, face);
    IReadResFile* file = s_fontPack->openFile(path);
    if (!file) {
        LOG_N("Load Font File Fail\n");
        return FT_Err_Cannot_Open_Resource;
    }
    return OpenFromEntry(library, file, faceIndex, face);
}

void CloseFontPack()
{
    GameResMgr::DropZipPatchReader(s_fontPack);
}
