#include <cstdio>

int main() {
  std::puts("Tolvek Ship Editor");
  return 0;
}
