#include "jobs/PieceRunner.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace TavexGps {

namespace {

struct Slot {
  InputPiece Piece;
  PieceResult Result;
  std::exception_ptr Thrown;  // what the job threw (std::bad_alloc, say), for the writing thread
  bool Done = false;
};

void Clear(PieceResult& oResult) {
  oResult.Text.clear();
  oResult.Objects = 0;
  oResult.Failed = false;
}

// The pieces cut and not yet taken by a job, and the jobs' threads. Slots are owned by the
// runner; a job marks its slot done under the lock.
class JobQueue {
 public:
  // As many jobs as threads can be started for, up to one for each worker. The room for them is
  // made first: a failure once a thread runs must not leave the constructor, whose destructor
  // would then not join it.
  explicit JobQueue(std::vector<std::unique_ptr<PieceWorker>>& ioWorkers) {
    Threads.reserve(ioWorkers.size());
    for (const std::unique_ptr<PieceWorker>& worker : ioWorkers) {
      try {
        Threads.emplace_back([this, job = worker.get()] { Serve(*job); });
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
  }
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;
  std::size_t Jobs() const { return Threads.size(); }
  ~JobQueue() {
    {
      const std::lock_guard lock(Guard);
      Stopping = true;
      Waiting.clear();
    }
    WorkCame.notify_all();
    for (std::thread& thread : Threads) thread.join();
  }

  // One piece wants one job: waking every idle job for it would cost the cutting thread a wake-up
  // of each, for every piece.
  void Submit(Slot& ioSlot) {
    {
      const std::lock_guard lock(Guard);
      Waiting.push_back(&ioSlot);
    }
    WorkCame.notify_one();
  }

  void AwaitDone(const Slot& iSlot) {
    std::unique_lock lock(Guard);
    PieceDone.wait(lock, [&] { return iSlot.Done; });
  }

 private:
  void Serve(PieceWorker& ioWorker) {
    std::unique_lock lock(Guard);
    for (;;) {
      WorkCame.wait(lock, [&] { return Stopping || !Waiting.empty(); });
      if (Stopping) return;
      Slot& slot = *Waiting.front();
      Waiting.pop_front();
      lock.unlock();
      try {
        ioWorker.Work(slot.Piece, slot.Result);
      } catch (...) {
        slot.Thrown = std::current_exception();
      }
      lock.lock();
      slot.Done = true;
      // Only the thread that writes the pieces waits for one to be done.
      PieceDone.notify_one();
    }
  }

  std::mutex Guard;
  std::condition_variable WorkCame;
  std::condition_variable PieceDone;
  std::deque<Slot*> Waiting;
  bool Stopping = false;
  std::vector<std::thread> Threads;
};

// The oldest piece in flight failed, and its end was guessed: once their jobs are done with them,
// it and the pieces after it go back to the source, to be cut again, and their slots are spare.
bool CutAgain(JobQueue& ioJobs, std::deque<std::unique_ptr<Slot>>& ioInFlight,
              std::vector<std::unique_ptr<Slot>>& ioSpare, PieceSource& ioSource) {
  std::vector<const InputPiece*> pieces;
  for (const std::unique_ptr<Slot>& slot : ioInFlight) {
    ioJobs.AwaitDone(*slot);
    pieces.push_back(&slot->Piece);
  }
  if (!ioSource.CutAgain(pieces)) return false;
  for (std::unique_ptr<Slot>& slot : ioInFlight) ioSpare.push_back(std::move(slot));
  ioInFlight.clear();
  return true;
}

}  // namespace

bool RunPieces(PieceSource& ioSource, std::vector<std::unique_ptr<PieceWorker>>& ioWorkers, PieceWriter& ioWriter) {
  std::deque<std::unique_ptr<Slot>> inFlight;
  std::vector<std::unique_ptr<Slot>> spare;
  bool allWent = true;
  bool cutting = true;
  {
    JobQueue jobs(ioWorkers);
    // Without a thread for any job, the command works as one job instead.
    if (jobs.Jobs() == 0) return false;
    // Enough pieces for every job and one ready for the next free job, no more.
    const std::size_t inFlightLimit = jobs.Jobs() + 1;
    for (;;) {
      while (cutting && inFlight.size() < inFlightLimit) {
        std::unique_ptr<Slot> slot;
        if (spare.empty()) {
          slot = std::make_unique<Slot>();
        } else {
          slot = std::move(spare.back());
          spare.pop_back();
        }
        if (!ioSource.Next(slot->Piece)) {
          cutting = false;
          break;
        }
        Clear(slot->Result);
        slot->Thrown = nullptr;
        slot->Done = false;
        // Kept before a job can take it, so that a failure to keep it cannot free it under the job.
        inFlight.push_back(std::move(slot));
        jobs.Submit(*inFlight.back());
      }
      if (inFlight.empty()) break;
      Slot& oldest = *inFlight.front();
      jobs.AwaitDone(oldest);
      if (oldest.Thrown != nullptr) std::rethrow_exception(oldest.Thrown);
      if (oldest.Result.Failed) {
        if (oldest.Piece.GuessedEndDepth != 0 && CutAgain(jobs, inFlight, spare, ioSource)) {
          cutting = true;
          continue;
        }
        allWent = false;
        break;
      }
      ioWriter.Write(oldest.Piece, oldest.Result);
      spare.push_back(std::move(inFlight.front()));
      inFlight.pop_front();
    }
    // Leaving the scope stops the jobs; pieces still waiting are dropped, those being worked end
    // first, since the threads are joined before the slots go.
  }
  return allWent && !ioSource.GaveUp();
}

}  // namespace TavexGps
