// The probe on the host: Debian's libraries and the C library.
#include <cstdio>

int RunProbe();

void ProbeEmit(const char *Text) { std::fputs(Text, stdout); }

int main() { return RunProbe(); }
