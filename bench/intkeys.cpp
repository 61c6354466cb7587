// The player's tables keyed by integers: 2,000 sequential character ids added and looked up, as a
// movie's dictionary is filled while it loads, against std::unordered_map; and the byte-wise hash the
// table used before, which put those ids into a few hundred home slots.
#include "fplayer/src/base/container.h"
#include "Ratio.h"

#include <cstdint>
#include <cstdio>
#include <unordered_map>

namespace {

constexpr int kIds = 2000, kLookups = 20;

// The hash before: the low bits of the result barely change between neighbouring ids.
struct BytewiseHash {
    int operator()(int key) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(&key);
        uint32_t h = 5381;
        for (int i = (int)sizeof(key) - 1; i >= 0; --i)
            h = h * 65599 + p[i];
        return (int)h == -1 ? (int)(h ^ 0x8000) : (int)h;
    }
};

template <class F>
long FillAndLook()
{
    fplayer::hash<int, int, F> h;
    for (int id = 1; id <= kIds; ++id)
        h.add(id, id);
    long sum = 0;
    for (int round = 0; round < kLookups; ++round)
        for (int id = 1; id <= kIds; ++id) {
            int v = 0;
            h.get(id, &v);
            sum += v;
        }
    return sum;
}

long StdFillAndLook()
{
    std::unordered_map<int, int> h;
    for (int id = 1; id <= kIds; ++id)
        h.emplace(id, id);
    long sum = 0;
    for (int round = 0; round < kLookups; ++round)
        for (int id = 1; id <= kIds; ++id)
            sum += h.find(id)->second;
    return sum;
}

} // namespace

int main()
{
    long sink = 0;
    const auto many = [](auto fn) {
        return [fn] {
            long s = 0;
            for (int i = 0; i < 50; ++i)
                s += fn();
            return s;
        };
    };
    const double ours = bench::BestSeconds([&] { sink += many(FillAndLook<fplayer::fixed_size_hash<int>>)(); }, 7);
    const double peer = bench::BestSeconds([&] { sink += many(StdFillAndLook)(); }, 7);
    const double before = bench::BestSeconds([&] { sink += many(FillAndLook<BytewiseHash>)(); }, 7);
    std::printf("%d sequential ids added, looked up %d times, 50 rounds%s\n", kIds, kLookups, sink ? "" : " (none)");
    bench::Report("integer-keyed table", ours, "std::unordered_map", peer, 1.5);
    bench::Report("  byte-wise hash (before)", before, "std::unordered_map", peer);
    std::printf("mixed hash against byte-wise: %.1fx faster\n", before / ours);
    return 0;
}
