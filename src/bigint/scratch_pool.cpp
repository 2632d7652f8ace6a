#include "bigint/scratch_pool.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "bigint/wipe.h"

namespace tarn {
namespace {

constexpr std::size_t keptBlocks = 4;
constexpr std::size_t keptBytes = std::size_t{512} << 20;
constexpr std::align_val_t alignment{64};

struct Block {
  void* data;
  std::size_t bytes;
};

class Pool {
 public:
  Pool() { free_.reserve(keptBlocks); }  // so that giving back never allocates

  // The smallest kept block that holds `bytes`, or a new one. Before a new one is taken, the kept
  // blocks of less than half its size go: in a run of growing products (a power by squaring)
  // they would not serve again and would only add to the peak memory.
  Block take(std::size_t bytes) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      auto best = free_.end();
      for (auto it = free_.begin(); it != free_.end(); ++it) {
        if (it->bytes >= bytes && (best == free_.end() || it->bytes < best->bytes)) best = it;
      }
      if (best != free_.end()) {
        Block block = *best;
        free_.erase(best);
        held_ -= block.bytes;
        return block;
      }
      std::erase_if(free_, [&](const Block& block) {
        if (block.bytes >= bytes / 2) return false;
        held_ -= block.bytes;
        ::operator delete(block.data, alignment);
        return true;
      });
    }
    return Block{::operator new(bytes, alignment), bytes};
  }

  // Takes back a block of which the first `used` bytes may hold data: only those are cleared (a
  // block kept from a larger product may serve many smaller ones).
  void give(Block block, std::size_t used) noexcept {
    wipeBytes(block.data, used);
    std::lock_guard<std::mutex> guard(lock_);
    if (block.bytes <= keptBytes) {
      // Make room by dropping the smallest blocks: the large ones are the costly ones to fault
      // in again.
      while (!free_.empty() && (free_.size() >= keptBlocks || held_ + block.bytes > keptBytes)) {
        auto smallest =
            std::min_element(free_.begin(), free_.end(),
                             [](const Block& x, const Block& y) { return x.bytes < y.bytes; });
        if (smallest->bytes > block.bytes) break;
        held_ -= smallest->bytes;
        ::operator delete(smallest->data, alignment);
        free_.erase(smallest);
      }
      if (free_.size() < keptBlocks && held_ + block.bytes <= keptBytes) {
        free_.push_back(block);
        held_ += block.bytes;
        return;
      }
    }
    ::operator delete(block.data, alignment);
  }

 private:
  std::mutex lock_;
  std::vector<Block> free_;
  std::size_t held_ = 0;
};

Pool& pool() {
  static Pool* instance = new Pool;  // outlives every static that might still give a block back
  return *instance;
}

}  // namespace

PooledBlock::PooledBlock(std::size_t bytes) : used_(bytes) {
  Block block = pool().take(std::max<std::size_t>(bytes, 64));
  data_ = block.data;
  bytes_ = block.bytes;
}

PooledBlock::~PooledBlock() {
  pool().give(Block{data_, bytes_}, used_);
}

}  // namespace tarn
