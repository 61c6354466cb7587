#pragma once
// The bitmap kind the render handler makes: its pixels (an image or an encoded file) wait until
// the bitmap is first drawn and then become an engine texture without mip maps.
#include "fplayer/src/fplayer/render_handler.h"

#include "eng/video/CImage.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>

namespace fplayer {

struct image_base;

class bitmap_info_ogl : public bitmap_info {
public:
    // Empty: nothing to lay out.
    explicit bitmap_info_ogl(eng::video::IVideoDriver* driver);
    // Alpha only; data (w * h bytes) may be null.
    bitmap_info_ogl(eng::video::IVideoDriver* driver, int width, int height, const unsigned char* data);
    bitmap_info_ogl(eng::video::IVideoDriver* driver, image_rgb* im);
    bitmap_info_ogl(eng::video::IVideoDriver* driver, image_rgba* im);
    bitmap_info_ogl(eng::video::IVideoDriver* driver, eng::video::ITexture* texture);
    // An encoded image file; the bitmap takes the buffer.
    bitmap_info_ogl(eng::video::IVideoDriver* driver, int width, int height, membuf* data);
    // A render target of that size.
    static bitmap_info_ogl* create_target(eng::video::IVideoDriver* driver, int width, int height);
    ~bitmap_info_ogl() override;

    static void* operator new(size_t size);
    static void operator delete(void* p);
    // Freed blocks kept for the next bitmap.
    static void* s_mem_pool[2];
    static int s_mem_pool_pos;

    void layout() override;
    void unlayout() override { release(); }
    // Final: the pixels are gone afterwards.
    void release();
    // Lays the bitmap out first; the texture takes the texels without a client copy where it can.
    bool write_rect(int x, int y, int width, int height, const uint8_t* texels) override;
    void set_texture(eng::video::ITexture* texture) override;
    void set_min_filter(filter_mode m) override;
    void set_mag_filter(filter_mode m) override;
    bool is_layout() const override { return (bool)m_texture; }
    int get_internal_width() const override;
    int get_internal_height() const override;
    eng::video::ITexture* get_texture() const override { return m_texture.get(); }
    float get_resolution_scale() const override { return m_resolution_scale; }
    eng::video::IRenderTarget* get_render_target() const { return m_render_target.get(); }

private:
    void apply_filters();
    // Registers what layout made under this bitmap's name.
    boost::intrusive_ptr<eng::video::ITexture> make_texture();
    eng::video::CImage* make_image(eng::video::E_PIXEL_FORMAT format, int width, int height);
    // The image's pixels into an A8R8G8B8 image, row by row.
    template <class Convert>
    void copy_as_argb(const image_base* im, int source_bytes, Convert convert);

    bool m_owns_registration = false;
    boost::intrusive_ptr<eng::video::ITexture> m_texture;
    boost::intrusive_ptr<eng::video::IRenderTarget> m_render_target;
    boost::intrusive_ptr<eng::video::CImage> m_image;
    membuf* m_encoded = nullptr;
    float m_resolution_scale = 1.0f;
    eng::video::IVideoDriver* m_driver;
    filter_mode m_min_filter = FILTER_LINEAR;
    filter_mode m_mag_filter = FILTER_LINEAR;
};

} // namespace fplayer
