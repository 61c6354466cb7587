// reef_kit DIR [UPDATES]: writes the demo data directory (menu movies, language packs, resource
// packs and the project's own resources) below DIR, and the kit's next version (the files the
// local server's download service offers) below UPDATES.
#include "KitFiles.h"

#include "base/thread/Logger.h"

#include <cstring>
#include <string>

#ifndef REEF_PROJECT_DATA
#define REEF_PROJECT_DATA "data"
#endif

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || std::strcmp(argv[1], "--help") == 0) {
        LOG_N("usage: reef_kit DIR [UPDATES]  (writes the content kit's data directory below DIR and its next "
              "version below UPDATES)");
        return argc == 2 ? 0 : 2;
    }
    kit::DataFiles project;
    if (!kit::AddProjectData(REEF_PROJECT_DATA, project))
        return 1;
    const kit::DataFiles files = kit::BuildDataFiles(project);
    if (!kit::WriteDataDir(files, argv[1]))
        return 1;
    LOG_N("content kit: %zu files written below %s", files.size(), argv[1]);
    if (argc == 3) {
        if (!kit::WriteDataDir(kit::UpdateFiles(), argv[2]))
            return 1;
        LOG_N("content kit: the next version written below %s (patches %s)", argv[2], kit::UpdatePatches().c_str());
    }
    return 0;
}
