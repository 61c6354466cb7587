/*
 * Declares an image base that owns one pixel block, and three kinds that differ in bytes per pixel
 * and row padding.
 */
#pragma once
#include "fplayer/src/base/utility.h"

#include <cstdint>

namespace fplayer {

struct image_base {
    enum id_image { INVALID = 0, RGB = 1, RGBA = 2, ALPHA = 3 };

    image_base(id_image type, int width, int height, int pitch);
    // Virtual, so that deleting any kind through the base pointer is valid.
    virtual ~image_base();
    // Copying is barred because two images would free the same m_data.
    image_base(const image_base&) = delete;
    image_base& operator=(const image_base&) = delete;

    static void* operator new(size_t size) { return malloc_internal(size); }
    static void operator delete(void* p) { free_internal(p, 0); }

    id_image m_type;
    uint8_t* m_data = nullptr;
    int m_width;
    int m_height;
    // Bytes from one row to the next; for RGB it can exceed width * 3.
    int m_pitch;
};

struct image_rgb : image_base {
    image_rgb(int width, int height);
};

struct image_rgba : image_base {
    image_rgba(int width, int height);
    void set_pixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
};

struct image_alpha : image_base {
    image_alpha(int width, int height);
};

image_rgb* create_rgb(int width, int height);
image_rgba* create_rgba(int width, int height);
image_alpha* create_alpha(int width, int height);
uint8_t* scanline(image_base* image, int y);
const uint8_t* scanline(const image_base* image, int y);

} // namespace fplayer
