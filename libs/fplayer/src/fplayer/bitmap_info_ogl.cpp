/*
 * Keeps a bitmap's pixels in client memory until the first layout(), which turns them into an
 * engine texture and drops them. Constructors fill m_image with raw pixels, keep an encoded file
 * in m_encoded or adopt a ready texture; create_target() makes a texture to render into. Filters
 * are stored at once and reach the texture when there is one. m_owns_registration records that the
 * bitmap entered its texture in the texture manager, so release() has to take it out. After
 * layout() or release() there are no pixels left to build a texture from.
 */
#include "fplayer/src/fplayer/bitmap_info_ogl.h"

#include "fplayer/src/base/image.h"
#include "fplayer/src/base/membuf.h"
#include "fplayer/src/base/ut_misc.h"

#include "eng/io/IReadFile.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/gl/CGLRenderTargetBase.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "eng/video/gl/COpenGLESDriver.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace eng;
using namespace eng::video;

namespace fplayer {

void* bitmap_info_ogl::s_mem_pool[2] = {nullptr, nullptr};
int bitmap_info_ogl::s_mem_pool_pos = 0;

namespace {

// Texture creation without mip maps while alive; the driver's option is put back after.
class ScopedNoMipmaps {
public:
    // The old setting is read in the initializer list, before the body switches it off.
    explicit ScopedNoMipmaps(IVideoDriver* driver)
        : m_driver(driver), m_was_on(driver->getOption(IVideoDriver::EO_MIPMAP_GENERATION))
    {
        m_driver->setOption(IVideoDriver::EO_MIPMAP_GENERATION, false);
    }
    ~ScopedNoMipmaps() { m_driver->setOption(IVideoDriver::EO_MIPMAP_GENERATION, m_was_on); }
    // A copy would put the option back a second time, possibly while the other object still needs
    // it off.
    ScopedNoMipmaps(const ScopedNoMipmaps&) = delete;
    ScopedNoMipmaps& operator=(const ScopedNoMipmaps&) = delete;

private:
    IVideoDriver* m_driver;
    bool m_was_on;
};

// Null when the driver is not of the given class, which lets the caller try one driver class after
// another.
template <class Driver>
boost::intrusive_ptr<IRenderBuffer> depth_buffer_of(IVideoDriver* driver, const core::dimension2d<int>& size)
{
    Driver* d = dynamic_cast<Driver*>(driver);
    return d ? d->createRenderBuffer(size, EPF_DEPTH16) : nullptr;
}

// Masks draw into the depth buffer, so a target bitmap needs one of its own.
void attach_depth_buffer(IVideoDriver* driver, IRenderTarget* target, const core::dimension2d<int>& size)
{
    auto* gl = dynamic_cast<CCommonGLDriverBase::CRenderTargetBase*>(target);
    if (!gl)
        return;
    boost::intrusive_ptr<IRenderBuffer> depth = depth_buffer_of<COpenGLES2Driver>(driver, size);
    if (!depth)
        depth = depth_buffer_of<COpenGLESDriver>(driver, size);
    if (!depth || !gl->addTarget(CCommonGLDriverBase::CRenderTargetBase::EAT_DEPTH, depth))
        log_error("create_bitmap_info_target: no depth buffer; masks will not clip inside it\n");
}

} // namespace

// Each block is at least sizeof(bitmap_info_ogl) long, even for a smaller request, so whatever
// operator delete puts in the pool fits any request served from it. The pool has no lock, so
// bitmaps must not be created and deleted on several threads at once.
void* bitmap_info_ogl::operator new(size_t size)
{
    if (s_mem_pool_pos > 0 && size <= sizeof(bitmap_info_ogl))
        return s_mem_pool[--s_mem_pool_pos];
    return malloc_internal(sizeof(bitmap_info_ogl) > size ? sizeof(bitmap_info_ogl) : size);
}

void bitmap_info_ogl::operator delete(void* p)
{
    if (!p)
        return;
    if (s_mem_pool_pos < 2)
        s_mem_pool[s_mem_pool_pos++] = p;
    else
        free_internal(p, 0);
}

bitmap_info_ogl::bitmap_info_ogl(IVideoDriver* driver) : m_driver(driver) {}

bitmap_info_ogl::bitmap_info_ogl(IVideoDriver* driver, int width, int height, const unsigned char* data)
    : bitmap_info(width, height), m_driver(driver)
{
    fplayer_assert(width > 0 && height > 0);
    // Null data still makes the image, so layout() has something to build a texture from and
    // write_rect() can fill it later.
    CImage* image = make_image(EPF_A8, width, height);
    if (image && data)
        std::memcpy(image->getData(), data, (size_t)width * height);
}

bitmap_info_ogl::bitmap_info_ogl(IVideoDriver* driver, image_rgb* im) : m_driver(driver)
{
    fplayer_assert(im);
    // (r, g, b) -> (0xFF, r, g, b)
    copy_as_argb(im, 3, [](uint8_t* dst, const uint8_t* src) {
        dst[0] = 0xFF;
        std::memcpy(dst + 1, src, 3);
    });
}

bitmap_info_ogl::bitmap_info_ogl(IVideoDriver* driver, image_rgba* im) : m_driver(driver)
{
    fplayer_assert(im);
    // (r, g, b, a) -> (a, r, g, b)
    copy_as_argb(im, 4, [](uint8_t* dst, const uint8_t* src) {
        dst[0] = src[3];
        std::memcpy(dst + 1, src, 3);
    });
}

// Source rows are found through scanline() and target rows through the image's own pitch, as
// either may be padded. For RGB, pixel 5 of a row is read at byte 15 and written at byte 20. The
// size is set first, so it holds even if no image could be made.
template <class Convert>
void bitmap_info_ogl::copy_as_argb(const image_base* im, int source_bytes, Convert convert)
{
    m_width = im->m_width;
    m_height = im->m_height;
    CImage* image = make_image(EPF_A8R8G8B8, m_width, m_height);
    if (!image)
        return;
    uint8_t* out = static_cast<uint8_t*>(image->getData());
    for (int y = 0; y < m_height; y++) {
        const uint8_t* row = scanline(im, y);
        uint8_t* dst = out + (size_t)y * image->getPitch();
        for (int x = 0; x < m_width; x++)
            convert(dst + 4 * x, row + source_bytes * x);
    }
}

// m_owns_registration stays false, so release() drops the reference but leaves the texture
// registered.
bitmap_info_ogl::bitmap_info_ogl(IVideoDriver* driver, ITexture* texture) : m_texture(texture), m_driver(driver)
{
    if (texture) {
        m_width = (int)texture->getWidth();
        m_height = (int)texture->getHeight();
    }
}

bitmap_info_ogl::bitmap_info_ogl(IVideoDriver* driver, int width, int height, membuf* data)
    : bitmap_info(width, height), m_encoded(data), m_driver(driver)
{
}

// Returns a bitmap even on failure; the caller has to check get_render_target(). With m_texture
// set here, layout() has nothing to do.
bitmap_info_ogl* bitmap_info_ogl::create_target(IVideoDriver* driver, int width, int height)
{
    bitmap_info_ogl* bi = new bitmap_info_ogl(driver);
    bi->m_width = width;
    bi->m_height = height;
    bi->m_owns_registration = true;
    CTextureManager* textures = driver->getTextureManager();
    const core::dimension2d<int> size(width, height);
    // A name of its own: two targets sharing one texture would draw into each other.
    bi->m_texture = textures ? textures->addTexture(size, "fplayer_target", EPF_R8G8B8A8, false) : nullptr;
    if (bi->m_texture)
        bi->m_render_target = driver->createRenderTarget(bi->m_texture, 0);
    if (bi->m_render_target)
        attach_depth_buffer(driver, bi->m_render_target.get(), size);
    if (!bi->m_render_target)
        log_error("create_bitmap_info_target: no render target of %d x %d\n", width, height);
    return bi;
}

bitmap_info_ogl::~bitmap_info_ogl()
{
    // release() leaves the render target in place, so unlayout() does not drop it; that happens
    // here.
    release();
    m_render_target.reset();
}

// The returned pointer is borrowed from m_image. It is null without a texture manager or for a
// size of 0 or less.
CImage* bitmap_info_ogl::make_image(E_PIXEL_FORMAT format, int width, int height)
{
    CTextureManager* textures = m_driver->getTextureManager();
    if (textures && width > 0 && height > 0)
        m_image = textures->createImage(format, core::dimension2d<int>(width, height));
    return m_image.get();
}

// Needs m_image or m_encoded, which layout() checks before the call.
boost::intrusive_ptr<ITexture> bitmap_info_ogl::make_texture()
{
    CTextureManager* textures = m_driver->getTextureManager();
    if (!textures)
        return nullptr;
    char name[48];
    // The address is unique among live bitmaps only, and the pool hands blocks out again. The old
    // registration must therefore be gone before another bitmap is made at the same address.
    std::snprintf(name, sizeof name, "bitmap_info_ogl_0x%llx", (unsigned long long)(uintptr_t)this);
    ScopedNoMipmaps noMipmaps(m_driver);
    if (m_image)
        return textures->addTexture(name, m_image, false, ETL_LINEAR);
    io::IReadFile* file = io::createMemoryReadFile(m_encoded->data(), m_encoded->size(), name, false);
    boost::intrusive_ptr<ITexture> t = file ? textures->getTexture(file, name) : nullptr;
    // Gives up this function's own reference to the file; the buffer behind it stays with the
    // bitmap until layout() deletes it.
    if (file)
        file->drop();
    return t;
}

void bitmap_info_ogl::layout()
{
    // Covers repeated calls, empty bitmaps and earlier failures, where both pixel sources are
    // already gone.
    if (m_texture || (!m_image && !m_encoded))
        return;
    m_texture = make_texture();
    if (m_texture) {
        m_owns_registration = true;
        apply_filters();
    } else {
        log_error("bitmap_info_ogl: no texture for a %d x %d bitmap; it draws nothing\n", m_width, m_height);
    }
    // The pixels go either way: a bitmap that could not become a texture is not tried every frame.
    m_image.reset();
    delete m_encoded;
    m_encoded = nullptr;
}

void bitmap_info_ogl::release()
{
    if (m_owns_registration)
        eng::video::releaseTexture(m_driver, m_texture);
    m_texture.reset();
    m_image.reset();
    delete m_encoded;
    m_encoded = nullptr;
}

bool bitmap_info_ogl::write_rect(int x, int y, int width, int height, const uint8_t* texels)
{
    // Uploaded as it is made, so the rectangles that follow go to the driver alone.
    CTextureManager* textures = m_driver->getTextureManager();
    const u32 flags = textures ? textures->getFlags() : 0;
    if (textures)
        textures->setFlags(flags | CTextureManager::ETMF_UPLOAD_AT_CREATION);
    // Runs even for a rectangle refused below, so the bitmap is laid out either way. The flags go
    // back straight after it, so other textures are not affected.
    layout();
    if (textures)
        textures->setFlags(flags);
    // Negative values must be caught before the casts, where -1 would become 4294967295.
    if (!m_texture || x < 0 || y < 0 || width <= 0 || height <= 0)
        return false;
    return m_texture->writeRect((u32)x, (u32)y, (u32)width, (u32)height, texels);
}

void bitmap_info_ogl::set_texture(ITexture* texture)
{
    fplayer_assert(texture != NULL);
    fplayer_assert(m_texture == NULL);
    release();
    m_texture = texture;
    // A hint of exactly 0.5, or of 2 and more, becomes the resolution scale and is cleared on the
    // texture. A hint of 1.5 gives scale 1 and stays on the texture.
    const float hint = texture->getScaleHint();
    if (hint == 0.5f || hint >= 2.0f) {
        m_resolution_scale = hint;
        texture->setScaleHint(0.0f);
    } else {
        m_resolution_scale = 1.0f;
    }
    m_width = (int)texture->getWidth();
    m_height = (int)texture->getHeight();
}

// The casts rely on filter_mode and E_TEXTURE_FILTER_TYPE numbering their filters alike; a change
// to one needs the same in the other.
void bitmap_info_ogl::apply_filters()
{
    if (!m_texture)
        return;
    // A mip-map filter on a texture with one level stays stored but is not applied.
    m_texture->setMinFilter((E_TEXTURE_FILTER_TYPE)m_min_filter);
    m_texture->setMagFilter((E_TEXTURE_FILTER_TYPE)m_mag_filter);
}

void bitmap_info_ogl::set_min_filter(filter_mode m)
{
    // Stored first, so a filter chosen before layout() is applied when the texture is made.
    m_min_filter = m;
    apply_filters();
}

void bitmap_info_ogl::set_mag_filter(filter_mode m)
{
    m_mag_filter = m;
    apply_filters();
}

// The texture's size wins, then the image's. An encoded file that is not laid out yet can give
// just the size passed to the constructor.
int bitmap_info_ogl::get_internal_width() const
{
    if (m_texture)
        return (int)m_texture->getWidth();
    return m_image ? m_image->getDimension().Width : m_width;
}

int bitmap_info_ogl::get_internal_height() const
{
    if (m_texture)
        return (int)m_texture->getHeight();
    return m_image ? m_image->getDimension().Height : m_height;
}

} // namespace fplayer
