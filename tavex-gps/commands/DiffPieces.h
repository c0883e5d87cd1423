#pragma once

#include <cstddef>

#include "diff/DocumentReader.h"
#include "io/InputFile.h"
#include "plugin/PluginHost.h"

namespace TavexGps {

// One of diff's documents cut by a DocumentSplitter and read on iJobs jobs, each with a plug-in
// object of its own; the pieces' blocks are handed on in document order, as they come, so that
// they are those of the document read whole.
class DocumentInPieces final : public BlockSource {
 public:
  DocumentInPieces(InputFile& ioInput, const PluginHost& iHost, unsigned iJobs, std::size_t iChunkSize)
      : Input(ioInput), Host(iHost), Jobs(iJobs), ChunkSize(iChunkSize) {}
  DocumentEnd Read(DocumentBlocks& oBlocks) override;

 private:
  InputFile& Input;
  const PluginHost& Host;
  unsigned Jobs;
  std::size_t ChunkSize;
};

}  // namespace TavexGps
