# Checks the include arrows between folders against the layering that ARCHITECTURE.md describes:
#   - the plug-in's sources include only their own headers and the host-interface headers;
#   - the framework includes neither the host's own objects nor anything of the tool;
#   - the host's own objects include only their own headers, the host interface's and the
#     framework's: nothing of the tool;
#   - in tavex-gps, a layer includes only from itself and the layers below it, each by its folder;
#   - jobs know only pieces, their order and a run begun again: jobs includes nothing of the
#     plug-in, listings or commands (all above it), and the plug-in layer nothing of jobs;
#   - the libraries follow the same arrows: a layer's library links only the libraries of the
#     layers below it, and neither the framework nor the host's objects link any of the tool's.
#   cmake -DSOURCE=<repository root> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
set(layers io jobs xml plugin words listing sheets report diff commands)
# Arrows that the order of the layers would allow or forbids already, named for what they keep
# apart: "LAYER:FOLDER" means that LAYER includes nothing from FOLDER.
set(kept_apart jobs:plugin jobs:listing jobs:commands plugin:jobs)
set(failures "")

function(quoted_includes file out)
  file(STRINGS ${file} lines REGEX "^#[ \t]*include[ \t]+\"")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" name "${line}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(fail text)
  set(failures "${failures}${text}\n" PARENT_SCOPE)
endfunction()

# Each file in the folder includes only headers of the folder itself and those in ARGN.
function(check_includes_only folder what)
  file(GLOB own_headers RELATIVE ${folder} ${folder}/*.h)
  file(GLOB files ${folder}/*.h ${folder}/*.cpp)
  foreach(file IN LISTS files)
    quoted_includes(${file} names)
    foreach(name IN LISTS names)
      if(NOT name IN_LIST own_headers AND NOT name IN_LIST ARGN)
        fail("${file}: includes ${name}, a header that ${what} may not know")
      endif()
    endforeach()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The Tavex* libraries that a CMakeLists.txt links, by layer name (TavexIo is io).
function(linked_layers cmake_file out)
  file(READ ${cmake_file} text)
  string(REGEX MATCHALL "target_link_libraries\\([^)]*\\)" calls "${text}")
  set(linked "")
  foreach(call IN LISTS calls)
    # Not KELTavexGPS or KELTavexNames, the module's: the tool's libraries are Tavex and one word.
    string(REGEX MATCHALL "[ \t\n(]Tavex[A-Z][a-z]+" libraries "${call}")
    foreach(library IN LISTS libraries)
      string(REGEX REPLACE "^.Tavex" "" name "${library}")
      string(TOLOWER ${name} name)
      list(APPEND linked ${name})
    endforeach()
  endforeach()
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

file(GLOB interface_headers RELATIVE ${SOURCE}/KELXmlVisProperties/KELHostInterface
     ${SOURCE}/KELXmlVisProperties/KELHostInterface/*.h)
file(GLOB framework_headers RELATIVE ${SOURCE}/host-framework ${SOURCE}/host-framework/*.h)
check_includes_only(${SOURCE}/KELXmlVisProperties/KELTavexGraphicProperty.m/src "the module"
                    ${interface_headers})
check_includes_only(${SOURCE}/host-framework "the framework" ${interface_headers})
check_includes_only(${SOURCE}/standin-host "the host's objects" ${interface_headers} ${framework_headers})
foreach(folder host-framework standin-host)
  linked_layers(${SOURCE}/${folder}/CMakeLists.txt linked)
  foreach(layer IN LISTS linked)
    if(layer IN_LIST layers)
      fail("${folder}/CMakeLists.txt: links Tavex library of ${layer}, but ${folder} knows nothing of the tool")
    endif()
  endforeach()
endforeach()

# The tool's layers.
set(below "")
foreach(layer IN LISTS layers)
  list(APPEND below ${layer})
  file(GLOB layer_files ${SOURCE}/tavex-gps/${layer}/*.h ${SOURCE}/tavex-gps/${layer}/*.cpp)
  if(NOT layer_files)
    fail("tavex-gps/${layer}: no sources; the list of layers here is out of date")
  endif()
  foreach(file IN LISTS layer_files)
    quoted_includes(${file} names)
    foreach(name IN LISTS names)
      if(name MATCHES "^([^/]+)/")
        set(folder ${CMAKE_MATCH_1})
        if("${layer}:${folder}" IN_LIST kept_apart)
          fail("${file}: includes ${name}, but ${layer} must know nothing of ${folder}")
        elseif(NOT folder IN_LIST below)
          fail("${file}: includes ${name}, from a layer above ${layer}")
        endif()
      elseif(EXISTS ${SOURCE}/tavex-gps/${layer}/${name})
        fail("${file}: includes ${name} without its folder")
      endif()
    endforeach()
  endforeach()
  linked_layers(${SOURCE}/tavex-gps/${layer}/CMakeLists.txt linked)
  foreach(folder IN LISTS linked)
    if(folder STREQUAL layer)
      continue()
    elseif("${layer}:${folder}" IN_LIST kept_apart)
      fail("tavex-gps/${layer}/CMakeLists.txt: links Tavex library of ${folder}, but ${layer} must know nothing of it")
    elseif(NOT folder IN_LIST below)
      fail("tavex-gps/${layer}/CMakeLists.txt: links Tavex library of ${folder}, a layer above ${layer}")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "the include and link arrows follow the layers")
