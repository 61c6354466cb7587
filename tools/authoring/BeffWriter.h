#pragma once
// Effect files ("beff", version 8) for tests and fuzz seeds: every record of the format described
// as plain structs with working defaults, written field by field. Odd values go straight into the
// fields; Marks tells where each record starts, so tests can cut a file at or inside any record.
#include "authoring/EffectFileWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace authoring {

template <class T>
struct BeffTrack {
    BeffTrack() = default;
    BeffTrack(std::vector<std::pair<int, T>> k, bool l = false) : keys(std::move(k)), loop(l) {}

    std::vector<std::pair<int, T>> keys;
    bool loop = false;
    // Key count as written; none writes the number of keys.
    std::optional<int> count;
};
using BeffIntTrack = BeffTrack<int>;
using BeffFloatTrack = BeffTrack<float>;
using BeffVectorTrack = BeffTrack<std::array<float, 3>>;

template <class T>
BeffTrack<T> BeffConstant(T value)
{
    return BeffTrack<T>{{{0, value}}};
}

struct BeffParticleDef {
    int type = 0;
    int flags = 0;
    int life = 10;
    int lifeVariation = 0;
    int sizeVariation = 0;
    int sameSizeVariation = 0;
    float angleX = 0;
    int angleXVariation = 0;
    float angleY = 0;
    int angleYVariation = 0;
    float angleZ = 0;
    int angleZVariation = 0;
    int spinXVariation = 0, spinYVariation = 0, spinZVariation = 0;
    int reserved = 0;
    int blendType = 1;
    int anchorX = 0, anchorY = 0;
    int uvRotation = 0;
    uint16_t flipU = 0, flipV = 0;
    std::string texture;
    // Byte count of the texture text; -1 writes its length with the terminating zero, any other
    // value is written as it is.
    int textureBytes = -1;
    BeffIntTrack colorR = BeffConstant(255), colorG = BeffConstant(255), colorB = BeffConstant(255),
                 colorA = BeffConstant(255);
    BeffFloatTrack width = BeffConstant(1.0f), height = BeffConstant(1.0f);
    BeffFloatTrack spinX, spinY, spinZ;
    BeffFloatTrack scaleX = BeffConstant(1.0f), scaleY = BeffConstant(1.0f);
};

struct BeffAffector {
    int id = 0;
    int type = 1; // 0 gravity, 1 acceleration, 2 random, 3 vortex
    BeffFloatTrack strength = BeffConstant(1.0f);
    BeffVectorTrack vector = BeffConstant(std::array<float, 3>{0, 1, 0}); // direction or axis
    std::array<float, 3> impulse{0, 0, 0};
    int interval = 0;
    int mode = 0;
};

struct BeffEmitter {
    std::string attachName;
    // None writes the number of children.
    std::optional<int> childCount;
    int type = 0;
    uint16_t soundId = 0;
    uint16_t faceCamera = 0;
    int flags = 0;
    int duration = 10;
    int startFrame = 0;
    int emitInterval = 0;
    int killAtEnd = 0;
    int seekTarget = 0;
    int randomSpeedVariation = 0;
    int directedSpeedVariation = 0;
    BeffFloatTrack radiusX, radiusY, radiusZ;
    BeffIntTrack radiusVariation;
    BeffFloatTrack rotationX, rotationY, rotationZ;
    BeffFloatTrack positionX, positionY, positionZ;
    BeffFloatTrack emitCount = BeffConstant(1.0f);
    BeffFloatTrack randomSpeed, directedSpeed, spreadAngle;
    BeffVectorTrack direction = BeffConstant(std::array<float, 3>{0, 1, 0});
    BeffParticleDef particle;
    std::vector<BeffAffector> affectors;
    std::vector<BeffEmitter> children;
};

struct BeffColladaRoot {
    std::string sceneName;
    int loop = 0;
    BeffIntTrack alpha = BeffConstant(255);
};

struct BeffNode {
    int nodeType = 0; // 0 emitter, 1 collada root, anything else as written
    BeffEmitter emitter;
    BeffColladaRoot collada;
};

class BeffWriter {
public:
    BeffWriter& Emitter(const BeffEmitter& e);
    BeffWriter& Collada(const BeffColladaRoot& c);

    // The whole file; Marks is refilled.
    std::string Bytes() const;

    char magic[4] = {'b', 'e', 'f', 'f'};
    int version = 8;
    int delayMin = 0;
    int delayMax = 0;
    // None writes the number of nodes.
    std::optional<int> nodeCount;
    std::vector<BeffNode> nodes;

    // Where each record of the last Bytes() begins: (record name, offset).
    mutable std::vector<std::pair<std::string, size_t>> Marks;

private:
    void Mark(const EffectFileWriter& w, const char* what) const;
    void WriteEmitter(EffectFileWriter& w, const BeffEmitter& e) const;
    void WriteParticle(EffectFileWriter& w, const BeffParticleDef& p) const;
    void WriteAffector(EffectFileWriter& w, const BeffAffector& a) const;
};

} // namespace authoring
