// FluidSynth loaded with dlopen at the first chime, its calls looked up
// by name, so that the program starts without the library.
#include "platform/linux/fluidlibrary.h"

#include <dlfcn.h>

#include <cstdio>

#ifndef TOCSAL_FLUIDSYNTH_LIBRARY
#define TOCSAL_FLUIDSYNTH_LIBRARY "libfluidsynth.so.3"
#endif

namespace {

TFluidLibrary* Load() {
  void* handle = ::dlopen(TOCSAL_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // Said once: the load is never tried again.
    const char* why = ::dlerror();
    std::fprintf(stderr, "tocsal: chimes are silent: the FluidSynth library cannot be loaded (%s)\n",
                 why ? why : TOCSAL_FLUIDSYNTH_LIBRARY);
    return nullptr;
  }
  auto* library = new TFluidLibrary;
  bool complete = true;
#define TOCSAL_FLUID_RESOLVE(name)                                                        \
  library->name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  complete = complete && library->name != nullptr;
  TOCSAL_FLUID_CALLS(TOCSAL_FLUID_RESOLVE)
#undef TOCSAL_FLUID_RESOLVE
  if (complete) return library;
  std::fprintf(stderr, "tocsal: chimes are silent: the FluidSynth library %s lacks a function it needs\n",
               TOCSAL_FLUIDSYNTH_LIBRARY);
  delete library;
  ::dlclose(handle);
  return nullptr;
}

}  // namespace

const TFluidLibrary* FluidLibrary() {
  // A failed load is not retried: the library does not appear while we run.
  static const TFluidLibrary* library = Load();
  return library;
}
