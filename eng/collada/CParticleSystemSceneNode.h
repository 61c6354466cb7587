#pragma once
// The scene database's particle systems keep buffers shared by all their
// nodes; the scene manager frees them when it is destroyed.

namespace eng {
namespace collada {

class CParticleSystemSceneNode {
public:
    static void deleteSharedBuffer();
};

class CEngNewParticleSystemSceneNode {
public:
    static void deleteSharedBuffer();
};

} // namespace collada
} // namespace eng
