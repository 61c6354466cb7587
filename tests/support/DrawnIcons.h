#pragma once
// Icons on a recording display: small one-colour pictures served from a pack under their file
// names, and the names of those a drawing put on the screen, read from the 2D rectangles the
// recording driver saw (each shows the texels of one icon in the icon manager's atlas).
#include "Game/engine/2d/IconMgr.h"
#include "authoring/PackWriter.h"
#include "eng/io/IFileSystem.h"
#include "eng/video/CTextureManager.h"
#include "support/GameDisplayFixture.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include <string>
#include <vector>

namespace testkit {

// Serves a 4 x 4 picture under each name from a pack on the device's file system and makes the
// icon manager; false when the pack cannot be written or mounted.
inline bool ServeIcons(DisplayTestDevice& device, TempDir& dir, const std::vector<std::string>& names)
{
    authoring::PackWriter pack;
    const ImageBytes png = encodePng(4, 4, 6, 8, std::vector<uint8_t>(4 * 4 * 4, 200));
    for (const std::string& name : names)
        pack.add(name, std::string(png.begin(), png.end()));
    const std::string path = dir.file("icons.zip");
    if (!pack.write(path) || !device.getFileSystem()->addZipFileArchive(path.c_str(), true, false))
        return false;
    device.Add2DDriver();
    device.Driver->getTextureManager()->setFileSystem(device.getFileSystem());
    if (!IconMgr::s_instance)
        IconMgr::newInstance()->Init();
    return true;
}

// The names, among `names`, of the icons drawn since the driver's rectangles were last cleared,
// in drawing order; "?" for a rectangle of no such icon.
inline std::vector<std::string> DrawnIcons(const DisplayTestDriver& driver, const std::vector<std::string>& names)
{
    std::vector<std::string> drawn;
    IconMgr* icons = IconMgr::s_instance.get();
    for (const DisplayTestDriver::Rect2D& r : driver.Rects2D) {
        std::string found = "?";
        for (const std::string& name : names) {
            const RenderIcon* icon = icons ? icons->GetRenderIcon(name.c_str()) : nullptr;
            if (icon && icon->srcRect == r.source)
                found = name;
        }
        drawn.push_back(found);
    }
    return drawn;
}

} // namespace testkit
