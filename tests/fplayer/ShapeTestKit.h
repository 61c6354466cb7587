#pragma once
#include "fplayer/src/base/image.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/fplayer/fplayer_shape.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/stream.h"
#include "support/RecordingRenderHandler.h"
#include "authoring/SwfShapes.h"

#include <cmath>
#include <string>
#include <vector>

namespace shapetest {

using fplayer::point;

// Opens the one tag in `bytes` and hands the stream, positioned after the tag header, to `read`.
template <class READ>
void read_tag(const authoring::SwfWriter::Bytes& bytes, READ&& read)
{
    fplayer::ut_file file(fplayer::ut_file::memory_buffer, (int)bytes.size(), bytes.data());
    fplayer::stream in(&file, false);
    const int type = in.open_tag();
    read(in, type);
    in.close_tag();
}

// A movie definition to read styles against: bitmaps by id, gradient bitmaps kept.
inline fplayer::smart_ptr<fplayer::movie_def_impl> movie_def()
{
    return new fplayer::movie_def_impl(nullptr, fplayer::movie_def_impl::DO_LOAD_BITMAPS,
                                       fplayer::movie_def_impl::DO_NOT_LOAD_FONT_SHAPES);
}

// Reads a DefineShape* tag (id first) into a fresh shape.
inline fplayer::smart_ptr<fplayer::shape_character_def> read_shape(const authoring::SwfWriter::Bytes& tag,
                                                                   fplayer::movie_definition_sub* m = nullptr)
{
    fplayer::smart_ptr<fplayer::shape_character_def> sh(new fplayer::shape_character_def(nullptr));
    read_tag(tag, [&](fplayer::stream& in, int type) {
        in.read_u16();
        sh->read(&in, type, true, m);
    });
    return sh;
}

// Records the shape drawing calls besides the base recorder's.
class ShapeRecorder : public testkit::RecordingRenderHandler {
public:
    struct Draw {
        std::string what; // "strip", "list" or "lines"
        std::vector<float> coords;
        std::string style; // the style applied last before it
    };
    std::vector<Draw> draws;
    std::string current_fill, current_line;
    fplayer::matrix current_matrix;

    // Images become plain bitmaps of their size.
    fplayer::bitmap_info* create_bitmap_info_rgba(fplayer::image_rgba* im) override
    {
        return new fplayer::bitmap_info(im ? im->m_width : 0, im ? im->m_height : 0);
    }
    void set_matrix(const fplayer::matrix& m) override { current_matrix = m; }
    void fill_style_color(int side, const fplayer::rgba& c) override
    {
        current_fill = "colour " + std::to_string(side) + " " + rgba_text(c);
    }
    void fill_style_bitmap(int side, fplayer::bitmap_info* bi, const fplayer::matrix&, bitmap_wrap_mode wrap) override
    {
        current_fill = "bitmap " + std::to_string(side) + " " + std::to_string(bi ? bi->get_width() : -1) + "x" +
                       std::to_string(bi ? bi->get_height() : -1) + (wrap == WRAP_REPEAT ? " repeat" : " clamp");
    }
    void line_style_color(fplayer::rgba c) override { current_line = "line " + rgba_text(c); }
    void line_style_width(float w) override { current_line += " width " + std::to_string((int)w); }
    void draw_mesh_strip(const void* coords, int n) override { add("strip", coords, n, current_fill); }
    void draw_triangle_list(const void* coords, int n, const unsigned short*, int) override
    {
        add("list", coords, n, current_fill);
    }
    void draw_line_strip(const void* coords, int n) override { add("lines", coords, n, current_line); }

    static std::string rgba_text(const fplayer::rgba& c)
    {
        return std::to_string(c.m_r) + "," + std::to_string(c.m_g) + "," + std::to_string(c.m_b) + "," +
               std::to_string(c.m_a);
    }

private:
    void add(const char* what, const void* coords, int n, const std::string& style)
    {
        const float* f = static_cast<const float*>(coords);
        draws.push_back(Draw{what, std::vector<float>(f, f + 2 * n), style});
    }
};

inline double triangle_area(double x0, double y0, double x1, double y1, double x2, double y2)
{
    return std::fabs((x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)) / 2;
}

// Covered area of a triangle strip given as x, y pairs (degenerate joins add nothing).
inline double strip_area(const std::vector<float>& s)
{
    double area = 0;
    for (size_t i = 0; i + 5 < s.size(); i += 2)
        area += triangle_area(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
    return area;
}

inline double list_area(const std::vector<float>& s)
{
    double area = 0;
    for (size_t i = 0; i + 5 < s.size(); i += 6)
        area += triangle_area(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5]);
    return area;
}

// Signed shoelace area of a closed ring of points.
inline double shoelace(const std::vector<point>& ring)
{
    double a = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const point& p = ring[i];
        const point& q = ring[(i + 1) % ring.size()];
        a += (double)p.m_x * q.m_y - (double)q.m_x * p.m_y;
    }
    return a / 2;
}

} // namespace shapetest
