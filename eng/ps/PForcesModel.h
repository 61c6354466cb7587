#pragma once
// The forces of a system, applied in ascending priority; the model owns them.
#include "eng/ps/PForce.h"

#include <algorithm>

namespace eng {
namespace ps {

template <class T>
struct SortPriorityForce {
    bool operator()(const PForce<T>* a, const PForce<T>* b) const { return a->Priority < b->Priority; }
};

template <class T>
class PForcesModel : public virtual IParticleContext<T> {
public:
    using typename IParticleContext<T>::ParticleItt;

    PForcesModel() = default;
    ~PForcesModel() override
    {
        for (PForce<T>* force : Forces)
            delete force;
    }

    // Returns the number of forces held, which is also the number removePForce(int) takes
    // for this force until the next sort.
    int addPForce(PForce<T>* force) override
    {
        Forces.push_back(force);
        ForcesDirty = true;
        return static_cast<int>(Forces.size());
    }

    // Deletes the first held force with the same key; the argument is not deleted.
    void removePForce(PForce<T>* force) override
    {
        const auto it = std::find_if(Forces.begin(), Forces.end(),
                                     [force](const PForce<T>* held) { return held->Key == force->Key; });
        if (it == Forces.end())
            return;
        delete *it;
        Forces.erase(it);
        ForcesDirty = true;
    }

    // Deletes the force numbered as addPForce numbered it (1 to the count).
    void removePForce(int index) override
    {
        if (index < 1 || index > static_cast<int>(Forces.size()))
            return;
        delete Forces[index - 1];
        Forces.erase(Forces.begin() + (index - 1));
    }

    void initPForcesModel() override { sortIfDirty(); }
    void initPForces(ParticleItt, ParticleItt) override {}

    void applyPForces(ParticleItt first, ParticleItt last) override
    {
        sortIfDirty();
        for (PForce<T>* force : Forces)
            force->apply(first, last, this);
    }

    std::vector<PForce<T>*, core::SAllocator<PForce<T>*>> Forces;
    bool ForcesDirty = false;

private:
    void sortIfDirty()
    {
        if (!ForcesDirty)
            return;
        std::sort(Forces.begin(), Forces.end(), SortPriorityForce<T>());
        ForcesDirty = false;
    }
};

} // namespace ps
} // namespace eng
