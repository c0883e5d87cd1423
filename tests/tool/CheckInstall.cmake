# Installs the build into a fresh directory, checks that it holds the program (in lib/tavex-gps/,
# with a link in bin/), the plug-in, the host framework library, the manual page, the XML schemas
# and the documents of the Debian package and nothing else, moves it elsewhere, and runs the moved
# program's save and load on their own; the saved document is valid against the moved schemas, and
# where a plain C host is given, it opens the moved plug-in too.
# Arguments: -DBUILD=<build directory> -DWORK=<scratch directory> -DPLUGIN=<file name of the plug-in>
#   -DFRAMEWORK=<file name of the framework library> -DXMLLINT=<xmllint>
#   [-DHOST=<plain C host> [-DPYTHON=python3]] [-DPYTHON_MODULE=<file name of the Python module, when built>]
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../boundary/RunPlainHost.cmake)

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/installed)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
set(expected bin/tavex-gps lib/tavex-gps/bin/tavex-gps lib/tavex-gps/lib/${FRAMEWORK} lib/tavex-gps/lib/${PLUGIN}
    share/doc/tavex-gps/changelog.gz share/doc/tavex-gps/copyright share/man/man1/tavex-gps.1.gz
    share/tavex-gps/schema/GraphicPropertyElements.xsd share/tavex-gps/schema/GraphicPropertySet.xsd
    share/tavex-gps/schema/SavedDocument.xsd)
if(PYTHON_MODULE)
  set(python_package lib/tavex-gps/python/tavex_gps)
  list(APPEND expected ${python_package}/${PYTHON_MODULE} ${python_package}/__init__.py ${python_package}/_native.pyi
       ${python_package}/py.typed ${python_package}/lib lib/python3/dist-packages/tavex-gps.pth)
endif()
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()

# Away from the build tree, so that only what was installed can be found.
set(moved ${WORK}/elsewhere)
file(RENAME ${prefix} ${moved})
file(WRITE ${WORK}/objects.txt "object part-1\nVPGlobal 84 0b 00\nVPMesh 84 01 ff 80 00\nVPLine 84 18 04 06\n")
execute_process(COMMAND ${moved}/bin/tavex-gps save ${WORK}/objects.txt OUTPUT_FILE ${WORK}/model.xml
                ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed save failed (${status}): ${errors}")
endif()
execute_process(COMMAND ${moved}/bin/tavex-gps load ${WORK}/model.xml OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed load failed (${status}): ${errors}")
endif()
set(expected_listing "object part-1\nVPGlobal 84 0b 00\nVPMesh 84 01 ff 80 00\nVPLine 84 18 04 06\n")
if(NOT listing STREQUAL expected_listing)
  message(FATAL_ERROR "the installed save | load gave:\n${listing}\nexpected:\n${expected_listing}")
endif()
execute_process(COMMAND ${XMLLINT} --noout --schema ${moved}/share/tavex-gps/schema/SavedDocument.xsd ${WORK}/model.xml
                OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the saved document is not valid against the installed schemas (${status}): ${errors}")
endif()
if(HOST)
  tavex_run_plain_host(${moved}/lib/tavex-gps/lib/${PLUGIN})
endif()
file(REMOVE_RECURSE ${WORK})
