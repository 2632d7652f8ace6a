/*
 * Writes 30! in decimal, computed by factorialText from the shared library.
 */
#include <iostream>
#include <string>

std::string factorialText(int n);

int main() {
  std::cout << factorialText(30) << '\n';
  return 0;
}
