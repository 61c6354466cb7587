/*
 * Saves an attribute list as XML and loads it back. The writer walks the group tree depth first;
 * the reader turns XML nodes into push, add and pop calls. Both steer the list through its current
 * group, so each step into a group is matched by a pop. Element names are the contract between
 * them: a type text from getAttributeTypeString needs a branch in readAttributeFromXML, or the
 * attribute is lost on loading.
 */
#include "eng/io/CAttributesXML.h"

#include "eng/os/Printer.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace eng {
namespace io {

namespace {

const wchar_t* const DefaultElementName = L"attributes";

// Replaces only null; an empty name is used as it stands. Reader and writer share this, so both
// agree when neither is given a name.
const wchar_t* orDefault(const wchar_t* name) { return name ? name : DefaultElementName; }

// False when either side is null, even if both are, so a node without a name matches nothing. The
// comparison is case-sensitive.
bool same(const wchar_t* a, const wchar_t* b) { return a && b && std::wcscmp(a, b) == 0; }

// Groups the document left open are closed, so the list ends at its root.
void leaveGroups(IAttributes* attributes, u32 depth)
{
    for (; depth > 0; --depth)
        attributes->pop();
}

core::stringw decimal(long long value)
{
    const std::string s = std::to_string(value);
    return core::stringw(s.begin(), s.end());
}

} // namespace

// ---------------------------------------------------------------------------

CXMLAttributesWriter::CXMLAttributesWriter(IXMLWriter* writer, bool writeHeader, const wchar_t* elementName)
    : Writer(writer), WriteHeader(writeHeader), ElementName(elementName)
{
    if (Writer)
        Writer->grab();
}

CXMLAttributesWriter::~CXMLAttributesWriter()
{
    if (Writer)
        Writer->drop();
}

bool CXMLAttributesWriter::write(IAttributes* attributes)
{
    // Checked before any output, so a false result means that nothing was written.
    if (!Writer || !attributes)
        return false;
    if (WriteHeader)
        Writer->writeXMLHeader();
    const wchar_t* element = orDefault(ElementName);
    Writer->writeElement(element, false);
    Writer->writeLineBreak();
    writeGroup(attributes);
    Writer->writeClosingTag(element);
    Writer->writeLineBreak();
    return true;
}

void CXMLAttributesWriter::writeGroup(IAttributes* attributes)
{
    // A copy, because the recursion below changes the current group, and the test at the end must
    // see the same name as this one to close exactly what was opened.
    const core::stringw groupName = core::stringc2stringw(attributes->getGroupName().c_str());
    if (!groupName.empty()) {
        Writer->writeElement(L"group", false, L"name", groupName.c_str());
        Writer->writeLineBreak();
    }

    const u32 count = attributes->getAttributeCount();
    for (u32 i = 0; i < count; ++i) {
        const s32 index = static_cast<s32>(i);
        const char* name = attributes->getAttributeName(index);
        const core::stringw wideName = core::stringc2stringw(name);
        const wchar_t* type = attributes->getAttributeTypeString(index);
        if (attributes->getAttributeType(index) == EAT_STRINGWARRAY) {
            const core::stringw_array items = attributes->getArray(index);
            std::vector<core::stringw> names;
            std::vector<core::stringw> values;
            names.reserve(items.size() + 2);
            values.reserve(items.size() + 2);
            names.push_back(L"name");
            values.push_back(wideName);
            names.push_back(L"count");
            values.push_back(decimal(static_cast<long long>(items.size())));
            for (size_t k = 0; k < items.size(); ++k) {
                // Two items a and b give four attributes: name, count 2, value0 and value1. The
                // reader looks for exactly these keys.
                names.push_back(L"value" + decimal(static_cast<long long>(k)));
                values.push_back(items[k]);
            }
            Writer->writeElement(type, true, names, values);
        } else {
            const core::stringw value = attributes->getStringW(index);
            Writer->writeElement(type, true, L"name", wideName.c_str(), L"value", value.c_str());
        }
        Writer->writeLineBreak();
    }

    const u32 groups = attributes->getGroupsCount();
    for (u32 g = 0; g < groups; ++g) {
        attributes->setGroup(g);
        writeGroup(attributes);
        // Without this pop the next setGroup(g) would pick a child of the child just written.
        attributes->pop();
    }

    if (!groupName.empty()) {
        Writer->writeClosingTag(L"group");
        Writer->writeLineBreak();
    }
}

// ---------------------------------------------------------------------------

CXMLAttributesReader::CXMLAttributesReader(IXMLReader* reader, bool checkCurrentElement, const wchar_t* elementName)
    : Reader(reader), CheckCurrentElement(checkCurrentElement), ElementName(elementName)
{
    if (Reader)
        Reader->grab();
}

CXMLAttributesReader::~CXMLAttributesReader()
{
    if (Reader)
        Reader->drop();
}

bool CXMLAttributesReader::read(IAttributes* attributes)
{
    if (!attributes)
        return false;
    attributes->clear();
    if (!Reader)
        return false;

    const wchar_t* element = orDefault(ElementName);
    // With the check on, the reader must already stand on the list's element. With it off, reading
    // starts at the next node; if that is an opening tag with the default name, it matches no
    // branch and adds nothing.
    if (CheckCurrentElement && !same(Reader->getNodeName(), element))
        return false;

    // Groups opened by the document; those past the nesting limit are skipped whole.
    u32 depth = 0;
    // Number of open groups inside the part being skipped. A group past the limit sets it to 1, a
    // group within that makes it 2, and two closing tags bring it back to 0, where reading goes
    // on.
    u32 skipped = 0;
    while (Reader->read()) {
        switch (Reader->getNodeType()) {
        case EXN_ELEMENT:
            if (skipped > 0) {
                if (same(Reader->getNodeName(), L"group"))
                    ++skipped;
                break;
            }
            // Tested before readAttributeFromXML, which would push the group. The limit also
            // bounds the recursion in writeGroup when a loaded list is saved.
            if (same(Reader->getNodeName(), L"group") && depth >= MaxGroupDepth) {
                os::Printer::log("Attribute groups nested too deeply; the group is skipped", ELL_WARNING);
                skipped = 1;
                break;
            }
            readAttributeFromXML(attributes, depth);
            break;
        case EXN_ELEMENT_END:
            // Stops at the list's closing tag and leaves the rest of the document for the caller.
            // Inside a skipped group the same tag is passed over.
            if (same(Reader->getNodeName(), element) && skipped == 0) {
                leaveGroups(attributes, depth);
                return true;
            }
            if (same(Reader->getNodeName(), L"group")) {
                if (skipped > 0) {
                    --skipped;
                } else {
                    attributes->pop();
                    // depth is unsigned: lowering it from 0 would wrap to 4294967295, and later
                    // groups would count as too deep.
                    if (depth > 0)
                        --depth;
                }
            }
            break;
        default:
            break;
        }
    }
    // Input that ends without the closing tag still counts as read; what was added so far stays.
    leaveGroups(attributes, depth);
    return true;
}

void CXMLAttributesReader::readAttributeFromXML(IAttributes* attributes, u32& depth)
{
    const wchar_t* element = Reader->getNodeName();
    const core::stringc name = core::stringw2stringc(Reader->getAttributeValueSafe(L"name"));
    const char* n = name.c_str();
    const wchar_t* value = Reader->getAttributeValueSafe(L"value");

    if (same(element, L"group")) {
        attributes->push(n);
        ++depth;
    } else if (same(element, L"enum")) {
        attributes->addEnum(n, core::stringw2stringc(value).c_str(), nullptr, false);
    } else if (same(element, L"color")) {
        attributes->addStringAsColor(n, value, false);
    } else if (same(element, L"colorf")) {
        attributes->addStringAsColorf(n, value, false);
    } else if (same(element, L"float")) {
        attributes->addStringAsFloat(n, value, false);
    } else if (same(element, L"int")) {
        attributes->addStringAsInt(n, value, false);
    } else if (same(element, L"bool")) {
        attributes->addStringAsBool(n, value, false);
    } else if (same(element, L"string")) {
        attributes->addString(n, value, false);
#if ENG_ATTRIBUTES_VIDEO
    } else if (same(element, L"texture")) {
        attributes->addStringAsTexture(n, value, false);
#endif
    } else if (same(element, L"vector2d")) {
        attributes->addStringAsVector2d(n, value, false);
    } else if (same(element, L"vector3d")) {
        attributes->addStringAsVector3d(n, value, false);
    } else if (same(element, L"vector4d")) {
        attributes->addStringAsVector4d(n, value, false);
    } else if (same(element, L"vector2di")) {
        attributes->addStringAsVector2di(n, value, false);
    } else if (same(element, L"vector3di")) {
        attributes->addStringAsVector3di(n, value, false);
    } else if (same(element, L"vector4di")) {
        attributes->addStringAsVector4di(n, value, false);
    } else if (same(element, L"position")) {
        attributes->addStringAsPosition2d(n, value, false);
    } else if (same(element, L"rect")) {
        attributes->addStringAsRect(n, value, false);
    } else if (same(element, L"matrix")) {
        attributes->addStringAsMatrix(n, value, false);
    } else if (same(element, L"quaternion")) {
        attributes->addStringAsQuaternion(n, value, false);
    } else if (same(element, L"box3d")) {
        attributes->addStringAsBox3d(n, value, false);
    } else if (same(element, L"plane")) {
        attributes->addStringAsPlane3d(n, value, false);
    } else if (same(element, L"triangle")) {
        attributes->addStringAsTriangle3d(n, value, false);
    } else if (same(element, L"line2d")) {
        attributes->addStringAsLine2d(n, value, false);
    } else if (same(element, L"line3d")) {
        attributes->addStringAsLine3d(n, value, false);
    } else if (same(element, L"binary")) {
        attributes->addStringAsBinary(n, value, false);
    } else if (same(element, L"stringwarray")) {
        // An array of 3 has 5 attributes (name, count, value0 to value2), so its count is within
        // the number of attributes. A count of 9 on that element is refused before the loop
        // starts.
        const s32 count = Reader->getAttributeValueAsInt(L"count");
        // Every element has its own value attribute, so a count beyond the element's
        // attributes cannot be complete.
        if (count > Reader->getAttributeCount() || count > MaxArrayCount) {
            os::Printer::log("String array with missing values skipped", n, ELL_WARNING);
            return;
        }
        core::stringw_array items;
        // A count of zero or less gives no turns, and an empty array is added.
        for (s32 k = 0; k < count; ++k) {
            const core::stringw key = L"value" + decimal(k);
            const wchar_t* item = Reader->getAttributeValue(key.c_str());
            // Null means the key is absent, while an empty text is a valid item. The whole array
            // is given up, since leaving out one item would shift the later ones.
            if (!item) {
                os::Printer::log("String array with missing values skipped", n, ELL_WARNING);
                return;
            }
            items.push_back(item);
        }
        attributes->addArray(n, items, false);
    }
    // other element names (user pointers, number lists, unknown ones) add nothing
}

} // namespace io
} // namespace eng
