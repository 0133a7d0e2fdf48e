/* Telling the reader that the book's window cannot start, and what to install: on standard error,
 * and on the desktop when there is one. Needs only the C library. */
#ifndef QUILLET_APPS_EBOOK_LAUNCHER_MISSING_LIBRARY_NOTICE_H
#define QUILLET_APPS_EBOOK_LAUNCHER_MISSING_LIBRARY_NOTICE_H

/* A library the window needs, with the package that provides it on each family of systems. */
struct RequiredLibrary {
  const char* soname;
  const char* name;           /* as readers know it: "WebKitGTK 4.1" */
  const char* debian_package; /* Debian and Ubuntu */
  const char* fedora_package;
};

/* `library` cannot be loaded (`loader_error` says why). */
void ReportMissingLibrary(const struct RequiredLibrary* library, const char* loader_error);
/* The window part itself cannot be loaded: another library it needs is missing or too old. */
void ReportUnloadableWindow(const char* loader_error);

#endif
