// Feeds saved inputs to a fuzz target's entry point, so any compiler's build replays them:
// fuzz_replay <target> [--seeds] [--write-seeds DIR] <file or directory>... Every regular file below a
// directory is one input, in name order; --seeds also feeds the target's own seeds, --write-seeds DIR
// only writes them to DIR (the fuzzer's starting corpus).
// fuzz_replay --write-all-seeds DIR writes every target's seeds to DIR/<target>: one start of this large
// program instead of one per target.
#include "driver/Targets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const ReefFuzzTarget* g_target = nullptr;

void Collect(const std::filesystem::path& where, std::vector<std::filesystem::path>& out)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(where, ec)) {
        out.push_back(where);
        return;
    }
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(where, ec))
        if (e.is_regular_file())
            found.push_back(e.path());
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
}

std::vector<std::string> Seeds(const ReefFuzzTarget& target)
{
    std::vector<std::string> seeds;
    if (target.seeds)
        target.seeds(seeds);
    return seeds;
}

int WriteSeeds(const ReefFuzzTarget& target, const std::filesystem::path& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::vector<std::string> seeds = Seeds(target);
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(dir / ("seed-" + std::to_string(i)), std::ios::binary);
        out.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
        if (!out) {
            std::fprintf(stderr, "replay: cannot write seeds to %s\n", dir.c_str());
            return 1;
        }
    }
    std::fprintf(stderr, "replay: %zu seeds written to %s\n", seeds.size(), dir.c_str());
    return 0;
}

int WriteAllSeeds(const std::filesystem::path& dir)
{
    for (const ReefFuzzTarget& target : ReefFuzzTargets())
        if (WriteSeeds(target, dir / target.name) != 0)
            return 1;
    return 0;
}

void Feed(const std::string& bytes)
{
    // libFuzzer never passes a null pointer; an empty string's data() is not one either.
    g_target->one(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s <target> [--seeds] [--write-seeds DIR] <file or directory>...\n"
                     "       %s --write-all-seeds DIR\n",
                     argv[0], argv[0]);
        FindFuzzTarget("");
        return 2;
    }
    if (std::string(argv[1]) == "--write-all-seeds")
        return argc == 3 ? WriteAllSeeds(argv[2]) : 2;
    g_target = FindFuzzTarget(argv[1]);
    if (!g_target)
        return 2;
    if (g_target->init)
        g_target->init(&argc, &argv);
    std::vector<std::filesystem::path> inputs;
    bool seeds = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--write-seeds" && i + 1 < argc)
            return WriteSeeds(*g_target, argv[i + 1]);
        if (arg == "--seeds")
            seeds = true;
        else
            Collect(arg, inputs);
    }
    size_t fed = 0;
    if (seeds) {
        for (const std::string& s : Seeds(*g_target)) {
            Feed(s);
            ++fed;
        }
    }
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 1;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Announced first, so a crash names its input.
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        Feed(bytes);
        ++fed;
    }
    std::fprintf(stderr, "replay: %zu inputs\n", fed);
    return 0;
}
