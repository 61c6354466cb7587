#pragma once
// Stacks a particle type's nine models over one shared context into one system.
#include "eng/ps/IParticleSystem.h"

namespace eng {
namespace ps {

class PSManager {
public:
    template <class T, class Generation, class Size, class Color, class Emitter, class Motion, class Forces,
              class Spin, class Life, class RenderData>
    static IParticleSystem<T>* createParticleSystem()
    {
        class Mixin final : public IParticleSystem<T>,
                            public Generation,
                            public Size,
                            public Color,
                            public Emitter,
                            public Motion,
                            public Forces,
                            public Spin,
                            public Life,
                            public RenderData {
        };
        return new Mixin();
    }
};

} // namespace ps
} // namespace eng
