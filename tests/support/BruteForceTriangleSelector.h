#pragma once
// A triangle selector that holds a plain list and returns every triangle whose
// box touches the query box: enough for collision tests.
#include "eng/scene/ITriangleSelector.h"

#include <vector>

namespace testkit {

class BruteForceTriangleSelector : public eng::scene::ITriangleSelector {
public:
    void add(const eng::core::triangle3d<eng::f32>& t) { Triangles.push_back(t); }
    // Two triangles covering the square (x, z) in [-size, size] at height y, facing up.
    void addFloor(eng::f32 y, eng::f32 size)
    {
        typedef eng::core::vector3d<eng::f32> v;
        add({v(-size, y, -size), v(size, y, size), v(-size, y, size)});
        add({v(-size, y, -size), v(size, y, -size), v(size, y, size)});
    }

    eng::s32 getTriangleCount() const override { return (eng::s32)Triangles.size(); }
    void getTriangles(eng::core::triangle3d<eng::f32>* out, eng::s32 arraySize, eng::s32& outCount,
                      const eng::core::aabbox3d<eng::f32>& box,
                      const eng::core::CMatrix4<eng::f32>* transform) const override
    {
        outCount = 0;
        for (const eng::core::triangle3d<eng::f32>& t : Triangles) {
            if (outCount >= arraySize)
                break;
            eng::core::aabbox3d<eng::f32> own(t.pointA);
            own.addInternalPoint(t.pointB);
            own.addInternalPoint(t.pointC);
            if (!own.intersectsWithBox(box))
                continue;
            eng::core::triangle3d<eng::f32> copy = t;
            if (transform) {
                transform->transformVect(copy.pointA);
                transform->transformVect(copy.pointB);
                transform->transformVect(copy.pointC);
            }
            out[outCount++] = copy;
        }
    }

    std::vector<eng::core::triangle3d<eng::f32>> Triangles;
};

} // namespace testkit
