#include "driver/lsp/body_shape.h"

namespace tarn {

namespace {

using nlohmann::json;

class ShapeScanner final : public json::json_sax_t {
 public:
  ShapeScanner(BodyShape& shape, std::size_t maxValues) : shape_(shape), maxValues_(maxValues) {}

  bool null() override { return leaf(); }
  bool boolean(bool) override { return leaf(); }
  bool number_integer(json::number_integer_t value) override { return id(value); }
  bool number_unsigned(json::number_unsigned_t value) override { return id(value); }
  bool number_float(json::number_float_t, const json::string_t&) override { return leaf(); }
  bool string(json::string_t& value) override { return idNext_ ? id(std::move(value)) : leaf(); }
  bool binary(json::binary_t&) override { return leaf(); }
  bool start_object(std::size_t) override { return open(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(json::string_t& name) override {
    idNext_ = depth_ == 1 && name == "id";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    failed_ = true;
    return false;
  }

  bool failed() const noexcept { return failed_; }

 private:
  bool count() { return ++shape_.values <= maxValues_; }
  bool leaf() {
    idNext_ = false;
    return count();
  }
  // A value that is the message's id when it stands right after the top-level key "id".
  template <typename Value>
  bool id(Value&& value) {
    if (idNext_) shape_.id = std::forward<Value>(value);
    return leaf();
  }
  bool open() {
    idNext_ = false;
    ++depth_;
    return count();
  }
  bool close() {
    --depth_;
    return true;
  }

  BodyShape& shape_;
  std::size_t maxValues_;
  std::size_t depth_ = 0;
  bool idNext_ = false;
  bool failed_ = false;
};

}  // namespace

BodyShape scanBody(std::string_view body, std::size_t maxValues) {
  BodyShape shape;
  ShapeScanner scanner(shape, maxValues);
  const bool complete = json::sax_parse(body, &scanner);
  // A scan stopped by the count is no verdict on the rest: the body counts as JSON, to be
  // refused for its size rather than its syntax.
  shape.json = complete || (!scanner.failed() && shape.values > maxValues);
  return shape;
}

}  // namespace tarn
