#include "interp/told_bytes.h"

#include <cstring>

namespace tarn {

namespace {

constexpr char formFeed = '\x0C';

// Writes the bytes, carrying out BLANK instead of writing each form feed.
void writeBytes(ProgramIo& io, const char* bytes, std::size_t count) {
  const char* end = bytes + count;
  for (;;) {
    const char* feed = static_cast<const char*>(
        std::memchr(bytes, formFeed, static_cast<std::size_t>(end - bytes)));
    const char* pieceEnd = feed != nullptr ? feed : end;
    if (pieceEnd != bytes) io.writeOutput(bytes, static_cast<std::size_t>(pieceEnd - bytes));
    if (feed == nullptr) return;
    io.performBlank();
    bytes = feed + 1;
  }
}

}  // namespace

void tellValue(ProgramIo& io, std::string& scratch, const Int& value) {
  // The digits below the sign digit as bytes. A value -2^(32k) has only zero bytes there and
  // so writes nothing.
  const Digit* digits = value.digits();
  std::size_t count = 4 * static_cast<std::size_t>(value.digitCount());
  scratch.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    scratch[i] = static_cast<char>(digits[i / 4] >> (8 * (i % 4)));
  }
  while (count != 0 && scratch[count - 1] == 0) --count;
  if (count != 0) writeBytes(io, scratch.data(), count);
}

void tellValue(ProgramIo& io, std::string& scratch, Wide value) {
  if (value < 0) {
    tellValue(io, scratch, wideToInt(value));
    return;
  }
  // Not negative: the value's bytes up to the highest that is not zero, which is what the
  // digits of its Int give.
  auto bits = static_cast<UnsignedWide>(value);
  char bytes[sizeof(Wide)];
  std::size_t count = 0;
  for (; bits != 0; bits >>= 8) bytes[count++] = static_cast<char>(bits & 0xFF);
  if (count != 0) writeBytes(io, bytes, count);
}

}  // namespace tarn
