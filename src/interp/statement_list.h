#pragma once

// The statements of a program in source order, read like a vector of pointers to them, in two
// bytes a statement instead of eight: a statement lies in one of the arena's chunks, at an
// offset below 64 KiB, and statements follow one another through the chunks in the order they
// are added. So the list keeps each statement's offset, and for each chunk the number of its
// first statement and its address, and for every 256th statement the chunk it lies in. Walking
// the list costs what walking a vector does; reaching statement i costs a search among the few
// chunks that statements i & ~255 to i + 256 span (a search among all chunks made a loop over
// a large program's statements by number a sixteenth slower at ten times the size).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace tarn {

class Statement;

class StatementList {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Statement*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Statement*;

    Iterator() = default;
    Statement* operator*() const noexcept { return list_->at(index_, chunk_); }
    Iterator& operator++() noexcept {
      ++index_;
      if (chunk_ + 1 < list_->chunks_.size() && list_->chunks_[chunk_ + 1].first == index_)
        ++chunk_;
      return *this;
    }
    Iterator operator++(int) noexcept {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const noexcept { return index_ == other.index_; }

   private:
    friend class StatementList;
    Iterator(const StatementList* list, std::size_t index, std::size_t chunk) noexcept
        : list_(list), index_(index), chunk_(chunk) {}
    const StatementList* list_ = nullptr;
    std::size_t index_ = 0;
    std::size_t chunk_ = 0;
  };

  std::size_t size() const noexcept { return offsets_.size(); }
  bool empty() const noexcept { return offsets_.empty(); }
  Statement* operator[](std::size_t i) const noexcept { return at(i, chunkOf(i)); }
  // Throws std::out_of_range beyond the end.
  Statement* at(std::size_t i) const;
  Statement* front() const noexcept { return (*this)[0]; }
  Statement* back() const noexcept { return (*this)[size() - 1]; }
  Iterator begin() const noexcept { return {this, 0, 0}; }
  Iterator end() const noexcept { return {this, size(), 0}; }

  // Appends `statement`, which lies in the arena chunk starting at `chunk`, after every
  // statement added before (in that chunk or an earlier one).
  void add(Statement& statement, const void* chunk);
  // Gives back the room kept for growth.
  void shrinkToFit();

 private:
  struct Chunk {
    std::size_t first;  // the number of its first statement
    const std::byte* start;
  };

  std::size_t chunkOf(std::size_t i) const noexcept;
  Statement* at(std::size_t i, std::size_t chunk) const noexcept {
    return reinterpret_cast<Statement*>(const_cast<std::byte*>(chunks_[chunk].start) + offsets_[i]);
  }

  static constexpr std::size_t strideBits = 8;

  std::vector<std::uint16_t> offsets_;
  std::vector<Chunk> chunks_;
  // The chunk of statement k << strideBits, for each k.
  std::vector<std::uint32_t> strides_;
};

}  // namespace tarn
