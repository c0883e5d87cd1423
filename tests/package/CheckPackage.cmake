# Makes the Debian package of the build with cpack, checks what it holds and what it depends on,
# has lintian check it, extracts it with dpkg-deb into a scratch directory, checks the hardening
# of the binaries there, and runs save | load with the program found there.
# Arguments: -DBUILD=<build directory> -DWORK=<scratch directory> -DVERSION=<the project's version>
#   -DCPACK=<cpack> -DLINTIAN=<lintian> -DPLUGIN=<file name of the plug-in>
#   -DFRAMEWORK=<file name of the framework library> -DHARDENED=ON|OFF -DHARDENING_CHECK=<hardening-check>
#   -DPYTHON_MODULE=<file name of the Python module, empty when it is not built> -DPYTHON=<python3>
cmake_minimum_required(VERSION 3.25)

if(NOT LINTIAN)
  message(FATAL_ERROR "lintian was not found when the build was configured; install lintian and configure again")
endif()
if(HARDENED AND NOT HARDENING_CHECK)
  message(FATAL_ERROR "hardening-check was not found when the build was configured; install devscripts and configure again")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CPACK} -G DEB -B ${WORK}/packages WORKING_DIRECTORY ${BUILD}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE)
set(package ${WORK}/packages/tavex-gps_${VERSION}_${architecture}.deb)
if(NOT status EQUAL 0 OR NOT EXISTS ${package})
  message(FATAL_ERROR "cpack -G DEB made no ${package} (${status}):\n${output}")
endif()

execute_process(COMMAND dpkg-deb --field ${package} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "libxml2 \\(>= [0-9.]+\\)" OR NOT depends MATCHES "libstdc\\+\\+6" OR depends MATCHES "KEL")
  message(FATAL_ERROR "Depends of ${package}: ${depends}")
endif()

set(root ${WORK}/root)
execute_process(COMMAND dpkg-deb -x ${package} ${root} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x ${package} failed: ${status}")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
list(SORT files)
set(expected usr/bin/tavex-gps usr/lib/tavex-gps/bin/tavex-gps usr/lib/tavex-gps/lib/${FRAMEWORK}
    usr/lib/tavex-gps/lib/${PLUGIN} usr/share/doc/tavex-gps/changelog.gz usr/share/doc/tavex-gps/copyright
    usr/share/man/man1/tavex-gps.1.gz usr/share/tavex-gps/schema/GraphicPropertyElements.xsd
    usr/share/tavex-gps/schema/GraphicPropertySet.xsd usr/share/tavex-gps/schema/SavedDocument.xsd)
if(PYTHON_MODULE)
  set(python_package usr/lib/tavex-gps/python/tavex_gps)
  list(APPEND expected ${python_package}/${PYTHON_MODULE} ${python_package}/__init__.py ${python_package}/_native.pyi ${python_package}/py.typed
       ${python_package}/lib usr/lib/python3/dist-packages/tavex-gps.pth)
endif()
list(SORT expected)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "${package} holds:\n${files}\nexpected:\n${expected}")
endif()

# An optimised build has Debian's hardening flags (see cmake/TavexHardening.cmake); control-flow
# protection is not among them.
if(HARDENED)
  set(python_module "")
  if(PYTHON_MODULE)
    set(python_module ${root}/usr/lib/tavex-gps/python/tavex_gps/${PYTHON_MODULE})
  endif()
  execute_process(COMMAND ${HARDENING_CHECK} --nocfprotection --quiet ${root}/usr/lib/tavex-gps/bin/tavex-gps
                          ${root}/usr/lib/tavex-gps/lib/${FRAMEWORK} ${root}/usr/lib/tavex-gps/lib/${PLUGIN}
                          ${python_module}
                  OUTPUT_VARIABLE hardening ERROR_VARIABLE hardening RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "hardening-check on the packaged binaries (${status}):\n${hardening}")
  endif()
else()
  message(STATUS "not an optimised build: its hardening is not checked")
endif()

# The program as a user starts it, through the link in /usr/bin, with nothing of the build tree.
set(program ${root}/usr/bin/tavex-gps)
set(listing "object part-1\nVPGlobal 84 0b 00\nVPMesh 84 01 ff 80 00\nVPLine 84 18 04 06\n")
file(WRITE ${WORK}/objects.txt "${listing}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${program} save ${WORK}/objects.txt
                COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${program} load
                OUTPUT_VARIABLE loaded ERROR_VARIABLE errors RESULTS_VARIABLE statuses)
if(NOT statuses STREQUAL "0;0" OR NOT loaded STREQUAL listing)
  message(FATAL_ERROR "save | load from the package (${statuses}) gave:\n${loaded}${errors}\nexpected:\n${listing}")
endif()

# The package as python3 finds it in dist-packages, through the path file there. python3 runs
# isolated and without its site directories (-I -S), so that a tavex_gps installed on the machine
# cannot stand in for the one extracted: only the extracted dist-packages is added.
if(PYTHON_MODULE)
  string(CONCAT script "import site, sys; site.addsitedir(sys.argv[1]); import tavex_gps; "
             "print(tavex_gps.__file__); print(*tavex_gps.load(tavex_gps.save([('part-1', [('VPMesh', b'\\x84\\x01\\xff\\x80\\x00')])])))")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${PYTHON} -I -S -c "${script}"
                  ${root}/usr/lib/python3/dist-packages OUTPUT_VARIABLE imported ERROR_VARIABLE errors RESULT_VARIABLE status)
  set(wanted "${root}/usr/lib/tavex-gps/python/tavex_gps/__init__.py\nObject('part-1', [('VPMesh', b'\\x84\\x01\\xff\\x80\\x00')])\n")
  if(NOT status EQUAL 0 OR NOT imported STREQUAL wanted)
    message(FATAL_ERROR "tavex_gps from the package (${status}) gave:\n${imported}${errors}\nexpected:\n${wanted}")
  endif()
endif()

execute_process(COMMAND ${LINTIAN} --info ${package} OUTPUT_VARIABLE findings ERROR_VARIABLE lintian_errors
                RESULT_VARIABLE status)
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" problems "${findings}")
if(problems OR NOT status EQUAL 0)
  message(FATAL_ERROR "lintian ${package} (${status}):\n${findings}${lintian_errors}")
endif()
message(STATUS "${package}: Depends: ${depends}")
file(REMOVE_RECURSE ${WORK})
