#pragma once
// A movie shown on a quad of the 3D scene: the screen mouse is cast as a ray from the camera onto
// the quad and the hit point becomes the mouse position inside the movie.
#include "fplayer/src/fplayer/geometry.h"

#include "eng/core/line3d.h"
#include "eng/core/matrix4.h"
#include "eng/core/vector3d.h"

namespace fplayer {

class character;

class scene_node {
public:
    // What the movie's root and the 3D scene answer.
    class surface {
    public:
        virtual ~surface() {}
        virtual void get_screen_mouse(int& x, int& y) const = 0;
        virtual void get_viewport_size(int& w, int& h) const = 0;
        virtual void screen_to_logical(point& p) const = 0;
        // The carrier node's absolute transformation.
        virtual eng::core::CMatrix4<float> get_absolute_transformation() const = 0;
        // From the active camera through a screen pixel; start at the camera.
        virtual eng::core::line3d<float> get_ray_from_screen_coordinates(int x, int y) const = 0;
    };

    // corners: the quad in node-local coordinates; indices: its two triangles, where positions
    // 1 (origin), 3 (u axis) and 0 (v axis) also give the texture coordinates.
    scene_node(surface* s, const eng::core::vector3d<float> corners[4], const int indices[6]);

    void update_inverse_transform();
    bool get_collision_uv(const eng::core::line3d<float>& ray, point& uv) const;
    void get_world_mouse(int& x, int& y);
    void get_local_mouse(character* ch, float& x, float& y);

private:
    surface* m_surface;
    eng::core::vector3d<float> m_triangles[2][3];
    eng::core::vector3d<float> m_quad[4];
    int m_indices[6];
    eng::core::CMatrix4<float> m_cached_transform;
    bool m_cached = false;
    int m_last_mouse_x = 0, m_last_mouse_y = 0;
    point m_world_mouse = point(-100000, -100000);
};

} // namespace fplayer
