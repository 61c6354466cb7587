#pragma once
// Mesh buffers, vertex-stream sets and primitive streams saved to and loaded
// from binary mesh-buffer records, loaded straight into driver buffers.
#include "eng/io/IReadFile.h"
#include "eng/io/IWriteFile.h"
#include "eng/scene/CMeshBuffer.h"
#include "eng/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {
class IVideoDriver;
}

namespace io {

// The record stride S of the set's streams that have a buffer; 0 when the set
// has no writable form.
u32 getVertexStreamsStride(const boost::intrusive_ptr<const video::CVertexStreams>& streams);

// Writes the whole record. The offsets (when given) receive where the vertex
// data starts from the start of the record and where the index data starts from
// the start of the primitive block. False (logged, nothing reported) when the
// buffer cannot be written in this form.
bool save(const boost::intrusive_ptr<scene::CMeshBuffer>& meshBuffer, IWriteFile* file, bool bigEndian,
          unsigned long* vertexDataOffset, unsigned long* indexDataOffset);
// The offset of the vertex data from the start of the block; 0 when refused.
unsigned long save(const boost::intrusive_ptr<const video::CVertexStreams>& streams, IWriteFile* file,
                   bool bigEndian);
// 24; 0 when refused.
unsigned long save(const video::CPrimitiveStream& stream, IWriteFile* file, bool bigEndian);

// Null (logged) on a bad or cut record.
boost::intrusive_ptr<scene::CMeshBuffer> loadMB(IReadFile* file, bool bigEndian, video::IVideoDriver* driver);
boost::intrusive_ptr<video::CVertexStreams> loadVS(IReadFile* file, bool bigEndian, video::IVideoDriver* driver);
// On a bad record: logged, and a stream without indices or vertices.
video::CPrimitiveStream loadPS(IReadFile* file, bool bigEndian, video::IVideoDriver* driver);

} // namespace io
} // namespace eng
