/*
 * Pins down how a program name becomes a file name and how that file is read: withDefaultExtension
 * works on the text alone, while readSourceFile returns the raw bytes or throws an Exception whose
 * message is the name, a colon and the system's reason.
 */
#include "driver/source_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "bigint/exception.h"
#include "driver/process.h"

namespace tarn {
namespace {

TEST(SourceFile, DefaultExtension) {
  // The extension is added when the last path component has no dot; a final dot counts as none, so
  // prog. gives prog.tn, while .hidden stays as it is.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"prog", "prog.tn"},
      {"prog.", "prog.tn"},
      {"prog.txt", "prog.txt"},
      {"prog.tn", "prog.tn"},
      {"-a", "-a.tn"},
      {"", ".tn"},
      {".", ".tn"},
      {"a.b.c", "a.b.c"},
      {".hidden", ".hidden"},
      // A dot in a directory name is not an extension.
      {"dir.v2/prog", "dir.v2/prog.tn"},
      {"dir.v2/prog.", "dir.v2/prog.tn"},
      {"dir/prog.x", "dir/prog.x"},
      {"dir/", "dir/.tn"},
      // There are no drive letters or backslash separators here.
      {"c:prog", "c:prog.tn"},
      {"a.b\\prog", "a.b\\prog"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(withDefaultExtension(name), expected) << name;
  }
}

TEST(SourceFile, ReadsEveryByteUnchanged) {
  test::TemporaryDirectory directory;
  // The explicit length of 8 keeps the bytes after the NUL, which a plain literal would cut off.
  std::string bytes("A\0B\r\n\xff\x80\x0c", 8);
  std::string big(200000, 'x');
  // A NUL deep inside catches a reader that stops at string ends.
  big[123456] = '\0';
  EXPECT_EQ(readSourceFile(directory.write("small.tn", bytes)), bytes);
  EXPECT_EQ(readSourceFile(directory.write("big.tn", big)), big);
  EXPECT_EQ(readSourceFile(directory.write("empty.tn", "")), "");
}

void expectUnreadable(const std::string& name, const std::string& expected) {
  try {
    readSourceFile(name);
    ADD_FAILURE() << name << " was read";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), expected);
  }
}

TEST(SourceFile, UnreadableFilesNameTheFileAndTheReason) {
  test::TemporaryDirectory directory;
  expectUnreadable(directory.path() + "/missing.tn",
                   directory.path() + "/missing.tn: No such file or directory");
  expectUnreadable(directory.path(), directory.path() + ": Is a directory");
  if (::geteuid() != 0) {  // root reads files whatever their mode
    std::string locked = directory.write("locked.tn", "TELL 1");
    ::chmod(locked.c_str(), 0);
    expectUnreadable(locked, locked + ": Permission denied");
  }
}

}  // namespace
}  // namespace tarn
