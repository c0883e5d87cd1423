# Checks the include arrows between folders against the layering that ARCHITECTURE.md describes:
#   - the plug-in's sources include only their own headers and the host-interface headers;
#   - the framework includes neither the host's own objects nor anything of the tool;
#   - in tavex-gps, a layer includes only from itself and the layers below it, each by its folder;
#   - jobs know only pieces, their order and a run begun again: jobs includes nothing of the
#     plug-in, listings or commands (all above it), and the plug-in layer nothing of jobs.
#   cmake -DSOURCE=<repository root> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
set(layers io jobs xml plugin words listing report diff commands)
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

# Each file in the folder includes only headers of iFolder and of the host interface.
function(check_knows_only_interface folder what)
  file(GLOB own_headers RELATIVE ${folder} ${folder}/*.h)
  file(GLOB files ${folder}/*.h ${folder}/*.cpp)
  foreach(file IN LISTS files)
    quoted_includes(${file} names)
    foreach(name IN LISTS names)
      if(NOT name IN_LIST own_headers AND NOT name IN_LIST interface_headers)
        fail("${file}: includes ${name}, which is neither the ${what}'s nor the host interface's")
      endif()
    endforeach()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

file(GLOB interface_headers RELATIVE ${SOURCE}/KELXmlVisProperties/KELHostInterface
     ${SOURCE}/KELXmlVisProperties/KELHostInterface/*.h)
check_knows_only_interface(${SOURCE}/KELXmlVisProperties/KELTavexGraphicProperty.m/src module)
check_knows_only_interface(${SOURCE}/host-framework framework)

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
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "the include arrows follow the layers")
