// reef_kit [--labels] [--server http://HOST:PORT] DIR [UPDATES]: writes the demo data directory (menu movies,
// language packs, resource packs, the configuration and the project's own resources) below DIR,
// and the kit's next version (the files the local server's download service offers) below
// UPDATES. With --server the configuration sends the client's region and update requests there.
#include "KitFiles.h"
#include "ScreenMovie.h"

#include "base/thread/Logger.h"

#include <string>
#include <vector>

#ifndef REEF_PROJECT_DATA
#define REEF_PROJECT_DATA "data"
#endif

namespace {

const char kKitUsage[] = "usage: reef_kit [--labels] [--server http://HOST:PORT] DIR [UPDATES]  (writes the content "
                         "kit's data directory below DIR, its configuration pointing at the server, and its next "
                         "version below UPDATES; --labels draws the clip names on the panels)";

} // namespace

int main(int argc, char** argv)
{
    std::string server;
    std::vector<std::string> dirs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            LOG_N("%s", kKitUsage);
            return 0;
        }
        if (arg == "--labels")
            kit::DrawClipNames(true);
        else if (arg == "--server" && i + 1 < argc)
            server = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && dirs.size() < 2)
            dirs.push_back(arg);
        else
            dirs.clear(), i = argc;
    }
    if (dirs.empty()) {
        LOG_E("%s", kKitUsage);
        return 2;
    }
    kit::DataFiles project;
    if (!kit::AddProjectData(REEF_PROJECT_DATA, project))
        return 1;
    kit::DataFiles files = kit::BuildDataFiles(project);
    if (!server.empty())
        files.push_back({"conf.bin", kit::ConfPack(server)});
    if (!kit::WriteDataDir(files, dirs[0]))
        return 1;
    LOG_N("content kit: data written below %s", dirs[0].c_str());
    if (dirs.size() == 2) {
        if (!kit::WriteDataDir(kit::UpdateFiles(), dirs[1]))
            return 1;
        LOG_N("content kit: the next version written below %s (patches %s)", dirs[1].c_str(),
              kit::UpdatePatches().c_str());
    }
    return 0;
}
