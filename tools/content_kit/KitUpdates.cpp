// What the start-up reads before and during the update: the configuration pack, the update
// screen's pictures, and the kit's next version that the local server offers for download.
#include "KitFiles.h"
#include "KitPortraits.h"

#include "authoring/PackWriter.h"
#include "authoring/PngWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

namespace {

// The configuration; the camera values are the client's own defaults.
std::string GameConf(const std::string& downloadBase)
{
    return "[cam]\n"
           "cameraDistIphone = 42\n"
           "cameraDistIpad = 42\n"
           "cameraDistDefault = 2500\n"
           "cameraDistScaleUnit = 310\n"
           "cameraDistDefaultIpad = 3500\n"
           "cameraDistScaleUnitIpad = 310\n"
           "cameraSpringFactor = 20\n"
           "cameraAngle = 45\n"
           "\n[network]\n"
           "download_url_1 = " + downloadBase + "/files/list\n"
           "download_url_2 = " + downloadBase + "/files/list\n"
           "\n[gold]\n"
           "region_url_1 = " + downloadBase + "/regions\n"
           "\n[AutoUseGameItem]\n"
           "randomRangeMin = 10\n"
           "randomRangeMax = 30\n"
           "maxThrowItemDist = 20\n"
           "\n[NewbieTask]\n"
           "Newbie_task_1_stage_start = 3001\n"
           "Newbie_task_1_stage_end = 3003\n"
           "Newbie_task_2_stage_start = 609\n"
           "Newbie_task_2_stage_end = 3005\n"
           "Newbie_task_3_stage_start = 3006\n"
           "Newbie_task_3_stage_end = 3007\n"
           "Newbie_task_4_stage_start = 954\n"
           "Newbie_task_4_stage_end = 3008\n";
}

std::string VersionConf()
{
    return std::string("[Version]\nGGI = 1001\nVer = ") + kKitVersion + "\n";
}

// Data split on: a pack the update brings replaces the bundle's copy.
const char kChannelConf[] = "app_sale_channel = local\n"
                            "iap_pay_channel = local\n"
                            "app_release_region = local\n"
                            "app_use_data_split = true\n"
                            "app_in_china = 0\n"
                            "app_proxy_type = proxy_none\n";

// A sea seen from below the surface: deep blue at the top, paling towards the sand at the bottom,
// where the update's caption (drawn in black) sits.
std::string SeaBackdrop()
{
    constexpr uint32_t kWidth = 4, kHeight = 64;
    std::vector<uint32_t> rgba;
    for (uint32_t y = 0; y < kHeight; ++y) {
        const uint32_t r = 0x14 + (0xC8 - 0x14) * y / (kHeight - 1);
        const uint32_t g = 0x40 + (0xDC - 0x40) * y / (kHeight - 1);
        const uint32_t b = 0x78 + (0xD8 - 0x78) * y / (kHeight - 1);
        rgba.insert(rgba.end(), kWidth, r << 24 | g << 16 | b << 8 | 0xFF);
    }
    return authoring::PngRgba(kWidth, kHeight, rgba);
}

// The update screen: 1 the background, 2 the bar's frame, 3 its tip, 4 the tile that fills it,
// 5 the ornament at its left end (6 to 8 are read too). The bar is pale, so that the black caption over it reads.
DataFiles UpdateScreenPictures()
{
    return {
        {"texture/2d/1.png", SeaBackdrop()},
        {"texture/2d/2.png", authoring::PngSolid(400, 24, 0xE8E4D8FF)},
        {"texture/2d/3.png", authoring::PngSolid(12, 16, 0xFFE040FF)},
        {"texture/2d/4.png", authoring::PngSolid(8, 16, 0x90E0A0FF)},
        {"texture/2d/5.png", authoring::PngSolid(24, 24, 0xC03030FF)},
        // Loaded with the others and never drawn.
        {"texture/2d/6.png", authoring::PngSolid(4, 4, 0xE8E4D8FF)},
        {"texture/2d/7.png", authoring::PngSolid(4, 4, 0xE8E4D8FF)},
        {"texture/2d/8.png", authoring::PngSolid(4, 4, 0xE8E4D8FF)},
    };
}

std::string PackOf(const DataFiles& files)
{
    authoring::PackWriter pack;
    for (const DataFile& f : files)
        pack.add(f.path, f.bytes, authoring::PackMethod::Deflate);
    return pack.build();
}

} // namespace

std::string ConfPack(const std::string& downloadBase)
{
    return PackOf({{"game.conf", GameConf(downloadBase)},
                   {"version.conf", VersionConf()},
                   {"channel.conf", kChannelConf}});
}

void AddStartPacks(DataFiles& out)
{
    out.push_back({"conf.bin", ConfPack(kNoDownloadBase)});
    out.push_back({"init.bin", PackOf(UpdateScreenPictures())});
    out.push_back({"map.bin", MapPack()});
    out.push_back({"fnt.bin", FontPack()});
}

std::string PatchedSplashPicture()
{
    // The update's splash tells itself apart by its fish's colour.
    return SeaStrip(256, 64, 0x40C060FFu);
}

std::string UpdatePatchText()
{
    return "reef content kit: brought by the update's patch of res.bin\n";
}

DataFiles UpdateFiles()
{
    // The changed pack is large enough to be sent in several pieces.
    std::string notes;
    for (int i = 0; notes.size() < 96 * 1024; ++i)
        notes += "update note " + std::to_string(i) + "\n";
    return {
        {"misc.bin", PackBytes("misc.bin", {{"kit/update.txt", notes}})},
        {"res_p1.bin", PackOf({{kUpdatePatchFile, UpdatePatchText()},
                               {"ui/LGM.swf", PatchedLobbyMovie()},
                               {kSplashPicture, PatchedSplashPicture()}})},
    };
}

std::string UpdatePatches()
{
    return "res_p1.bin:res.bin";
}

} // namespace kit
