# The optimised programs and libraries, those that the packages ship, are built with Debian's
# hardening flags: stack protector, fortified C library calls, and on ELF a read-only relocation
# table bound at start-up; PE files are marked for address randomisation (64-bit too) and a stack
# and heap that do not execute. A debug build cannot fortify (it needs optimisation), and the
# sanitizers bring checks of their own.
set(TAVEX_HARDENED OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(TAVEX_HARDENED ON)
  add_compile_options(-fstack-protector-strong -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  if(WIN32)
    # MinGW's stack protector and fortified calls live in libssp, which the flag links.
    add_link_options(-fstack-protector-strong LINKER:--dynamicbase,--nxcompat,--high-entropy-va)
  else()
    add_link_options(LINKER:-z,relro,-z,now)
  endif()
endif()
