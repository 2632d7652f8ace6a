#pragma once

// A look at a message body before its JSON tree is built: whether it is JSON, how many values
// it holds, and its id. The scan keeps nothing but the id, so a body the server refuses costs no
// more than the time to read it.

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarn {

struct BodyShape {
  bool json = false;       // the whole body is one JSON text
  std::size_t values = 0;  // values counted (objects, arrays and leaves), up to one past the limit
  nlohmann::json id;       // the top-level "id" when it is a number or a string, else null
};

// Counting stops one value past `maxValues`; the rest of the body is then not looked at.
BodyShape scanBody(std::string_view body, std::size_t maxValues);

}  // namespace tarn
