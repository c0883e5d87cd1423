# Shared libraries of ours resolve every symbol when they are linked, as a DLL must: a library
# that needs a symbol it does not link against fails at build time, not in a host that opens it.
# clang's sanitizer runtimes live in the executable only, so a sanitized shared library of clang
# leaves their symbols to the program, and is linked without the check.
function(tavex_link_without_undefined target)
  if(WIN32 OR APPLE)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    return()
  endif()
  target_link_options(${target} PRIVATE LINKER:-z,defs)
endfunction()
