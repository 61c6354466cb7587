#pragma once
// Animation blocks streamed for a database; nothing is streamed yet.
namespace eng {
namespace collada {

class CColladaDatabase;

class CAnimationStreamingManager {
public:
    // Forgets every block held for that database.
    static void release(CColladaDatabase*) {}
};

} // namespace collada
} // namespace eng
