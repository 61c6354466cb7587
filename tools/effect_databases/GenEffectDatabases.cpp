// Writes the effect databases ("DefaultEffects.bdae", "ShadowVolume.bdae", "CustomEffects.bdae") and the
// shader programs their passes name into the client's data directory:
//
//   gen_effect_databases data
//
// The output is checked in; the EngineEffectFiles test fails until it is rewritten after a change.
#include "authoring/EngineEffects.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    for (const authoring::GeneratedFile& file : authoring::engineEffectFiles()) {
        const std::filesystem::path path = dir / file.Name;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.Bytes.data(), std::streamsize(file.Bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s (%zu bytes)\n", path.c_str(), file.Bytes.size());
    }
    return 0;
}
