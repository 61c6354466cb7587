// Reads arbitrary bytes as a bitmap font: as an XML font description and as a marker-pixel image,
// then measures and draws a text with whatever was loaded.
#include "eng/gui/CGUIEnvironment.h"
#include "eng/gui/CGUIFont.h"
#include "eng/io/CFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/video/CNullDriver.h"
#include "eng/video/CTextureManager.h"

#include "support/StubDevice.h"
#include "driver/Seeds.h"
#include "support/ImageFixtures.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Runs one input through two ways of loading a bitmap font, as an XML description and as an image,
// and has each font measure and draw a fixed text. Load results are ignored, so a font is used
// even after its load failed or stopped halfway. Device, driver and file system last for the whole
// process, while the environment and fonts are made anew for each input. The seeds hold one
// document for each way.
void exercise(eng::gui::CGUIFont* font)
{
    // The CR LF pair and the space add a line break and a blank to the plain letters. F, u and the
    // space are also the glyphs that the XML seed describes.
    const wchar_t* text = L"Fuzz\r\n text";
    font->getDimension(text);
    font->getCharacterFromPos(text, 20);
    // Passes pointers to F and u, the same two letters as the kerning entry in the XML seed.
    font->getKerningWidth(text, text + 1);
    font->draw(text, eng::core::rect<eng::s32>(0, 0, 100, 20), eng::video::SColor(0xFFFFFFFFu), true, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static testkit::StubDevice device;
    // The driver is handed the device's address, so the device is created first and kept as long
    // as the driver.
    static eng::video::CNullDriver* driver = new eng::video::CNullDriver(&device);
    static boost::intrusive_ptr<eng::io::IFileSystem> fileSystem(eng::io::createFileSystem(), false);
    eng::gui::CGUIEnvironment* environment = new eng::gui::CGUIEnvironment(fileSystem, driver, nullptr);

    eng::io::IReadFile* file = eng::io::createMemoryReadFile(data, (long)size, "fuzz.font", false);
    // Without a reader only the XML pass is skipped; the image pass below still runs.
    if (eng::io::IXMLReader* xml = eng::io::createIXMLReader(file)) {
        eng::gui::CGUIFont* font = new eng::gui::CGUIFont(environment, "xml");
        font->load(xml, "/nonexistent");
        exercise(font);
        font->drop();
        xml->drop();
    }
    // The XML pass has moved the read position, and the image loader has to see the bytes from the
    // start.
    file->seek(0);
    eng::gui::CGUIFont* image = new eng::gui::CGUIFont(environment, "image");
    image->load(file);
    exercise(image);
    image->drop();
    file->drop();

    environment->drop();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back("<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n"
                    "<Texture index=\"0\" filename=\"tex.png\" hasAlpha=\"true\"/>\n"
                    "<c c=\"F\" r=\"0,0,4,6\" u=\"1\" o=\"2\" i=\"0\"/>\n"
                    "<c c=\"u\" r=\"4,0,9,7\" u=\"0\" o=\"0\" i=\"0\"/>\n"
                    "<c c=\" \" r=\"10 0 13 3\" u=\"0\" o=\"0\" i=\"0\"/>\n"
                    "<kerning c=\"F\" n=\"u\" k=\"-1\"/>\n</font>\n");
    // A marker-pixel image: upper-left markers red, lower-right markers green, ink white.
    const std::vector<std::string> rows = {"UL.U....", "...#....", "..L...L.", "........",
                                           "U.......", ".##.....", "..L.....", "........"};
    // Eight rows of eight characters give 64 pixels of 4 bytes, 256 bytes in all. Each row must
    // keep its length to match the 8 by 8 size passed to encodePng.
    testkit::ImageBytes rgba;
    for (const std::string& row : rows)
        for (char c : row) {
            // U becomes 255,0,0, L becomes 0,255,0, # becomes 255,255,255 and a dot 0,0,0, each
            // with alpha 255.
            const uint8_t r = c == 'U' || c == '#' ? 255 : 0;
            const uint8_t g = c == 'L' || c == '#' ? 255 : 0;
            const uint8_t b = c == '#' ? 255 : 0;
            rgba.insert(rgba.end(), {r, g, b, 255});
        }
    const testkit::ImageBytes png = testkit::encodePng(8, 8, 6, 8, rgba);
    seeds.emplace_back(png.begin(), png.end());
}
