// The local server's portal folder: what the portal serves as files of its own.
#include "KitFiles.h"

#include "authoring/PngWriter.h"

namespace kit {

void AddPortalFiles(DataFiles& out)
{
    // The first notice's banner, as the home screen's notice shows it.
    out.push_back({kNoticeBanner, authoring::PngSolid(2, 2, 0x2080C0FF)});
    // The guild logo the portal's catalogue offers.
    out.push_back({"portal/logo/shark.png", authoring::PngSolid(48, 48, 0x3070B0FF)});
}

} // namespace kit
