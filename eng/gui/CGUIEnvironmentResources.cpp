// Fonts, TrueType faces and sprite banks of the environment.
#include "eng/gui/BuiltInFont.h"
#include "eng/gui/CGUIEnvironment.h"
#include "eng/gui/CGUIFont.h"
#include "eng/gui/CGUISpriteBank.h"
#include "eng/gui/CGUITTFont.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/io/IXMLReader.h"
#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cwchar>

namespace eng {
namespace gui {

namespace {

// Gives the first record whose key is not less than the given one, by binary search, so the vector
// must be sorted. With keys "a" and "c", a search for "b" gives the record "c", which is also the
// place to insert "b".
template <class Record>
typename std::vector<Record>::iterator lowerBound(std::vector<Record>& records, const core::stringc& key)
{
    return std::lower_bound(records.begin(), records.end(), key,
                            [](const Record& r, const core::stringc& k) { return r.NamedPath < k; });
}

// The record with that key, or the end.
template <class Record>
typename std::vector<Record>::iterator findRecord(std::vector<Record>& records, const core::stringc& key)
{
    auto it = lowerBound(records, key);
    // The lower bound may be a larger key or the end, so equality has to be checked after the end
    // test.
    return (it != records.end() && it->NamedPath == key) ? it : records.end();
}

// Keeps the order that lowerBound relies on. It does not look for duplicates: callers search
// first. Inserting invalidates iterators into the vector.
template <class Record>
void insertRecord(std::vector<Record>& records, const Record& record)
{
    records.insert(lowerBound(records, record.NamedPath), record);
}

// Driver option 0x2000 switched off while the built-in font loads.
class CForceCommitOff {
public:
    // A null driver is allowed; WasOn is then false and neither the constructor nor the destructor
    // touches it.
    explicit CForceCommitOff(video::IVideoDriver* driver)
        : Driver(driver), WasOn(driver && driver->getOption(video::IVideoDriver::EO_FORCE_COMMIT_TEXTURE))
    {
        if (WasOn)
            Driver->setOption(video::IVideoDriver::EO_FORCE_COMMIT_TEXTURE, false);
    }
    // Restores the option when the scope ends, and only if it was on before, so an option that was
    // off stays off.
    ~CForceCommitOff()
    {
        if (WasOn)
            Driver->setOption(video::IVideoDriver::EO_FORCE_COMMIT_TEXTURE, true);
    }

private:
    video::IVideoDriver* Driver;
    bool WasOn;
};

// EFK_NONE covers a document without a font element as well as a missing or unknown type.
enum EFontKind { EFK_NONE, EFK_BITMAP, EFK_VECTOR };

// Reads up to the first "font" element and tells its kind.
EFontKind readFontKind(io::IXMLReader* xml)
{
    // Reading moves the reader forward. On a match it is left standing on the font element, and
    // the font loader continues from there.
    while (xml->read()) {
        if (xml->getNodeType() != io::EXN_ELEMENT || std::wcscmp(xml->getNodeName(), L"font") != 0)
            continue;
        const wchar_t* type = xml->getAttributeValue(L"type");
        if (type && std::wcscmp(type, L"vector") == 0)
            return EFK_VECTOR;
        if (type && std::wcscmp(type, L"bitmap") == 0)
            return EFK_BITMAP;
        // The first font element decides; later ones are not looked at.
        return EFK_NONE;
    }
    return EFK_NONE;
}

} // namespace

// Folding turns this into "#defaultfont" as the key. Once the font is registered, getFont finds it
// by this name without looking for a file.
const char* const CGUIEnvironment::BuiltInFontName = "#DefaultFont";

void CGUIEnvironment::loadBuiltInFont()
{
    // Has to be a named local, so that the option stays off until the function returns, whether or
    // not the load succeeds.
    CForceCommitOff forceCommitOff(Driver);
    io::IReadFile* file = io::createMemoryReadFile(BuiltInFontData, (long)BuiltInFontDataSize, BuiltInFontName, false);
    CGUIFont* font = new CGUIFont(this, BuiltInFontName);
    if (font->load(file)) {
        // The reference from new passes to the record, so there is no drop on this path.
        insertRecord(Fonts, SFont{foldedKey(BuiltInFontName), font});
    } else {
        os::Printer::log("Error: Could not load built-in Font. Did you compile without the BMP loader?", ELL_ERROR);
        dropFailedFont(font, foldedKey(BuiltInFontName));
    }
    // Released only after the load has finished with it, and on both paths.
    file->drop();
}

IGUIFont* CGUIEnvironment::getBuiltInFont() const
{
    // The search helper takes a mutable vector. The cast serves only that; nothing is changed
    // here.
    auto& fonts = const_cast<std::vector<SFont>&>(Fonts);
    auto it = findRecord(fonts, foldedKey(BuiltInFontName));
    return it != fonts.end() ? it->Font : nullptr;
}

// Tries the registry, then the XML reader, then the image loader. Only a successful load is
// recorded, so a failed name is tried again on the next call.
IGUIFont* CGUIEnvironment::getFont(const char* fileName)
{
    const core::stringc key = foldedKey(fileName);
    auto it = findRecord(Fonts, key);
    if (it != Fonts.end())
        return it->Font;

    // Files are opened under the name as given; the folded key only names the record.
    const char* name = fileName ? fileName : "";
    // This check also guards loadFontFromXML, which uses FileSystem without testing it.
    if (!FileSystem || !FileSystem->existFile(name)) {
        os::Printer::log("Could not load font because the file does not exist", key.c_str(), ELL_ERROR);
        return nullptr;
    }

    IGUIFont* font = loadFontFromXML(key, name);
    // A null result also covers an XML file that failed to load or holds a vector font; the image
    // loader then gets the same file.
    if (!font) {
        CGUIFont* imageFont = new CGUIFont(this, key.c_str());
        if (!imageFont->load(name)) {
            dropFailedFont(imageFont, key);
            return nullptr;
        }
        font = imageFont;
    }
    insertRecord(Fonts, SFont{key, font});
    return font;
}

IGUIFont* CGUIEnvironment::loadFontFromXML(const core::stringc& key, const char* fileName)
{
    io::IXMLReader* xml = FileSystem->createXMLReader(fileName);
    if (!xml)
        return nullptr;
    CGUIFont* font = nullptr;
    switch (readFontKind(xml)) {
    case EFK_BITMAP:
        // The font gets the name as given, while the record and the clean-up use the folded key.
        font = new CGUIFont(this, fileName);
        // Textures are found beside the font file; the process's working directory is left alone.
        if (!font->load(xml, FileSystem->getFileDir(fileName))) {
            dropFailedFont(font, key);
            font = nullptr;
        }
        break;
    case EFK_VECTOR:
        os::Printer::log("Unable to load font, XML vector fonts are not supported yet", key.c_str(), ELL_ERROR);
        break;
    default:
        break;
    }
    // The reader is dropped after the switch because the bitmap loader still reads from it.
    xml->drop();
    return font;
}

CGUITTFace* CGUIEnvironment::findFace(const core::stringc& key) const
{
    auto& faces = const_cast<std::vector<SFace>&>(Faces);
    auto it = findRecord(faces, key);
    return it != faces.end() ? it->Face : nullptr;
}

CGUITTFont* CGUIEnvironment::makeTTFont(const core::stringc& key, u32 size, CGUITTFace* face)
{
    // Searched first, so that a second request for the same key and size returns the same font and
    // no duplicate record arises.
    for (const STTFont& record : TTFonts)
        if (record.NamedPath == key && record.Size == size)
            return record.Font;
    CGUITTFont* font = new CGUITTFont(Driver);
    if (!font->attach(face, size, 0, video::SColor(0))) {
        // The font is not registered yet, so dropping it is all the clean-up the font needs.
        font->drop();
        return nullptr;
    }
    // The probe has a null font because the comparison looks only at path and size.
    auto it = std::lower_bound(TTFonts.begin(), TTFonts.end(), STTFont{key, size, nullptr},
                               [](const STTFont& a, const STTFont& b) {
                                   // Size decides only between equal paths: "a.ttf" at 12 comes
                                   // before "a.ttf" at 24, and both come before "b.ttf" at 8.
                                   return a.NamedPath != b.NamedPath ? a.NamedPath < b.NamedPath : a.Size < b.Size;
                               });
    TTFonts.insert(it, STTFont{key, size, font});
    return font;
}

// Loads the face only for a new key, then leaves the size to makeTTFont. The file is opened under
// the name as given, and null becomes an empty name.
CGUITTFont* CGUIEnvironment::getTTFont(const char* fileName, u32 size)
{
    const core::stringc key = foldedKey(fileName);
    CGUITTFace* face = findFace(key);
    if (!face) {
        face = new CGUITTFace();
        if (!face->load(fileName ? fileName : "")) {
            // The face is registered only after a successful load, so a failure leaves no record
            // behind.
            face->drop();
            return nullptr;
        }
        insertRecord(Faces, SFace{key, face});
    }
    return makeTTFont(key, size, face);
}

CGUITTFont* CGUIEnvironment::getTTFont(io::IReadFile* file, u32 size)
{
    if (!file)
        return nullptr;
    // Same key space as the overload by name: a face loaded one way is found the other way.
    const core::stringc key = foldedKey(file->getFileName());
    CGUITTFace* face = findFace(key);
    if (!face) {
        face = new CGUITTFace();
        if (!face->load(file)) {
            face->drop();
            return nullptr;
        }
        insertRecord(Faces, SFace{key, face});
    }
    return makeTTFont(key, size, face);
}

bool CGUIEnvironment::removeTTFont(const char* fileName, u32 size)
{
    const core::stringc key = foldedKey(fileName);
    // Each font record has a face record under the same key, so without a face there is nothing to
    // search for.
    if (!findFace(key))
        return false;
    for (auto it = TTFonts.begin(); it != TTFonts.end(); ++it) {
        if (it->NamedPath == key && it->Size == size) {
            // Drops the registry's reference to the font. A caller that kept the pointer from
            // getTTFont was given no reference with it.
            it->Font->drop();
            TTFonts.erase(it);
            // The font record must be erased first, or the face would still count as used. With
            // sizes 12 and 24 loaded, removing 12 keeps the face and removing 24 then releases it;
            // the result is ignored for that reason. The loop ends here because the erase made its
            // iterator invalid.
            removeTTFontFace(fileName);
            return true;
        }
    }
    return false;
}

bool CGUIEnvironment::removeTTFont(io::IReadFile* file, u32 size)
{
    return file ? removeTTFont(file->getFileName(), size) : false;
}

bool CGUIEnvironment::removeTTFontFace(const char* fileName)
{
    const core::stringc key = foldedKey(fileName);
    auto it = findRecord(Faces, key);
    if (it == Faces.end())
        return false;
    // A face stays while any font of it remains.
    for (const STTFont& record : TTFonts)
        if (record.NamedPath == key)
            return false;
    // Reached only when no font record has this key, so no registered font loses its face.
    it->Face->drop();
    Faces.erase(it);
    return true;
}

bool CGUIEnvironment::removeTTFontFace(io::IReadFile* file)
{
    return file ? removeTTFontFace(file->getFileName()) : false;
}

IGUISpriteBank* CGUIEnvironment::getSpriteBank(const char* fileName)
{
    const core::stringc key = foldedKey(fileName);
    auto it = findRecord(Banks, key);
    if (it != Banks.end())
        return it->Bank;
    if (!FileSystem || !FileSystem->existFile(fileName ? fileName : ""))
        os::Printer::log("Could not load sprite bank because the file does not exist", fileName ? fileName : "",
                         ELL_ERROR);
    return nullptr;
}

// The new bank belongs to the registry and can be found with getSpriteBank afterwards. Null tells
// the caller that the name is in use.
IGUISpriteBank* CGUIEnvironment::addEmptySpriteBank(const char* name)
{
    const core::stringc key = foldedKey(name);
    if (findRecord(Banks, key) != Banks.end())
        return nullptr;
    IGUISpriteBank* bank = new CGUISpriteBank(this);
    insertRecord(Banks, SSpriteBank{key, bank});
    return bank;
}

// Undoes both effects of a failed load: the font object and the bank record it may have created.
void CGUIEnvironment::dropFailedFont(CGUIFont* font, const core::stringc& key)
{
    // The font's bank is registered under its name: left there, it would refuse the next load of that name.
    // A bank of that name that the font did not get stays.
    IGUISpriteBank* bank = font->getSpriteBank();
    // The bank pointer is fetched before this drop, since the font may be gone afterwards. From
    // then on it is only compared, not followed.
    font->drop();
    auto it = findRecord(Banks, key);
    if (bank && it != Banks.end() && it->Bank == bank)
        removeSpriteBank(key);
}

// The reference is dropped before the record is erased, because the pointer is read from the
// record.
bool CGUIEnvironment::removeSpriteBank(const core::stringc& key)
{
    auto it = findRecord(Banks, key);
    if (it == Banks.end())
        return false;
    it->Bank->drop();
    Banks.erase(it);
    return true;
}

} // namespace gui
} // namespace eng
