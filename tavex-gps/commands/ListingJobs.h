#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "commands/CommandSetup.h"
#include "jobs/PieceRunner.h"

namespace TavexGps {

// Works the run's listing in pieces on iOptions.Jobs jobs, each made by iMakeWorker, and appends
// the pieces' texts to the output in order. False when the command must run as one job after
// all (a piece failed, which may be the listing's error, or the listing could not be cut).
bool WorkListingInPieces(const CommandOptions& iOptions, std::size_t iDefaultChunkSize, CommandRun& ioRun,
                         const std::function<std::unique_ptr<PieceWorker>()>& iMakeWorker);

}  // namespace TavexGps
