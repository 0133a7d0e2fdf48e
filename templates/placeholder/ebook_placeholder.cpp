// Stands in for the viewer program in the compiler's archive while the viewer is not built
// (a build without the GTK layer): a book made with it says so instead of showing its pages.
#include <cstdio>

int main() {
  std::fprintf(stderr, "This book was compiled without the viewer program; rebuild with the GTK layer.\n");
  return 1;
}
