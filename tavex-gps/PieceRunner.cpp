#include "PieceRunner.h"

#include <sched.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace TavexGps {

namespace {

struct Slot {
  InputPiece Piece;
  PieceResult Result;
  bool Done = false;
};

void Clear(PieceResult& oResult) {
  oResult.Text.clear();
  oResult.Events.clear();
  oResult.Objects = 0;
  oResult.LineEnds = 0;
  oResult.AfterPrefix = false;
  oResult.Failed = false;
}

// The pieces cut and not yet taken by a job, and the jobs' threads. Slots are owned by the
// runner; a job marks its slot done under the lock.
class JobQueue {
 public:
  explicit JobQueue(std::vector<std::unique_ptr<PieceWorker>>& ioWorkers) {
    for (const std::unique_ptr<PieceWorker>& worker : ioWorkers) {
      Threads.emplace_back([this, job = worker.get()] { Serve(*job); });
    }
  }
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;
  ~JobQueue() {
    {
      const std::lock_guard lock(Guard);
      Stopping = true;
      Waiting.clear();
    }
    Changed.notify_all();
    for (std::thread& thread : Threads) thread.join();
  }

  void Submit(Slot& ioSlot) {
    {
      const std::lock_guard lock(Guard);
      Waiting.push_back(&ioSlot);
    }
    Changed.notify_all();
  }

  void AwaitDone(const Slot& iSlot) {
    std::unique_lock lock(Guard);
    Changed.wait(lock, [&] { return iSlot.Done; });
  }

 private:
  void Serve(PieceWorker& ioWorker) {
    std::unique_lock lock(Guard);
    for (;;) {
      Changed.wait(lock, [&] { return Stopping || !Waiting.empty(); });
      if (Stopping) return;
      Slot& slot = *Waiting.front();
      Waiting.pop_front();
      lock.unlock();
      ioWorker.Work(slot.Piece, slot.Result);
      lock.lock();
      slot.Done = true;
      Changed.notify_all();
    }
  }

  std::mutex Guard;
  std::condition_variable Changed;
  std::deque<Slot*> Waiting;
  bool Stopping = false;
  std::vector<std::thread> Threads;
};

// The pieces between cutting and writing, in input order. The cutting thread appends them and
// hands each to the jobs; the writing thread takes them off the front once done.
class InFlight {
 public:
  explicit InFlight(std::size_t iLimit) : Limit(iLimit) {}

  // A slot for the next piece, once fewer than the limit are in flight; null when the writer has
  // stopped.
  std::unique_ptr<Slot> Reserve() {
    std::unique_lock lock(Guard);
    Changed.wait(lock, [&] { return Stopped || Pieces.size() + Reserved < Limit; });
    if (Stopped) return nullptr;
    ++Reserved;
    if (Spare.empty()) return std::make_unique<Slot>();
    std::unique_ptr<Slot> slot = std::move(Spare.back());
    Spare.pop_back();
    return slot;
  }
  // Gives a reserved slot back unused (the input has ended), or queues its piece.
  void Release(std::unique_ptr<Slot> iSlot) {
    const std::lock_guard lock(Guard);
    --Reserved;
    Spare.push_back(std::move(iSlot));
    Changed.notify_all();
  }
  Slot& Queue(std::unique_ptr<Slot> iSlot) {
    const std::lock_guard lock(Guard);
    --Reserved;
    Pieces.push_back(std::move(iSlot));
    Changed.notify_all();
    return *Pieces.back();
  }
  // No more pieces will come.
  void Close() {
    const std::lock_guard lock(Guard);
    Closed = true;
    Changed.notify_all();
  }

  // The oldest piece, once queued; null when none will come. It stays at the front until Done.
  Slot* Oldest() {
    std::unique_lock lock(Guard);
    Changed.wait(lock, [&] { return Closed || !Pieces.empty(); });
    return Pieces.empty() ? nullptr : Pieces.front().get();
  }
  void Done() {
    const std::lock_guard lock(Guard);
    Spare.push_back(std::move(Pieces.front()));
    Pieces.pop_front();
    Changed.notify_all();
  }
  // The writer stops at a failed piece: nothing more is cut.
  void Stop() {
    const std::lock_guard lock(Guard);
    Stopped = true;
    Changed.notify_all();
  }

 private:
  std::mutex Guard;
  std::condition_variable Changed;
  std::deque<std::unique_ptr<Slot>> Pieces;
  std::vector<std::unique_ptr<Slot>> Spare;
  std::size_t Limit;
  std::size_t Reserved = 0;
  bool Closed = false;
  bool Stopped = false;
};

}  // namespace

bool RunPieces(PieceSource& ioSource, std::vector<std::unique_ptr<PieceWorker>>& ioWorkers, PieceWriter& ioWriter) {
  // Enough pieces for every job and one ready for the next free job, no more.
  InFlight inFlight(ioWorkers.size() + 1);
  bool allWent = true;
  {
    JobQueue jobs(ioWorkers);
    // The writer has a thread of its own, so that cutting the input, which one thread does for
    // all the jobs, never waits for the output.
    std::thread writer([&] {
      while (Slot* oldest = inFlight.Oldest()) {
        jobs.AwaitDone(*oldest);
        if (oldest->Result.Failed) {
          allWent = false;
          inFlight.Stop();
          return;
        }
        ioWriter.Write(oldest->Result);
        inFlight.Done();
      }
    });
    while (std::unique_ptr<Slot> slot = inFlight.Reserve()) {
      if (!ioSource.Next(slot->Piece)) {
        inFlight.Release(std::move(slot));
        break;
      }
      Clear(slot->Result);
      slot->Done = false;
      jobs.Submit(inFlight.Queue(std::move(slot)));
    }
    inFlight.Close();
    writer.join();
    // Leaving the scope stops the jobs; pieces still waiting are dropped, those being worked end
    // first, since the threads are joined before the slots go.
  }
  return allWent && !ioSource.GaveUp();
}

unsigned AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace TavexGps
