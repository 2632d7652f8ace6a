#pragma once

#include <cstddef>
#include <string_view>

namespace tarn {

// Where a parse error is best pointed at in `source`, given the message and the offset that the
// front end reported. The offset is the token the error is about, which is right for every error
// but one: "Unterminated bracket" is noticed where the expression ends, the place its close
// bracket was due, while the mistake a reader looks for is the open bracket left unclosed. For
// that message this is the offset of the innermost bracket still open at `offset`.
std::size_t errorPlace(std::string_view source, std::string_view message, std::size_t offset);

}  // namespace tarn
