#pragma once
// Back to front: the farthest particle first.
namespace eng {
namespace ps {

struct AlphaSort {
    template <class T>
    bool operator()(const T& a, const T& b) const
    {
        return a.CameraDistanceSq > b.CameraDistanceSq;
    }
};

} // namespace ps
} // namespace eng
