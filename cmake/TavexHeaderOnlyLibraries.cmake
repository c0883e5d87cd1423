# CLI11 and nlohmann-json are header-only, so the build machine's packages serve a cross build
# too. Their headers lie in /usr/include among the build machine's C library, which must not come
# before the cross compiler's own, so each library's directory is linked alone into a directory
# of the build tree, and that is the include directory of a target named as its package names it.
set(TAVEX_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
function(tavex_header_only_library target directory)
  if(NOT EXISTS /usr/include/${directory})
    message(FATAL_ERROR "/usr/include/${directory} is missing: install the package that holds it")
  endif()
  file(MAKE_DIRECTORY ${TAVEX_HOST_HEADERS})
  file(CREATE_LINK /usr/include/${directory} ${TAVEX_HOST_HEADERS}/${directory} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${TAVEX_HOST_HEADERS})
endfunction()
if(NOT TARGET CLI11::CLI11)
  tavex_header_only_library(CLI11::CLI11 CLI)
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  tavex_header_only_library(nlohmann_json::nlohmann_json nlohmann)
endif()
