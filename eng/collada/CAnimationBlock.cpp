/*
 * Loads the animation segment covering a given time and links it to the block that plays after it.
 * The constructor finds the segment, loads its data and registers with the streaming manager;
 * prepareNextBlock() then asks that manager for the following block. Next and Previous are plain
 * pointers that take no reference here, so the destructor has to unlink both neighbours.
 */
#include "eng/collada/CAnimationBlock.h"
#include "eng/collada/COnDemandReader.h"
#include "eng/collada/CAnimationStreamingManager.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/IReadFile.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>

namespace eng {
namespace collada {

namespace {

// A streamed segment not yet loaded is read from the database's own file; segment positions
// are those of the inner database when the file is a zip wrapper.
CAnimationSegmentData loadData(SAnimationSegment& segment, const SCollada& data)
{
    // Stays null for a segment that is not streamed, already prepared or marked bad; getData()
    // then gets a reader without a file.
    boost::intrusive_ptr<io::IReadFile> file;
    CResFileManager* files = CResFileManager::Inst;
    if (segment.isStreamed() && !segment.Prepared && !segment.Bad && !data.SourcePath.empty() && files) {
        boost::intrusive_ptr<io::IReadFile> source(files->open(data.SourcePath.c_str()), false);
        if (source)
            file = boost::intrusive_ptr<io::IReadFile>(files->getReadFile(source.get()), false);
    }
    COnDemandReader reader(file.get());
    return segment.getData(&reader);
}

} // namespace

CAnimationBlock::CAnimationBlock(const CColladaDatabase& database, const SAnimationClip* clip, int timeMs)
    : Database(database), Clip(clip)
{
    SCollada* data = Database.getData();
    if (!data)
        return;
    if (!Clip)
        Clip = data->DefaultClip.get();
    Segment = Database.getAnimationSegment(timeMs);
    if (!Segment)
        return;
    Data = loadData(*Segment, *data);
    if (Data && CAnimationStreamingManager::Instance)
        CAnimationStreamingManager::Instance->registerAnimationBlock(this);
}

CAnimationBlock::~CAnimationBlock()
{
    Data.reset();
    if (Previous && Previous->Next == this)
        Previous->Next = nullptr;
    CAnimationBlock* next = Next == this ? nullptr : Next;
    Previous = Next = nullptr;
    if (next && next->Previous == this)
        next->Previous = nullptr;
    // A count of 1 means only the manager still holds the prefetched block, so it goes too.
    if (next && Manager && next->Manager && next->RefCount == 1)
        Manager->destroy(next);
}

void CAnimationBlock::drop()
{
    if (--RefCount <= 0)
        delete this;
    else if (RefCount == 1 && Manager)
        Manager->onUnused(this);
}

void CAnimationBlock::prepareNextBlock()
{
    if (!Manager || !Segment || !Clip)
        return;
    // Wraps to the clip's start unless more follows: for clip 0 to 100, segment 0 to 40 gives 41
    // and segment 80 to 120 gives 0. Clip 10 to 30 lies inside segment 0 to 40, so the block
    // becomes its own Next.
    int next = Clip->Begin;
    if (Segment->End < Clip->End) {
        next = Segment->End + 1;
    } else if (Clip->Begin >= Segment->Begin) {
        Next = this;
        return;
    }
    next = std::clamp(next, std::min(Clip->Begin, Clip->End), std::max(Clip->Begin, Clip->End));
    CAnimationBlock* block = Manager->getAnimationBlock(SAnimationBlockSearchKey{&Database, Clip, next});
    Next = block;
    if (block && block != this)
        block->Previous = this;
}

} // namespace collada
} // namespace eng
