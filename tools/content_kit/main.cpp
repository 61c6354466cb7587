// reef_kit DIR: writes the demo data directory (menu movies, language packs, resource packs
// and the project's own resources) below DIR.
#include "KitFiles.h"

#include "base/thread/Logger.h"

#include <cstring>
#include <string>

#ifndef REEF_PROJECT_DATA
#define REEF_PROJECT_DATA "data"
#endif

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        LOG_N("usage: reef_kit DIR  (writes the content kit's data directory below DIR)");
        return argc == 2 ? 0 : 2;
    }
    kit::DataFiles project;
    if (!kit::AddProjectData(REEF_PROJECT_DATA, project))
        return 1;
    const kit::DataFiles files = kit::BuildDataFiles(project);
    if (!kit::WriteDataDir(files, argv[1]))
        return 1;
    LOG_N("content kit: %zu files written below %s", files.size(), argv[1]);
    return 0;
}
