/*
 * Feeds contours to the GLU tesselator and rebuilds what comes back as one strip or an indexed
 * list. The calls go begin_polygon, then begin_contour, add_point and end_contour for a contour,
 * then end_shape. GLU reports its result primitive by primitive through the static callbacks,
 * which reach the object through the pointer passed in begin_polygon: vertices gather in
 * m_current, and the end callback turns them into m_points and m_indices. triangle_intersector
 * sends two triangles down this path with a winding rule that keeps just their overlap.
 */
#include "fplayer/src/fplayer/tesselator_accepter.h"

#include "fplayer/src/base/utility.h"

#include <GL/glu.h>

namespace fplayer {

namespace {

// Coordinates handed to GLU live until the polygon ends; combined vertices come from here too.
const int PoolSize = 8192;

// GLU registers callbacks of differing signatures through one generic pointer type. The cast drops
// the signature, so the compiler cannot check that a callback's parameters match what GLU passes
// for that event.
template <class F>
_GLUfuncptr glu_callback(F f)
{
    return reinterpret_cast<_GLUfuncptr>(f);
}

} // namespace

tesselator_accepter::tesselator_accepter(bool strip, bool bypass, bool abs_geq_two)
    : m_bypass(bypass), m_strip(strip), m_tess(gluNewTess())
{
    fplayer_assert(m_tess);
    // Sized once and not resized afterwards, because GLU holds raw pointers to the entries while a
    // polygon is open.
    m_pool.resize(PoolSize);
    gluTessProperty(m_tess, GLU_TESS_WINDING_RULE, abs_geq_two ? GLU_TESS_WINDING_ABS_GEQ_TWO : GLU_TESS_WINDING_ODD);
    gluTessProperty(m_tess, GLU_TESS_BOUNDARY_ONLY, bypass ? 1.0 : 0.0);
    // The _DATA variants pass the polygon pointer along, which is how static functions find their
    // object. No edge flag callback is set, so GLU is free to answer with strips and fans besides
    // separate triangles.
    gluTessCallback(m_tess, GLU_TESS_BEGIN_DATA, glu_callback(&callback_begin));
    gluTessCallback(m_tess, GLU_TESS_VERTEX_DATA, glu_callback(&callback_vertex));
    gluTessCallback(m_tess, GLU_TESS_COMBINE_DATA, glu_callback(&callback_combine));
    gluTessCallback(m_tess, GLU_TESS_ERROR_DATA, glu_callback(&callback_error));
    gluTessCallback(m_tess, GLU_TESS_END_DATA,
                    strip ? glu_callback(&callback_end_strip) : glu_callback(&callback_end_tris));
}

tesselator_accepter::~tesselator_accepter()
{
    gluDeleteTess(m_tess);
}

double* tesselator_accepter::take_pool_entry()
{
    return m_pool_used < (int)m_pool.size() ? m_pool[m_pool_used++].xyz : nullptr;
}

void tesselator_accepter::begin_polygon()
{
    m_pool_used = 0;
    m_current.clear();
    m_points.clear();
    m_indices.clear();
    gluTessBeginPolygon(m_tess, this);
    if (m_bypass) {
        m_type = GL_LINE_STRIP;
        m_current.clear();
    }
}

void tesselator_accepter::begin_contour()
{
    gluTessBeginContour(m_tess);
}

void tesselator_accepter::end_contour()
{
    gluTessEndContour(m_tess);
}

void tesselator_accepter::add_point(const point& p)
{
    double* entry = take_pool_entry();
    // A point that finds the pool full is left out of the contour.
    if (!entry)
        return;
    entry[0] = p.m_x;
    entry[1] = p.m_y;
    entry[2] = 0;
    if (m_bypass)
        m_current.push_back(p);
    else
        gluTessVertex(m_tess, entry, entry);
}

void tesselator_accepter::end_shape(array<point>& points, array<uint16_t>& indices)
{
    // GLU has made its callbacks by the time this returns, so the copying has to come after it.
    gluTessEndPolygon(m_tess);
    points.resize(m_points.size());
    for (int i = 0; i < m_points.size(); i++)
        points[i] = m_points[i];
    // In strip mode the caller's index array is left as it was.
    if (!m_strip) {
        indices.resize(m_indices.size());
        for (int i = 0; i < m_indices.size(); i++)
            indices[i] = m_indices[i];
    }
    m_points.clear();
}

void tesselator_accepter::callback_begin(int type, tesselator_accepter* self)
{
    // One polygon can yield several primitives; the type is kept until the end callback needs it.
    self->m_type = type;
    self->m_current.clear();
}

void tesselator_accepter::callback_vertex(const void* data, tesselator_accepter* self)
{
    // A combined vertex that found the pool full arrives as null.
    if (!data)
        return;
    const double* xyz = static_cast<const double*>(data);
    self->m_current.push_back(point((float)xyz[0], (float)xyz[1]));
}

void tesselator_accepter::callback_combine(double* coords, void**, float*, void** out, tesselator_accepter* self)
{
    // GLU asks for a new vertex where edges cross or points merge. The coordinates are copied into
    // the pool because the vertex must outlive this call.
    double* entry = self->take_pool_entry();
    if (entry) {
        entry[0] = coords[0];
        entry[1] = coords[1];
        entry[2] = coords[2];
    }
    *out = entry;
}

void tesselator_accepter::callback_error(int, tesselator_accepter*) {}

// Bridges two strips with zero-area triangles by repeating the last point and adding the coming
// first one. The caller then pushes p again itself, so x y joined to p q r becomes x y y p p q r.
// With no output yet there is nothing to bridge.
void tesselator_accepter::join_with(const point& p)
{
    if (m_points.size() > 0) {
        // A copy, as push_back may move the storage the element lives in.
        const point last = m_points[m_points.size() - 1];
        m_points.push_back(last);
        m_points.push_back(p);
    }
}

void tesselator_accepter::callback_end_strip(tesselator_accepter* self)
{
    const array<point>& c = self->m_current;
    const int n = c.size();
    if (n == 0)
        return;
    array<point>& out = self->m_points;
    switch (self->m_type) {
    case GL_TRIANGLE_STRIP:
        self->join_with(c[0]);
        for (int i = 0; i < n; i++)
            out.push_back(c[i]);
        break;
    case GL_TRIANGLE_FAN:
        if (n < 3)
            break;
        self->join_with(c[1]);
        // c1, c0, c2 is the fan's first triangle; a fan of three vertices is that triangle alone.
        out.push_back(c[1]);
        out.push_back(c[0]);
        out.push_back(c[2]);
        if (n >= 4)
            out.push_back(c[3]);
        // Returning to c0 before a further vertex yields the next fan triangle: five vertices give
        // c1 c0 c2 c3 c0 c4, ending in c3 c0 c4.
        for (int i = 4; i < n; i++) {
            out.push_back(c[0]);
            out.push_back(c[i]);
        }
        break;
    case GL_TRIANGLES:
        self->join_with(c[0]);
        // Separate triangles get the same kind of bridge between them, so six vertices become c0
        // c1 c2 c2 c3 c3 c4 c5.
        for (int k = 0; 3 * k + 2 < n; k++) {
            if (k > 0) {
                const point last = out[out.size() - 1];
                out.push_back(last);
                out.push_back(c[3 * k]);
            }
            for (int j = 0; j < 3; j++)
                out.push_back(c[3 * k + j]);
        }
        break;
    default:
        break;
    }
}

void tesselator_accepter::callback_end_tris(tesselator_accepter* self)
{
    const array<point>& c = self->m_current;
    const int n = c.size();
    array<point>& out = self->m_points;
    array<uint16_t>& idx = self->m_indices;
    // Indices of this primitive start behind the points already collected. With b = 10, a fan of
    // four vertices gives 10 11 12 and 10 12 13, a strip of four gives 10 11 12 and 11 12 13.
    const int b = out.size();
    const int type = self->m_type;
    if (type < GL_LINE_LOOP || type > GL_TRIANGLE_FAN)
        return;
    for (int i = 0; i < n; i++)
        out.push_back(c[i]);
    // A loop is closed by repeating its first point; line primitives add points but no indices.
    if (type == GL_LINE_LOOP && n > 0)
        out.push_back(c[0]);
    for (int i = 0; type == GL_TRIANGLES && i < n; i++)
        idx.push_back((uint16_t)(b + i));
    for (int i = 0; (type == GL_TRIANGLE_STRIP || type == GL_TRIANGLE_FAN) && i + 2 < n; i++) {
        idx.push_back((uint16_t)(type == GL_TRIANGLE_FAN ? b : b + i));
        idx.push_back((uint16_t)(b + i + 1));
        idx.push_back((uint16_t)(b + i + 2));
    }
}

triangle_intersector::triangle_intersector() : m_accepter(true, false, true) {}

namespace {
// Twice the signed area, whose sign tells the winding: (0,0), (1,0), (0,1) gives 1, and swapping
// the last two points gives -1.
float signed_area(const point* t)
{
    return (t[1].m_x - t[0].m_x) * (t[2].m_y - t[0].m_y) - (t[1].m_y - t[0].m_y) * (t[2].m_x - t[0].m_x);
}
} // namespace

void triangle_intersector::process(const point* a, const point* b, array<point>& out)
{
    m_accepter.begin_polygon();
    m_accepter.begin_contour();
    for (int i = 0; i < 3; i++)
        m_accepter.add_point(a[i]);
    m_accepter.end_contour();
    // Both contours wound the same way, so the overlap has winding two.
    const bool same = signed_area(a) * signed_area(b) >= 0;
    m_accepter.begin_contour();
    // With opposite windings b is fed as 2, 1, 0. In its own order the overlap would sum to 1 - 1
    // = 0 and fail the two-or-more rule.
    for (int i = 0; i < 3; i++)
        m_accepter.add_point(b[same ? i : 2 - i]);
    m_accepter.end_contour();
    m_accepter.end_shape(out, m_scratch_indices);
}

} // namespace fplayer
