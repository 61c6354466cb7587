/*
 * Assembles the data directory in memory as pairs of path and bytes, and writes it to disk as a
 * separate last step. BuildDataFiles joins the kit's resources with the project's own files, which
 * AddProjectData reads beforehand, and hands both to AddPacks. The order of the calls is the order
 * of the files, so reordering them changes the output.
 */
#include "KitFiles.h"

#include "authoring/FileBytes.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kit {

DataFiles ResourcePackFiles()
{
    DataFiles files;
    AddMovies(files);
    AddArenaPictures(files);
    AddStrings(files);
    AddSeaResources(files);
    AddAuraResources(files);
    AddSeaSceneryModels(files);
    AddModels(files);
    AddHeadIcons(files);
    return files;
}

DataFiles BuildDataFiles(const DataFiles& project)
{
    DataFiles resources = ResourcePackFiles();
    resources.insert(resources.end(), project.begin(), project.end());
    DataFiles files;
    AddPacks(resources, files);
    AddStartPacks(files);
    AddPortalFiles(files);
    AddLaunchImages(files);
    files.insert(files.end(), project.begin(), project.end());
    return files;
}

bool AddProjectData(const std::string& projectData, DataFiles& out)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> paths;
    for (fs::recursive_directory_iterator it(projectData, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec))
            paths.push_back(fs::relative(it->path(), projectData, ec).generic_string());
    }
    // Paths are gathered before any file is read, so a failed scan leaves `out` as it was.
    if (ec) {
        LOG_E("content kit: cannot read %s: %s", projectData.c_str(), ec.message().c_str());
        return false;
    }
    // Directory order is the file system's; sorted, the output does not depend on it.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths)
        out.push_back({path, authoring::ReadFileBytes(projectData + "/" + path)});
    return true;
}

bool WriteDataDir(const DataFiles& files, const std::string& dir)
{
    // Stops at the first failure; the files written before it stay on disk.
    for (const DataFile& file : files) {
        const std::string path = dir + "/" + file.path;
        if (!authoring::WriteFileBytes(path, file.bytes)) {
            LOG_E("content kit: cannot write %s", path.c_str());
            return false;
        }
    }
    return true;
}

} // namespace kit
