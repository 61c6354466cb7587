#pragma once
// The movie player's and the text renderer's fonts: from the font pack, or from the device.
struct FT_LibraryRec_;
struct FT_FaceRec_;

// The font pack's file.
extern const char* s_fontPackName;

// The player's font hook: with the device-font switch on, no face and 0; else font_loader_impl.
int swf_font_loader(FT_LibraryRec_* library, const char* path, long faceIndex, FT_FaceRec_** face);
// Opens the face from the font pack ("fnt.bin", opened on first use and kept), or from the
// plain file system when the pack cannot be opened. A file missing from the pack is logged;
// the face stays null and an error comes back.
int font_loader_impl(FT_LibraryRec_* library, const char* path, long faceIndex, FT_FaceRec_** face);
void CloseFontPack();
