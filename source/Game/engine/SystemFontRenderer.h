#pragma once
// Draws single characters with the system's fonts, for the characters the game's own faces
// lack. One renderer serves the whole process; its bitmap is shared by every caller.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;

// One drawn character. `pixels` (RGBA, premultiplied, coverage in the first byte) belongs to
// the renderer and stays valid until the next call.
struct FontTextureInfo {
    int width = 0;
    int height = 0;
    int stride = 0;
    uint32_t* pixels = nullptr;
};

// The character at the top-left of the shared 128·S square bitmap (S = TTF_TEX_SCALE), its
// layout size clipped to the bitmap. With measureOnly the bitmap is left all zeros.
FontTextureInfo getFontTextureInfo(wchar_t code, int pixelSize, bool measureOnly);

class SystemFontRenderer {
public:
    explicit SystemFontRenderer(int side);
    ~SystemFontRenderer();
    SystemFontRenderer(const SystemFontRenderer&) = delete;
    SystemFontRenderer& operator=(const SystemFontRenderer&) = delete;

    FontTextureInfo Render(uint32_t code, int pixelSize, bool measureOnly);
    int Side() const { return m_side; }

private:
    // The system face fontconfig picks for the character (cached by character and by file); null
    // when none has it.
    FT_FaceRec_* FaceFor(uint32_t code);
    FT_FaceRec_* MatchFace(uint32_t code);
    FT_FaceRec_* OpenFace(const std::string& file, int index);
    void DrawGlyph(FT_FaceRec_* face, int baseline);

    int m_side;
    std::vector<uint32_t> m_pixels;
    FT_LibraryRec_* m_library = nullptr;
    std::map<std::string, FT_FaceRec_*> m_faces;
    // fontconfig's match is most of a character's cost, and a movie asks for the same few
    // characters again and again (measured, then drawn, in several sizes).
    std::map<uint32_t, FT_FaceRec_*> m_faceByCode;
};
