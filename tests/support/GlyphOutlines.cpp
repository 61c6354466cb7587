/*
 * Turns a string into filled canvas shapes by walking FreeType outlines. The constructor opens the
 * library and one face, draw loads each character and lets FreeType call the four callbacks with
 * the pen as their user pointer, and the destructor releases what was opened. If either open
 * fails, the face stays null and draw does nothing.
 */
#include "support/GlyphOutlines.h"

#include "fplayer/src/fplayer/fplayer_canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace testkit {

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Pen {
    fplayer::canvas* c;
    float x;
    // Outline points are in 1/64 units: with the pen at 600, a point at 6400 lands on 700.
    float sx(const FT_Vector* v) const { return x + v->x / 64.0f; }
    // FreeType's y grows upward and the canvas's downward, hence the sign.
    static float sy(const FT_Vector* v) { return -v->y / 64.0f; }
};

int moveTo(const FT_Vector* to, void* user)
{
    Pen* p = static_cast<Pen*>(user);
    p->c->move_to(p->sx(to), Pen::sy(to));
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    Pen* p = static_cast<Pen*>(user);
    p->c->line_to(p->sx(to), Pen::sy(to));
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    Pen* p = static_cast<Pen*>(user);
    p->c->curve_to(p->sx(control), Pen::sy(control), p->sx(to), Pen::sy(to));
    return 0;
}

// DejaVu Sans is a TrueType font: no cubic segments; a straight line stands in.
int cubicTo(const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* user)
{
    return lineTo(to, user);
}

} // namespace

GlyphOutlines::GlyphOutlines()
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return;
    m_library = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, kFont, 0, &face) != 0)
        return;
    // A zero width means "same as the height", so one em is 1,000 units both ways.
    FT_Set_Pixel_Sizes(face, 0, 1000);
    m_face = face;
}

GlyphOutlines::~GlyphOutlines()
{
    // The face belongs to the library, so it goes first.
    if (m_face)
        FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

void GlyphOutlines::draw(fplayer::canvas* c, const char* text) const
{
    if (!m_face)
        return;
    FT_Face face = static_cast<FT_Face>(m_face);
    const FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
    Pen pen{c, 0};
    for (const char* s = text; *s; ++s) {
        // The cast keeps bytes above 127 from becoming negative codes; a character that fails to
        // load is skipped without moving the pen.
        if (FT_Load_Char(face, (FT_ULong)(unsigned char)*s, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
            continue;
        c->begin_fill(fplayer::rgba(0, 0, 0, 255));
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &pen);
        c->end_fill();
        pen.x += face->glyph->advance.x / 64.0f;
    }
}

} // namespace testkit
