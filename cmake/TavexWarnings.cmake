# One place for the warning flags, so every target of ours is held to the same standard.
add_library(tavex_warnings INTERFACE)
target_compile_options(tavex_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<BOOL:${TAVEX_WARNINGS_AS_ERRORS}>:-Werror>)
