/*
 * Records drawing calls for a test to inspect. The state setters overwrite the current matrix,
 * colours and line width, and each strip call appends a Draw with a copy of that state. Bitmaps
 * take their matrix and colour from the arguments instead, so the current state does not touch
 * them. The order of draws is the order of the calls.
 */
#pragma once
#include "support/MemoryRenderHandler.h"

#include <vector>

namespace testkit {

// Keeps each bitmap quad, line strip and mesh strip with the matrix and colour it was drawn with.
struct GlyphRecorder : MemoryRenderHandler {
    enum Kind { BITMAP, LINES, MESH };
    struct Draw {
        Kind kind = BITMAP;
        fplayer::matrix m;
        // The bare pointer as passed in; the recorder takes no ownership.
        fplayer::bitmap_info* bi = nullptr;
        fplayer::rect coords, uv;
        fplayer::rgba colour;
        std::vector<float> points; // lines and meshes
        float width = 0;           // lines
    };
    std::vector<Draw> draws;
    fplayer::matrix current;
    fplayer::rgba line_colour, fill_colour;
    float line_width = 0;
    // Holds the last value set and is not copied into a Draw.
    bool snap = true;

    void set_matrix(const fplayer::matrix& m) override { current = m; }
    void line_style_color(fplayer::rgba c) override { line_colour = c; }
    void line_style_width(float w) override { line_width = w; }
    // The first argument is ignored, so a later call for another side replaces the colour.
    void fill_style_color(int, const fplayer::rgba& c) override { fill_colour = c; }
    void set_snap_to_pixel(bool on) override { snap = on; }
    void draw_line_strip(const void* coords, int n) override { add(LINES, line_colour, coords, n); }
    void draw_mesh_strip(const void* coords, int n) override { add(MESH, fill_colour, coords, n); }
    void draw_bitmap(const fplayer::matrix& m, fplayer::bitmap_info* bi, const fplayer::rect& coords,
                     const fplayer::rect& uv, fplayer::rgba colour) override
    {
        Draw d;
        d.m = m;
        d.bi = bi;
        d.coords = coords;
        d.uv = uv;
        d.colour = colour;
        draws.push_back(d);
    }

private:
    void add(Kind kind, const fplayer::rgba& colour, const void* coords, int n)
    {
        Draw d;
        d.kind = kind;
        d.m = current;
        d.colour = colour;
        d.width = line_width;
        const float* f = static_cast<const float*>(coords);
        // n counts points of two floats each, so n = 4 copies eight floats and the caller's buffer
        // may go afterwards.
        d.points.assign(f, f + 2 * n);
        draws.push_back(d);
    }
};

} // namespace testkit
