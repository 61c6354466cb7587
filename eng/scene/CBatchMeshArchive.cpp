// The batch-mesh archive: a zip of the header, the segment table, the batch headers with
// their pass maps, the segment records, the batch buffers and the materials database.
#include "eng/scene/CBatchMesh.h"

#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/CZipReader.h"
#include "eng/io/CZipWriter.h"
#include "eng/io/MeshBufferDriverIO.h"
#include "eng/os/Printer.h"
#include "eng/scene/BatchArchiveBytes.h"
#include "eng/video/Aabbox3dfPool.h"

#include <memory>

namespace eng {
namespace scene {

using batch_archive::SReader;
using batch_archive::SWriter;

const char* const CBatchMesh::ArchiveEntries[] = {"header.bin",          "segments_table.bin",
                                                  "batch_info.bin",      "segments_info.bin",
                                                  "batch_data.bin",      "segment_streaming_info.bin",
                                                  "materials.bdae",      nullptr};

namespace {

const u32 HeaderSize = 44;
const u32 BatchHeaderSize = 12;
const u32 PassMapSize = 30;
// Largest archive entry read into memory.
const u32 MaxEntrySize = 256u << 20;

typedef boost::intrusive_ptr<io::IReadFile> ReadFilePtr;

void putBox(SWriter& out, const core::aabbox3d<f32>& box)
{
    out.put(box.MinEdge.X);
    out.put(box.MinEdge.Y);
    out.put(box.MinEdge.Z);
    out.put(box.MaxEdge.X);
    out.put(box.MaxEdge.Y);
    out.put(box.MaxEdge.Z);
}

core::aabbox3d<f32> getBox(SReader& in)
{
    core::aabbox3d<f32> box;
    box.MinEdge.X = in.get<f32>();
    box.MinEdge.Y = in.get<f32>();
    box.MinEdge.Z = in.get<f32>();
    box.MaxEdge.X = in.get<f32>();
    box.MaxEdge.Y = in.get<f32>();
    box.MaxEdge.Z = in.get<f32>();
    return box;
}

bool fail(const char* what)
{
    os::Printer::log("Batch mesh archive rejected", what, ELL_ERROR);
    return false;
}

// The whole entry, or false (logged) when it is missing, too large or cannot be read.
bool readEntry(io::CZipReader& zip, const char* name, std::vector<u8>& out)
{
    ReadFilePtr file(zip.openFile(name), false);
    if (!file)
        return fail(name);
    const long size = file->getSize();
    if (size < 0 || (unsigned long)size > MaxEntrySize)
        return fail(name);
    out.resize((size_t)size);
    return size == 0 || file->read(out.data(), (u32)size) == (s32)size || fail(name);
}

ReadFilePtr memoryFile(const std::vector<u8>& bytes, const char* name)
{
    return ReadFilePtr(io::createMemoryReadFile(bytes.data(), (long)bytes.size(), name, false), false);
}

u32 passCount(const video::CMaterialRenderer* renderer)
{
    u32 count = 0;
    for (u8 t = 0; renderer && t < renderer->getTechniqueCount(); ++t)
        count += renderer->getTechnique(t).PassCount;
    return count;
}

} // namespace

void SSegment::save(io::IWriteFile* file, bool bigEndian) const
{
    SWriter out(bigEndian);
    out.put(Index);
    putBox(out, Box ? *Box : core::aabbox3d<f32>());
    out.put(IndexBegin);
    out.put(IndexEnd);
    out.put(IndexLimit);
    out.put(Visible);
    out.put(RenderingLayer);
    out.put(VertexBegin);
    out.put(VertexEnd);
    out.put(VertexLimit);
    file->write(out.Bytes.data(), (u32)out.Bytes.size());
}

bool SSegment::load(io::IReadFile* file, bool bigEndian)
{
    std::vector<u8> bytes(ArchiveSize);
    if (file->read(bytes.data(), ArchiveSize) != (s32)ArchiveSize)
        return false;
    SReader in(bytes, bigEndian);
    Index = in.get<u32>();
    setBox(memory::Aabbox3dfPool::allocate(), true);
    *Box = getBox(in);
    IndexBegin = in.get<u32>();
    IndexEnd = in.get<u32>();
    IndexLimit = in.get<u32>();
    Visible = in.get<u8>();
    RenderingLayer = in.get<s16>();
    VertexBegin = in.get<u16>();
    VertexEnd = in.get<u16>();
    VertexLimit = in.get<u16>();
    return in.ok();
}

// ---- writing

bool CBatchMesh::save(io::IWriteFile* file, video::IVideoDriver*, os::E_ENDIAN byteOrder, bool,
                      bool writeStreamingInfo, io::IReadFile* materialsDatabase,
                      const std::vector<u16>* materialIndices) const
{
    if (!file)
        return false;
    const int order = (int)byteOrder;
    const bool big = order == os::EE_BIG;
    boost::intrusive_ptr<io::CZipWriter> zip(new io::CZipWriter(file), false);

    SWriter header(big);
    header.putBytes("BAT", 3);
    header.put((u8)(order == 2 ? 0 : order));
    putBox(header, StaticBoundingBox);
    header.put(DynamicBatchCount);
    header.put((u32)Batches.size());
    header.put((u32)SegmentInfos.size());
    header.put(SSegment::DeviceHeadSize + (SegmentStride - (u32)sizeof(SSegment)));
    bool ok = zip->addNewFile("header.bin", header.Bytes.data(), header.Bytes.size());

    SWriter table(big);
    for (const SSegmentInfo& info : SegmentInfos) {
        table.put(info.Batch);
        table.put(info.SegmentInBatch);
    }
    ok = ok && zip->addNewFile("segments_table.bin", table.Bytes.data(), table.Bytes.size());

    SWriter streaming(false);
    SWriter batchInfo(big);
    boost::intrusive_ptr<io::CMemoryWriteFile> segmentsInfo(new io::CMemoryWriteFile(), false);
    boost::intrusive_ptr<io::CMemoryWriteFile> batchData(new io::CMemoryWriteFile(), false);
    u64 running = 0;
    for (u32 b = 0; ok && b < Batches.size(); ++b) {
        const SBatch& batch = Batches[b];
        unsigned long before = 0;
        unsigned long between = 0;
        if (!batch.Buffer || !io::save(batch.Buffer, batchData.get(), big, &before, &between)) {
            os::Printer::log("Batch mesh: a batch buffer cannot be written", ELL_ERROR);
            return false;
        }
        const video::CPrimitiveStream& primitives = batch.Buffer->PrimitiveStream;
        const u32 vertexSize = io::getVertexStreamsStride(batch.Buffer->VertexStreams);
        const u32 vertexCount = batch.Buffer->VertexStreams ? batch.Buffer->VertexStreams->getVertexCount() : 0;
        const u32 indexSize = video::CPrimitiveStream::getIndexSize(primitives.IndexType);
        u64 vertexOffset = running + before;
        u64 indexOffset = running + before + between + (u64)vertexSize * vertexCount;
        running = indexOffset + (u64)indexSize * primitives.ElementCount;

        const video::CMaterialRenderer* renderer =
            batch.Material ? batch.Material->getMaterialRenderer().get() : nullptr;
        batchInfo.putBytes("ABAT", 4);
        batchInfo.put((u16)batch.getSegmentCount());
        batchInfo.put(batch.StaticSegmentCount);
        batchInfo.put((u16)(PassMapSize * passCount(renderer)));
        batchInfo.put((u16)(materialIndices && b < materialIndices->size() ? (*materialIndices)[b] : 0));
        for (u8 t = 0; renderer && t < renderer->getTechniqueCount(); ++t) {
            const boost::intrusive_ptr<video::CVertexAttributeMap>* maps =
                batch.AttributeMap ? batch.AttributeMap->get(t) : nullptr;
            for (u8 p = 0; p < renderer->getTechnique(t).PassCount; ++p) {
                u8 entries[PassMapSize];
                std::memset(entries, video::CVertexAttributeMap::None, PassMapSize);
                if (maps && maps[p])
                    std::memcpy(entries, maps[p]->getMap(), PassMapSize);
                batchInfo.putBytes(entries, PassMapSize);
            }
        }
        for (u32 k = batch.FirstSegment; k < batch.EndSegment; ++k) {
            const SSegment& s = getRecord(k);
            s.save(segmentsInfo.get(), big);
            saveSegmentExtraData(reinterpret_cast<const u8*>(&s) + sizeof(SSegment), segmentsInfo.get(), big);
            streaming.put((u32)vertexOffset);
            streaming.put((u32)indexOffset);
            vertexOffset += (u64)vertexSize * (s.VertexEnd - s.VertexBegin);
            indexOffset += (u64)indexSize * (s.IndexEnd - s.IndexBegin);
        }
    }
    if (ok && writeStreamingInfo)
        ok = zip->addNewFile("segment_streaming_info.bin", streaming.Bytes.data(), streaming.Bytes.size());
    ok = ok && zip->addNewFile("batch_info.bin", batchInfo.Bytes.data(), batchInfo.Bytes.size());
    ok = ok && zip->addNewFile("segments_info.bin", segmentsInfo->getBuffer(), segmentsInfo->getBufferSize());
    ok = ok && zip->addNewFile("batch_data.bin", batchData->getBuffer(), batchData->getBufferSize());
    if (ok && materialsDatabase) {
        std::vector<u8> bytes((size_t)std::max(0L, materialsDatabase->getSize()));
        materialsDatabase->seek(0, false);
        ok = (bytes.empty() || materialsDatabase->read(bytes.data(), (u32)bytes.size()) == (s32)bytes.size()) &&
             zip->addNewFile("materials.bdae", bytes.data(), bytes.size());
    }
    if (!ok)
        os::Printer::log("Batch mesh: the archive cannot be written", ELL_ERROR);
    return ok;
}

// ---- reading

// The archive's entries as read.
struct SBatchArchiveInput {
    std::vector<u8> Header, Table, BatchInfo, SegmentsInfo, BatchData;
    bool BigEndian = false;
    u32 BatchCount = 0;
    u32 SegmentCount = 0;
};

namespace {

bool readHeader(SBatchArchiveInput& in, core::aabbox3d<f32>& staticBox, u32& dynamicBatches)
{
    if (in.Header.size() < HeaderSize || std::memcmp(in.Header.data(), "BAT", 3) != 0)
        return fail("header.bin: no \"BAT\" header");
    in.BigEndian = in.Header[3] == 1;
    SReader header(in.Header, in.BigEndian);
    u8 skip[4];
    header.getBytes(skip, 4);
    staticBox = getBox(header);
    dynamicBatches = header.get<u32>();
    in.BatchCount = header.get<u32>();
    in.SegmentCount = header.get<u32>();
    if (in.BatchCount > CBatchMesh::MaxBatches || in.SegmentCount > CBatchMesh::MaxSegments)
        return fail("header.bin: too many batches or segments");
    if (dynamicBatches > in.BatchCount)
        return fail("header.bin: more dynamic batches than batches");
    if (in.Table.size() < (size_t)in.SegmentCount * 8)
        return fail("segments_table.bin: shorter than its count");
    return true;
}

} // namespace

bool CBatchMesh::load(io::IReadFile* file, video::IVideoDriver* driver, io::IFileSystem*,
                      collada::CRootSceneNode* rootNode, collada::CColladaFactory* factory)
{
    clearAll();
    if (!file)
        return false;
    boost::intrusive_ptr<io::CZipReader> zip(new io::CZipReader(file, false, false), false);
    SBatchArchiveInput in;
    if (!readEntry(*zip, "header.bin", in.Header) || !readEntry(*zip, "segments_table.bin", in.Table) ||
        !readEntry(*zip, "batch_info.bin", in.BatchInfo) || !readEntry(*zip, "segments_info.bin", in.SegmentsInfo) ||
        !readEntry(*zip, "batch_data.bin", in.BatchData) || !readHeader(in, StaticBoundingBox, DynamicBatchCount)) {
        clearAll();
        return false;
    }
    std::unique_ptr<collada::CColladaDatabase> database;
    if (zip->findFile("materials.bdae") >= 0) {
        ReadFilePtr materials(zip->openFile("materials.bdae"), false);
        if (!materials) {
            clearAll();
            return fail("materials.bdae");
        }
        // Every archive names its database alike: never take another archive's from the cache.
        if (collada::CResFileManager* files = collada::CResFileManager::Inst)
            files->unload(materials->getFileName(), true);
        database.reset(new collada::CColladaDatabase(materials.get(), factory));
    }
    const bool ok = loadBatches(in, driver, database.get(), rootNode);
    if (database) {
        const std::string name = database->getFileName() ? database->getFileName() : "";
        database.reset();
        if (collada::CResFileManager* files = collada::CResFileManager::Inst)
            files->unload(name.c_str(), true);
    }
    if (!ok)
        clearAll();
    return ok;
}

bool CBatchMesh::loadBatches(SBatchArchiveInput& in, video::IVideoDriver* driver,
                             collada::CColladaDatabase* database, collada::CRootSceneNode* rootNode)
{
    SReader table(in.Table, in.BigEndian);
    SegmentInfos.resize(in.SegmentCount);
    for (SSegmentInfo& info : SegmentInfos) {
        info.Batch = table.get<u32>();
        info.SegmentInBatch = table.get<u32>();
    }
    SegmentData.assign((size_t)in.SegmentCount * SegmentStride, 0);
    std::vector<bool> placed(in.SegmentCount, false);
    SReader batchInfo(in.BatchInfo, in.BigEndian);
    ReadFilePtr records = memoryFile(in.SegmentsInfo, "segments_info.bin");
    ReadFilePtr data = memoryFile(in.BatchData, "batch_data.bin");
    std::vector<u8> passMaps;
    for (u32 b = 0; b < in.BatchCount; ++b) {
        SBatch batch;
        if (!loadBatchHeader(batchInfo, batch, passMaps, driver, database, rootNode) ||
            !loadBatchSegments(records.get(), in.BigEndian, batch, placed))
            return false;
        batch.Buffer = io::loadMB(data.get(), in.BigEndian, driver);
        if (!batch.Buffer || !batch.Buffer->VertexStreams)
            return fail("batch_data.bin: a batch buffer cannot be read");
        buildAttributeMap(batch, passMaps);
        Batches.push_back(batch);
        if (!checkBatchRanges(Batches.back()))
            return false;
    }
    BoundingBoxDirty = true;
    return checkSegmentTable(placed);
}

bool CBatchMesh::loadBatchHeader(batch_archive::SReader& in, SBatch& batch, std::vector<u8>& passMaps,
                                 video::IVideoDriver* driver, collada::CColladaDatabase* database,
                                 collada::CRootSceneNode* rootNode)
{
    u8 magic[4] = {0, 0, 0, 0};
    in.getBytes(magic, 4);
    const u16 segments = in.get<u16>();
    const u16 statics = in.get<u16>();
    const u16 mapBytes = in.get<u16>();
    const u16 materialIndex = in.get<u16>();
    if (!in.ok() || std::memcmp(magic, "ABAT", 4) != 0)
        return fail("batch_info.bin: no \"ABAT\" batch header");
    if (statics > segments)
        return fail("batch_info.bin: more static segments than segments");
    batch.EndSegment = segments; // the count until the records place the batch
    batch.StaticSegmentCount = statics;
    if (database)
        batch.Material = database->constructMaterial(driver, materialIndex, rootNode);
    if (!batch.Material) {
        os::Printer::log("Batch mesh: a batch has no archived material; drawn with the driver's default",
                         ELL_WARNING);
        passMaps.resize(mapBytes);
        return in.getBytes(passMaps.data(), mapBytes);
    }
    const boost::intrusive_ptr<video::CMaterialRenderer>& renderer = batch.Material->getMaterialRenderer();
    // No maps (a batch written without a material): each attribute from its own stream.
    if ((mapBytes != 0 && mapBytes != PassMapSize * passCount(renderer.get())) || !in.has(mapBytes))
        return fail("batch_info.bin: pass maps do not fit the material");
    passMaps.resize(mapBytes);
    return in.getBytes(passMaps.data(), mapBytes);
}

// The stored tables name stream records; the maps are rebuilt over the loaded buffer's streams,
// so a record the buffer lacks stays unmapped.
void CBatchMesh::buildAttributeMap(SBatch& batch, const std::vector<u8>& passMaps)
{
    if (!batch.Material)
        return;
    const boost::intrusive_ptr<video::CMaterialRenderer>& renderer = batch.Material->getMaterialRenderer();
    const video::CVertexStreams& streams = *batch.Buffer->VertexStreams;
    if (passMaps.empty()) {
        batch.AttributeMap = video::CMaterialVertexAttributeMap::allocate(renderer, batch.Buffer->VertexStreams);
        return;
    }
    batch.AttributeMap = video::CMaterialVertexAttributeMap::allocate(renderer);
    const u8* table = passMaps.data();
    for (u8 t = 0; t < renderer->getTechniqueCount(); ++t)
        for (u8 p = 0; p < renderer->getTechnique(t).PassCount; ++p, table += PassMapSize) {
            std::vector<u8> pairs;
            for (u8 a = 0; a < PassMapSize; ++a)
                if (table[a] < streams.getRecordCount()) {
                    pairs.push_back(a);
                    pairs.push_back((u8)streams[table[a]].Attribute);
                }
            batch.AttributeMap->set(t, p,
                                    boost::intrusive_ptr<video::CVertexAttributeMap>(new video::CVertexAttributeMap(
                                        batch.Buffer->VertexStreams, (u32)pairs.size() / 2, pairs.data(), false)));
        }
}

bool CBatchMesh::loadBatchSegments(io::IReadFile* records, bool bigEndian, SBatch& batch, std::vector<bool>& placed)
{
    const u32 count = batch.EndSegment;
    batch.FirstSegment = batch.EndSegment = 0;
    for (u32 k = 0; k < count; ++k) {
        SSegment s{};
        const bool read = s.load(records, bigEndian);
        if (k == 0)
            batch.FirstSegment = (u16)s.Index;
        const u32 position = (u32)batch.FirstSegment + k;
        if (!read || (k == 0 && s.Index >= placed.size()) || position >= placed.size() || placed[position]) {
            s.setBox(nullptr, false);
            return fail("segments_info.bin: a segment record is cut or out of place");
        }
        s.Infos = &SegmentInfos;
        s.Source = nullptr;
        s.LastVisibleTime = SSegment::NeverListed;
        SSegment& record = getRecord(position);
        record = s;
        placed[position] = true;
        if (!loadSegmentExtraData(reinterpret_cast<u8*>(&record) + sizeof(SSegment), records, bigEndian))
            return fail("segments_info.bin: segment data is cut");
    }
    batch.EndSegment = (u16)(batch.FirstSegment + count);
    return true;
}

// Every segment's ranges lie within its batch buffer.
bool CBatchMesh::checkBatchRanges(const SBatch& batch) const
{
    const video::CPrimitiveStream& primitives = batch.Buffer->PrimitiveStream;
    const u32 indexCount = primitives.IndexType == video::EIT_16BIT ? primitives.ElementCount : 0;
    const u32 vertexCount = batch.Buffer->VertexStreams->getVertexCount();
    for (u32 k = batch.FirstSegment; k < batch.EndSegment; ++k) {
        const SSegment& s = getRecord(k);
        if (s.IndexBegin > s.IndexEnd || s.IndexEnd > indexCount || s.VertexBegin > s.VertexEnd ||
            s.VertexEnd > vertexCount)
            return fail("segments_info.bin: a segment reaches past its batch buffer");
    }
    return true;
}

// Every segment is placed, and the table leads to the record of that index.
bool CBatchMesh::checkSegmentTable(const std::vector<bool>& placed) const
{
    for (bool p : placed)
        if (!p)
            return fail("segments_info.bin: fewer records than segments");
    for (u32 i = 0; i < SegmentInfos.size(); ++i) {
        const SSegmentInfo& info = SegmentInfos[i];
        if (info.Batch >= Batches.size() || info.SegmentInBatch >= Batches[info.Batch].getSegmentCount() ||
            getSegment(i).Index != i)
            return fail("segments_table.bin: an entry does not lead to its segment");
    }
    return true;
}

} // namespace scene
} // namespace eng
