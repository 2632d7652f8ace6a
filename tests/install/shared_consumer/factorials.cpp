// n! in decimal, computed inside a shared library; the many short products use the library's
// thread-local block cache.
#include <tarn/bigint/int.h>

#include <string>

__attribute__((visibility("default"))) std::string factorialText(int n) {
  tarn::Int product = 1;
  for (int i = 2; i <= n; ++i) product *= i;
  return product.toString();
}
