#include "Game/menu/SwfHooks.h"

#include "Game/app/StartupIncludes.h"
#include "base/io/IReadResFile.h"
#include "base/io/PackPatchReader.h"
#include "base/thread/Logger.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

namespace {

CPackPatchReader* s_fontPack = nullptr;

// FreeType reads the pack entry through its own file object, which goes with the stream.
unsigned long ReadEntry(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    IReadResFile* file = static_cast<IReadResFile*>(stream->descriptor.pointer);
    if (!file->seek((long)offset, false))
        return count == 0 ? 1 : 0; // a failed seek is reported by a non-zero result on a zero count
    if (count == 0)
        return 0;
    const int got = file->read(buffer, (unsigned)count);
    return got > 0 ? (unsigned long)got : 0;
}

void CloseEntry(FT_Stream stream)
{
    static_cast<IReadResFile*>(stream->descriptor.pointer)->drop();
    delete stream;
}

int OpenFromEntry(FT_Library library, IReadResFile* file, long faceIndex, FT_Face* face)
{
    FT_Stream stream = new FT_StreamRec();
    stream->size = (unsigned long)file->getSize();
    stream->pos = 0;
    stream->descriptor.pointer = file;
    stream->read = &ReadEntry;
    stream->close = &CloseEntry;
    FT_Open_Args args;
    std::memset(&args, 0, sizeof(args));
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // FreeType closes the stream (and so releases the entry) with the face, or at once on failure.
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
