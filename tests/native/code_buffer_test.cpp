// The code buffer is never writable and executable at once: writable while it is filled, then
// readable and executable only, as the system's own map of the process shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "interp/native/code_buffer.h"

namespace tarn::native {
namespace {

// The permissions (such as "rw-p") of the mapping that holds `address`, from /proc/self/maps.
std::string permissionsAt(const void* address) {
  std::ifstream maps("/proc/self/maps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::string line;
  while (std::getline(maps, line)) {
    std::uintptr_t from = 0, to = 0;
    char permissions[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, permissions) == 3 && from <= at &&
        at < to)
      return permissions;
  }
  return "";
}

TEST(CodeBuffer, WritableThenExecutableNeverBoth) {
  CodeBuffer buffer;
  ASSERT_TRUE(buffer.map(100));
  EXPECT_GE(buffer.size(), 100u);
  std::uint8_t* bytes = buffer.writable();
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(buffer.code(), nullptr);
  EXPECT_EQ(permissionsAt(bytes), "rw-p");
  bytes[0] = 0xC3;  // ret

  ASSERT_TRUE(buffer.seal());
  EXPECT_EQ(buffer.writable(), nullptr);
  EXPECT_EQ(buffer.code(), bytes);
  EXPECT_EQ(permissionsAt(bytes), "r-xp");
  reinterpret_cast<void (*)()>(const_cast<std::uint8_t*>(buffer.code()))();
  EXPECT_FALSE(buffer.seal());  // once only
}

TEST(CodeBuffer, RefusesWhatCannotBeMapped) {
  CodeBuffer buffer;
  EXPECT_FALSE(buffer.map(0));
  EXPECT_FALSE(buffer.map(std::size_t{1} << 50));
  EXPECT_EQ(buffer.writable(), nullptr);
  EXPECT_FALSE(buffer.seal());
}

}  // namespace
}  // namespace tarn::native
