/* The book's program as the reader starts it. It needs only the C library: it makes sure the
 * desktop has GTK 3 and WebKitGTK 4.1, says plainly what to install when one is missing, and
 * otherwise loads the window part, a shared object carried inside this very file, and hands over
 * to it. A loader error before main would reach no one who double-clicked the book. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "apps/ebook/launcher/missing_library_notice.h"

/* Bounds of the window part, placed in this program's read-only data by window_part.S. */
extern const unsigned char quillet_window_part[];
extern const unsigned char quillet_window_part_end[];

/* The window part's entry: the book program's main. */
typedef int (*BookMain)(int argc, char** argv);
#define BOOK_MAIN_SYMBOL "quillet_book_main"

/* The libraries the window part needs that a reader installs as packages of their own, checked in
 * this order so that the message names the first missing one. */
static const struct RequiredLibrary kRequired[] = {
    {"libgtk-3.so.0", "GTK 3", "libgtk-3-0", "gtk3"},
    {"libwebkit2gtk-4.1.so.0", "WebKitGTK 4.1", "libwebkit2gtk-4.1-0", "webkit2gtk4.1"},
};

static int check_required_libraries(void) {
  for (size_t i = 0; i < sizeof kRequired / sizeof kRequired[0]; ++i) {
    /* Global, so that the window part binds to these very copies. */
    if (!dlopen(kRequired[i].soname, RTLD_LAZY | RTLD_GLOBAL)) {
      ReportMissingLibrary(&kRequired[i], dlerror());
      return 0;
    }
  }
  return 1;
}

/* Writes the window part into an anonymous memory file, so that it is loaded without ever being
 * written to disk. Returns the file descriptor, or -1. */
static int window_part_file(void) {
  const size_t size = (size_t)(quillet_window_part_end - quillet_window_part);
  int fd = memfd_create("quillet-window", MFD_CLOEXEC);
  if (fd < 0) return -1;
  const unsigned char* p = quillet_window_part;
  size_t left = size;
  while (left > 0) {
    ssize_t written = write(fd, p, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      close(fd);
      return -1;
    }
    p += written;
    left -= (size_t)written;
  }
  /* The copy is made; this program's own pages of it are no longer needed in memory. */
  const long page = sysconf(_SC_PAGESIZE);
  uintptr_t from = ((uintptr_t)quillet_window_part + (uintptr_t)page - 1) & ~((uintptr_t)page - 1);
  uintptr_t to = (uintptr_t)quillet_window_part_end & ~((uintptr_t)page - 1);
  if (to > from) madvise((void*)from, to - from, MADV_DONTNEED);
  return fd;
}

int main(int argc, char** argv) {
  if (!check_required_libraries()) return 127;

  int fd = window_part_file();
  if (fd < 0) {
    fprintf(stderr, "This book cannot start: no memory file for its window (%s).\n", strerror(errno));
    return 126;
  }
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  void* window = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  close(fd);
  if (!window) {
    ReportUnloadableWindow(dlerror());
    return 127;
  }
  BookMain book_main = (BookMain)dlsym(window, BOOK_MAIN_SYMBOL);
  if (!book_main) {
    fprintf(stderr, "This book cannot start: its window part is damaged (%s).\n", dlerror());
    return 126;
  }
  return book_main(argc, argv);
}
