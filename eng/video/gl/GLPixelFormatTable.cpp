// How every pixel format is made on this context: the format a texture or a render
// target is made with instead, and the GL formats of the upload and of render buffers.
#include "eng/video/gl/CCommonGLDriverBase.h"

namespace eng {
namespace video {

namespace {
// Fills the PixelFormats table from the extensions the context reports. A row names the format
// used instead for a texture and, separately, for a render target, then the GL internal format,
// format and type of an upload and the storage of a render buffer. Extension flags are read first,
// shared fallbacks are derived from them, and the rows are written last. A format replaced by
// another mostly has kNone in its own GL fields, so the GL values are usually found in the
// replacement's row.
constexpr u32 kNone = 0;
constexpr u32 kUnset = 0xFFFFFFFFu;
constexpr u32 kBGRA = 0x80E1;
constexpr u32 kRGB16F = 0x881B, kRGBA16F = 0x881A, kRGB32F = 0x8815, kRGBA32F = 0x8814;
// Paired by index with the pvrtc list in initPixelFormatTable; reordering only one of the two
// gives textures the wrong internal format.
constexpr u32 kPVRTC[4] = {0x8C01, 0x8C03, 0x8C00, 0x8C02};
constexpr u32 kATCRGBA = 0x8C93, kATCRGB = 0x8C92, kETC1 = 0x8D64;
constexpr u32 kDXT1RGB = 0x83F0, kDXT1RGBA = 0x83F1;
} // namespace

// The rows keep the result of the hasExtension calls made here, so the extensions must be known
// before this runs. es2 changes only the EPF_STENCIL8 row.
void CCommonGLDriverBase::initPixelFormatTable(bool es2)
{
    auto has = [this](E_GL_EXTENSION e) { return hasExtension(e); };
    // Either extension gives RGBA8 render buffers, but only the OES one also gives RGB8, so O and
    // A stay separate for the RGB targets.
    const bool O = has(EGLE_OES_rgb8_rgba8), A = has(EGLE_ARM_rgba8), RGBA8 = O || A;
    // Kept apart from B because Apple's extension takes GL_RGBA as the internal format where the
    // others take BGRA.
    const bool appleBGRA = has(EGLE_APPLE_texture_format_BGRA8888);
    const bool B = has(EGLE_EXT_texture_format_BGRA8888) || appleBGRA || has(EGLE_IMG_texture_format_BGRA8888);
    const bool T = has(EGLE_EXT_texture_type_2_10_10_10_REV);
    const bool S = has(EGLE_EXT_texture_compression_dxt1) || has(EGLE_EXT_texture_compression_s3tc);
    const bool P = has(EGLE_IMG_texture_compression_pvrtc), AT = has(EGLE_AMD_compressed_ATC_texture);
    const bool E = has(EGLE_OES_compressed_ETC1_RGB8_texture), H = has(EGLE_OES_texture_half_float);
    const bool Fl = has(EGLE_OES_texture_float), AF = has(EGLE_ARB_texture_float);
    const bool AH = has(EGLE_ARB_half_float_pixel) || has(EGLE_NV_half_float);
    const bool Dt = has(EGLE_OES_depth_texture), D24 = has(EGLE_OES_depth24), D32 = has(EGLE_OES_depth32);
    const bool PDS = has(EGLE_EXT_packed_depth_stencil) || has(EGLE_NV_packed_depth_stencil) ||
                     has(EGLE_OES_packed_depth_stencil);
    const bool S1 = has(EGLE_OES_stencil1), S4 = has(EGLE_OES_stencil4), S8 = has(EGLE_OES_stencil8);

    auto row = [this](E_PIXEL_FORMAT f, E_PIXEL_FORMAT texture, E_PIXEL_FORMAT target, u32 internal, u32 format,
                      u32 type, u32 storage) {
        PixelFormats[f] = SPixelFormatRow{(u16)texture, (u16)target, internal, format, type, storage};
    };
    // These fallbacks are 16 bit formats because ES 2.0 render buffers have them without any
    // extension.
    const E_PIXEL_FORMAT rgba8Or565 = RGBA8 ? EPF_R8G8B8A8 : EPF_R5G6B5;
    const E_PIXEL_FORMAT rgba8Or4444 = RGBA8 ? EPF_R8G8B8A8 : EPF_R4G4B4A4;
    const E_PIXEL_FORMAT rgbTarget = O ? EPF_R8G8B8 : A ? EPF_R8G8B8A8 : EPF_R5G6B5;
    const E_PIXEL_FORMAT none = EPF_UNKNOWN;

    row(EPF_L8, EPF_L8, rgba8Or565, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, kNone);
    row(EPF_L16, EPF_L8, rgba8Or565, kNone, kNone, kNone, kNone);
    row(EPF_A8, EPF_A8, EPF_R8G8B8A8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, kNone);
    // The one row with kUnset: a test for kNone does not catch its upload fields, although the
    // texture is made as EPF_L8A8 like other replaced formats.
    row(EPF_A8L8, EPF_L8A8, rgba8Or4444, kUnset, kUnset, kUnset, kNone);
    row(EPF_L8A8, EPF_L8A8, rgba8Or4444, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, kNone);
    row(EPF_R5G6B5, EPF_R5G6B5, EPF_R5G6B5, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB565);
    row(EPF_A4R4G4B4, EPF_R4G4B4A4, EPF_R4G4B4A4, kNone, kNone, kNone, kNone);
    row(EPF_R4G4B4A4, EPF_R4G4B4A4, EPF_R4G4B4A4, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA4);
    row(EPF_A1R5G5B5, EPF_R5G5B5A1, EPF_R5G5B5A1, kNone, kNone, kNone, kNone);
    row(EPF_R5G5B5A1, EPF_R5G5B5A1, EPF_R5G5B5A1, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGB5_A1);
    // Storage depends on O alone: with only A the target is EPF_R8G8B8A8, whose own row has the
    // storage.
    row(EPF_R8G8B8, EPF_R8G8B8, rgbTarget, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, O ? GL_RGB8_OES : kNone);
    row(EPF_B8G8R8, EPF_R8G8B8, rgbTarget, kNone, kNone, kNone, kNone);
    row(EPF_A8R8G8B8, EPF_R8G8B8A8, EPF_R8G8B8A8, kNone, kNone, kNone, kNone);
    // With Apple's extension the upload is GL_RGBA, kBGRA, GL_UNSIGNED_BYTE; with only the others
    // kBGRA comes first too; with none the texture becomes EPF_R8G8B8A8.
    row(EPF_B8G8R8A8, B ? EPF_B8G8R8A8 : EPF_R8G8B8A8, RGBA8 ? EPF_R8G8B8A8 : EPF_A4R4G4B4,
        B ? (appleBGRA ? GL_RGBA : kBGRA) : kNone, B ? kBGRA : kNone, B ? GL_UNSIGNED_BYTE : kNone, kNone);
    // The texture needs no extension, but the render buffer does, so without RGBA8 only the target
    // drops to 4 bits a channel.
    row(EPF_R8G8B8A8, EPF_R8G8B8A8, RGBA8 ? EPF_R8G8B8A8 : EPF_R4G4B4A4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE,
        RGBA8 ? GL_RGBA8_OES : kNone);
    row(EPF_A8B8G8R8, EPF_R8G8B8A8, rgba8Or4444, kNone, kNone, kNone, kNone);
    row(EPF_A2B10G10R10, T ? EPF_A2B10G10R10 : EPF_R8G8B8A8, RGBA8 ? EPF_R8G8B8A8 : EPF_R5G5B5A1,
        T ? GL_RGBA : kNone, GL_RGBA, T ? GL_UNSIGNED_INT_2_10_10_10_REV_EXT : kNone, kNone);
    // Compressed rows fill only the internal format, as glCompressedTexImage2D takes no format or
    // type.
    row(EPF_COMPRESSED_RGB_S3TC_DXT1, S ? EPF_COMPRESSED_RGB_S3TC_DXT1 : EPF_R5G6B5, EPF_R5G6B5,
        S ? kDXT1RGB : kNone, kNone, kNone, kNone);
    row(EPF_COMPRESSED_RGBA_S3TC_DXT1, S ? EPF_COMPRESSED_RGBA_S3TC_DXT1 : EPF_R5G5B5A1, EPF_R5G5B5A1,
        S ? kDXT1RGBA : kNone, kNone, kNone, kNone);
    // S can be true from the dxt1 extension alone, which covers neither DXT3 nor DXT5; these two
    // rows do not depend on it.
    row(EPF_COMPRESSED_RGBA_S3TC_DXT3, EPF_R8G8B8A8, rgba8Or4444, kNone, kNone, kNone, kNone);
    row(EPF_COMPRESSED_RGBA_S3TC_DXT5, EPF_R8G8B8A8, rgba8Or4444, kNone, kNone, kNone, kNone);
    const E_PIXEL_FORMAT pvrtc[4] = {EPF_COMPRESSED_RGB_PVRTC_2BPP, EPF_COMPRESSED_RGBA_PVRTC_2BPP,
                                     EPF_COMPRESSED_RGB_PVRTC_4BPP, EPF_COMPRESSED_RGBA_PVRTC_4BPP};
    // Odd entries have alpha and get a target with alpha. For i = 1 with P set, the RGBA 2BPP
    // format keeps itself as texture, uses 0x8C03 and has EPF_R4G4B4A4 as target.
    for (u32 i = 0; i < 4; ++i)
        row(pvrtc[i], P ? pvrtc[i] : EPF_R8G8B8A8, (i & 1) ? EPF_R4G4B4A4 : EPF_R5G6B5, P ? kPVRTC[i] : kNone, kNone,
            kNone, kNone);
    row(EPF_COMPRESSED_ATITC_RGBA, AT ? EPF_COMPRESSED_ATITC_RGBA : EPF_R8G8B8A8, EPF_R8G8B8A8, AT ? kATCRGBA : kNone,
        kNone, kNone, kNone);
    row(EPF_COMPRESSED_ATITC_RGB, AT ? EPF_COMPRESSED_ATITC_RGB : EPF_R8G8B8, EPF_R8G8B8, AT ? kATCRGB : kNone, kNone,
        kNone, kNone);
    row(EPF_COMPRESSED_ETC_RGB, E ? EPF_COMPRESSED_ETC_RGB : EPF_R8G8B8, EPF_R8G8B8, E ? kETC1 : kNone, kNone, kNone,
        kNone);
    // The ARB route needs both float textures and half float data, the OES route one extension.
    // With only Fl, EPF_RGB16F becomes EPF_RGB32F; with no float support it becomes EPF_R8G8B8A8.
    const bool half = (AF && AH) || H;
    row(EPF_RGB16F, half ? EPF_RGB16F : Fl ? EPF_RGB32F : EPF_R8G8B8A8, rgbTarget, H ? kRGB16F : kNone,
        H ? GL_RGB : kNone, H ? GL_HALF_FLOAT_OES : kNone, kNone);
    row(EPF_RGBA16F, half ? EPF_RGBA16F : Fl ? EPF_RGBA32F : EPF_R8G8B8A8, O ? EPF_R8G8B8 : A ? EPF_R8G8B8A8 : EPF_R4G4B4A4,
        H ? kRGBA16F : kNone, H ? GL_RGBA : kNone, H ? GL_HALF_FLOAT_OES : kNone, kNone);
    row(EPF_RGB32F, (AF || Fl) ? EPF_RGBA32F : H ? EPF_RGBA16F : EPF_R8G8B8A8, rgbTarget, Fl ? kRGB32F : kNone,
        (AF || Fl) ? GL_RGB : kNone, (AF || Fl) ? GL_FLOAT : kNone, kNone);
    row(EPF_RGBA32F, (AF || Fl) ? EPF_RGBA32F : H ? EPF_RGBA16F : EPF_R8G8B8A8, rgba8Or4444,
        (AF || Fl) ? kRGBA32F : kNone, (AF || Fl) ? GL_RGBA : kNone, (AF || Fl) ? GL_FLOAT : kNone, kNone);
    // Depth textures need Dt, and without it the texture format is EPF_UNKNOWN, but 16 bit depth
    // storage is there regardless.
    row(EPF_DEPTH16, Dt ? EPF_DEPTH16 : none, EPF_DEPTH16, Dt ? GL_DEPTH_COMPONENT : kNone,
        Dt ? GL_DEPTH_COMPONENT : kNone, Dt ? GL_UNSIGNED_SHORT : kNone, GL_DEPTH_COMPONENT16);
    row(EPF_DEPTH24, Dt ? EPF_DEPTH16 : none, D24 ? EPF_DEPTH24 : EPF_DEPTH16, kNone, kNone, kNone,
        D24 ? GL_DEPTH_COMPONENT24_OES : kNone);
    // The target steps down 32, 24, 16 bits. With only D24 it is EPF_DEPTH24, and the storage
    // comes from that row since this one has kNone.
    row(EPF_DEPTH32, Dt ? EPF_DEPTH32 : none, D32 ? EPF_DEPTH32 : D24 ? EPF_DEPTH24 : EPF_DEPTH16,
        Dt ? GL_DEPTH_COMPONENT : kNone, Dt ? GL_DEPTH_COMPONENT : kNone, Dt ? GL_UNSIGNED_INT : kNone,
        D32 ? GL_DEPTH_COMPONENT32_OES : kNone);
    // Has no fallback: without a packed extension both formats are EPF_UNKNOWN.
    row(EPF_DEPTH24_STENCIL8, none, PDS ? EPF_DEPTH24_STENCIL8 : none, kNone, kNone, kNone,
        PDS ? GL_DEPTH24_STENCIL8_OES : kNone);
    // A missing size is replaced by a larger one where possible: with only S8, both EPF_STENCIL1
    // and EPF_STENCIL4 become EPF_STENCIL8. One bit is the last resort for EPF_STENCIL4.
    row(EPF_STENCIL1, none, S1 ? EPF_STENCIL1 : S4 ? EPF_STENCIL4 : S8 ? EPF_STENCIL8 : none, kNone, kNone, kNone,
        S1 ? GL_STENCIL_INDEX1_OES : kNone);
    row(EPF_STENCIL4, none, S4 ? EPF_STENCIL4 : S8 ? EPF_STENCIL8 : S1 ? EPF_STENCIL1 : none, kNone, kNone, kNone,
        S4 ? GL_STENCIL_INDEX4_OES : kNone);
    // ES 2.0 has 8 bit stencil storage in its core, so S8 matters only on the other branch.
    if (es2)
        row(EPF_STENCIL8, none, EPF_STENCIL8, kNone, kNone, kNone, GL_STENCIL_INDEX8);
    else
        row(EPF_STENCIL8, none, S8 ? EPF_STENCIL8 : S4 ? EPF_STENCIL4 : S1 ? EPF_STENCIL1 : none, kNone, kNone, kNone,
            S8 ? GL_STENCIL_INDEX8_OES : kNone);
}

} // namespace video
} // namespace eng
