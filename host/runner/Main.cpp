#include <cstdio>
int main() {
  std::puts("setup-run: nothing to run yet");
  return 0;
}
