/* A host with no C++ in it: opens the plug-in by the path it is given, finds the three exports by
 * their plain names, fills a thickness table and creates a plug-in object. Nothing is preloaded:
 * the plug-in must bring in the host framework by itself. Prints one line and exits 0 when all of
 * it worked. */
#include <stdint.h>
#include <stdio.h>

#if defined(_WIN32)
#  include <windows.h>
typedef HMODULE Library;
/* As a host opens its plug-ins: the DLLs that the plug-in imports are looked for in its own folder. */
static Library OpenLibrary(const char* path) { return LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH); }
static void* FindExport(Library library, const char* name) { return (void*)GetProcAddress(library, name); }
#else
#  include <dlfcn.h>
typedef void* Library;
static Library OpenLibrary(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static void* FindExport(Library library, const char* name) { return dlsym(library, name); }
#endif

typedef void* (*NewFunction)(void);
typedef uint8_t (*InitThicknessTableFunction)(float*);
typedef int (*MarkerFunction)(void);

static int Fail(const char* what, const char* path) {
  fprintf(stderr, "plain C host: %s: %s\n", path, what);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: PlainCHost PLUGIN", "?");
  const char* path = argv[1];
  Library library = OpenLibrary(path);
  if (library == NULL) {
#if defined(_WIN32)
    return Fail("LoadLibrary failed", path);
#else
    return Fail(dlerror(), path);
#endif
  }
  NewFunction create = (NewFunction)FindExport(library, "KELTavexGraphicPropertyNew");
  InitThicknessTableFunction init = (InitThicknessTableFunction)FindExport(library, "KELTavexInitThicknessTable");
  MarkerFunction marker = (MarkerFunction)FindExport(library, "VALTERNE_QORN2_INTERNAL_KELTavexGraphicProperty");
  if (create == NULL || init == NULL || marker == NULL) return Fail("an export is missing", path);

  float table[256];
  for (int n = 0; n < 256; ++n) table[n] = -1.0f;
  if (init(table) != 63) return Fail("the thickness table reports another highest number than 63", path);
  for (int n = 1; n < 64; ++n)
    if (!(table[n] > table[n - 1])) return Fail("the thickness table does not hold the host's widths", path);
  if (marker() != 1) return Fail("the marker does not answer 1", path);
  /* The object belongs to the host from here; a C host cannot call its virtual destructor, and
   * the process ends next. */
  if (create() == NULL) return Fail("the factory made no object", path);
  printf("opened %s: 3 exports, widths 0 to 63 from %g to %g mm, one plug-in object\n", path, (double)table[0],
         (double)table[63]);
  return 0;
}
