/*
 * Turns the screen mouse into a position inside a movie that is shown on a quad in the 3D scene.
 * Both mouse getters first run update_inverse_transform, which casts a ray through the mouse
 * pixel, asks get_collision_uv where it meets the quad, and scales the result to the viewport and
 * then to movie coordinates. The position is kept in m_world_mouse and reused until the mouse or
 * the carrier's transformation changes.
 */
#include "fplayer/src/fplayer/scene_node.h"

#include "fplayer/src/fplayer/character.h"

#include "eng/core/aabbox3d.h"
#include "eng/core/triangle3d.h"

#include <cfloat>

using eng::core::CMatrix4;
using eng::core::line3d;
using eng::core::vector3d;

namespace fplayer {

namespace {
// Stands for a mouse that is not on the quad; it is far enough outside a normal stage to hit
// nothing there.
const point Miss(-100000, -100000);
}

scene_node::scene_node(surface* s, const vector3d<float> corners[4], const int indices[6]) : m_surface(s)
{
    for (int i = 0; i < 4; i++)
        m_quad[i] = corners[i];
    for (int i = 0; i < 6; i++) {
        // An index outside 0 to 3 falls back to corner 0, so later lookups through m_indices stay
        // inside m_quad.
        m_indices[i] = indices[i] >= 0 && indices[i] < 4 ? indices[i] : 0;
        m_triangles[i / 3][i % 3] = m_quad[m_indices[i]];
    }
    m_world_mouse = Miss;
}

void scene_node::update_inverse_transform()
{
    int mx = 0, my = 0;
    m_surface->get_screen_mouse(mx, my);
    const CMatrix4<float> transform = m_surface->get_absolute_transformation();
    // m_cached forces the first pass, when there is no earlier mouse position or transformation to
    // compare with.
    if (m_cached && mx == m_last_mouse_x && my == m_last_mouse_y && transform == m_cached_transform)
        return;
    point uv;
    if (get_collision_uv(m_surface->get_ray_from_screen_coordinates(mx, my), uv)) {
        int w = 0, h = 0;
        m_surface->get_viewport_size(w, h);
        // On an 800 by 600 viewport, uv (0.5, 0.25) becomes pixel (400, 150), which
        // screen_to_logical then converts in place.
        m_world_mouse = point(uv.m_x * w, uv.m_y * h);
        m_surface->screen_to_logical(m_world_mouse);
    } else {
        m_world_mouse = Miss;
    }
    m_cached_transform = transform;
    m_cached = true;
    m_last_mouse_x = mx;
    m_last_mouse_y = my;
}

bool scene_node::get_collision_uv(const line3d<float>& ray, point& uv) const
{
    const CMatrix4<float> m = m_surface->get_absolute_transformation();
    const vector3d<float> S = ray.start, E = ray.end;
    vector3d<float> D = E - S;
    const float L = D.getLengthSQ();
    if (L > 0)
        D.normalize();
    // The box around the ray segment gives a cheap rejection: a triangle wholly beyond one side of
    // it on some axis cannot be hit.
    eng::core::aabbox3d<float> box(S);
    box.addInternalPoint(E);
    float best = FLT_MAX;
    bool hit = false;
    vector3d<float> P;
    for (const auto& local : m_triangles) {
        vector3d<float> c[3];
        for (int i = 0; i < 3; i++)
            m.transformVect(c[i], local[i]);
        bool outside = false;
        for (int axis = 0; axis < 3 && !outside; axis++) {
            auto get = [axis](const vector3d<float>& v) { return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z; };
            const float lo = get(box.MinEdge), hi = get(box.MaxEdge);
            outside = (get(c[0]) < lo && get(c[1]) < lo && get(c[2]) < lo) ||
                      (get(c[0]) > hi && get(c[1]) > hi && get(c[2]) > hi);
        }
        if (outside || (c[0].getDistanceFromSQ(S) >= best && c[1].getDistanceFromSQ(S) >= best &&
                        c[2].getDistanceFromSQ(S) >= best))
            continue;
        vector3d<float> q;
        if (!eng::core::triangle3d<float>(c[0], c[1], c[2]).getIntersectionWithLine(S, D, q))
            continue;
        const float ds = q.getDistanceFromSQ(S);
        // The intersection is with an endless line, so both distances must stay below the
        // segment's length. With length 10, L is 100: a hit 4 units along gives 16 and 36 and
        // counts, one at 12 gives 144 and is dropped.
        if (q.getDistanceFromSQ(E) < L && ds < L && ds < best) {
            best = ds;
            P = q;
            hit = true;
        }
    }
    if (!hit)
        return false;
    CMatrix4<float> inverse = m;
    if (!m.isIdentity() && !m.getInverse(inverse))
        inverse = m;
    // The hit was found in scene space while m_quad is node-local, so the point must go back
    // before it is measured against the edges.
    inverse.transformVect(P);
    const vector3d<float> O = m_quad[m_indices[1]];
    const vector3d<float> A = m_quad[m_indices[3]] - O, B = m_quad[m_indices[0]] - O;
    // Projects the hit on each edge as a fraction of its length: with A = (4, 0, 0) and a hit 1
    // unit along it, u is 4 / 16 = 0.25.
    uv.m_x = (P - O).dotProduct(A) / A.dotProduct(A);
    uv.m_y = (P - O).dotProduct(B) / B.dotProduct(B);
    return true;
}

void scene_node::get_world_mouse(int& x, int& y)
{
    update_inverse_transform();
    x = (int)m_world_mouse.m_x;
    y = (int)m_world_mouse.m_y;
}

void scene_node::get_local_mouse(character* ch, float& x, float& y)
{
    update_inverse_transform();
    // Movie pixels become twips, 20 to a pixel. The result is in the space of the character's
    // parent, or in movie space when there is no character or no parent.
    point p(m_world_mouse.m_x * 20, m_world_mouse.m_y * 20);
    if (character* parent = ch ? ch->get_parent() : nullptr) {
        matrix inverse;
        inverse.set_inverse(parent->get_world_matrix());
        point local;
        inverse.transform(&local, p);
        p = local;
    }
    x = p.m_x;
    y = p.m_y;
}

} // namespace fplayer
