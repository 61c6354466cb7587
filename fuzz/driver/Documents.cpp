/*
 * Builds seed bytes in memory from attribute lists and packet fields. EveryKindAttributesDocument
 * fills a list and hands it to AttributesDocument, which runs the XML writer over a memory file;
 * SamplePacketBodies works apart from both, with the test body writer. Engine objects are made
 * with new and released with drop, while the strings returned are copies that outlive them.
 */
#include "driver/Documents.h"

#include "eng/io/CAttributes.h"
#include "eng/io/CAttributesXML.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/CXMLWriter.h"
#include "support/PacketRecordWriter.h"

// The caller keeps its reference to the list; nothing here drops it.
std::string AttributesDocument(eng::io::IAttributes* list)
{
    eng::io::CMemoryWriteFile* out = new eng::io::CMemoryWriteFile();
    eng::io::CXMLWriter* writer = new eng::io::CXMLWriter(out);
    {
        // The inner block ends this object's life while the XML writer it was given still exists.
        eng::io::CXMLAttributesWriter attributesWriter(writer, true);
        attributesWriter.write(list);
    }
    writer->drop();
    // The bytes are copied with an explicit length before the drop below releases the memory file
    // that owns them.
    std::string bytes(reinterpret_cast<const char*>(out->getBuffer()), out->getBufferSize());
    out->drop();
    return bytes;
}

std::string EveryKindAttributesDocument()
{
    using namespace eng;
    io::CAttributes* list = new io::CAttributes();
    list->addInt("int", -7, false);
    list->addFloat("float", 1.5f, false);
    // These characters must be escaped in XML, so the document also exercises entities.
    list->addString("string", "text <&>", false);
    list->addString("wide", L"w\u00e9", false);
    char blob[4] = {1, 2, 3, 4};
    list->addBinary("binary", blob, 4, false);
    core::stringw_array items;
    items.push_back(L"one");
    items.push_back(L"two");
    list->addArray("array", items, false);
    list->addBool("bool", true, false);
    // The null entry ends the table of names, and the value passed to addEnum is one of them.
    static const char* const literals[] = {"first", "second", nullptr};
    list->addEnum("enum", "second", literals, false);
    list->addColor("color", video::SColor(0x80FF2010u), false);
    list->addColorf("colorf", video::SColorf(0.1f, 0.2f, 0.3f, 0.4f), false);
    list->addVector2di("v2i", core::vector2d<s32>(1, -2), false);
    list->addVector3di("v3i", core::vector3d<s32>(1, 2, 3), false);
    list->addVector4di("v4i", core::vector4d<s32>(1, 2, 3, 4), false);
    list->addVector2d("v2", core::vector2d<f32>(0.5f, 1.0f), false);
    list->addVector3d("v3", core::vector3d<f32>(1, 2, 3), false);
    list->addVector4d("v4", core::vector4d<f32>(1, 2, 3, 4), false);
    list->addPosition2d("pos", core::position2d<s32>(5, 6), false);
    list->addRect("rect", core::rect<s32>(0, 0, 10, 20), false);
    list->addMatrix("matrix", core::CMatrix4<f32>(), false);
    list->addQuaternion("quat", core::quaternion(), false);
    list->addBox3d("box", core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1), false);
    list->addPlane3d("plane", core::plane3d<f32>(core::vector3d<f32>(0, 1, 0), 2.0f), false);
    std::string doc = AttributesDocument(list);
    list->drop();
    return doc;
}

std::vector<std::string> SamplePacketBodies()
{
    testkit::BodyWriter ok;
    // The count of 2 has to match the pairs that follow, 1001 and 1002; the closing 7 comes after
    // the list.
    ok.i32(0).u32(2).u32(1001).text("first").u32(1002).text("second").i32(7);
    testkit::BodyWriter failed;
    failed.i32(1).text("refused");
    return {ok.str(), failed.str(), std::string()};
}
