# Plants a DLL that ends any process that loads it under the names of the DLLs tavex-gps.exe loads:
# xmllite.dll beside the program and in the current directory, the plug-in and the framework in the
# current directory. The program must load none of them and read the example as ever. As a check
# of the check, a copy of the program whose framework is the planted DLL must end with status 99.
# Wine is told to prefer a DLL it finds over its own (WINEDLLOVERRIDES), as Windows does.
#   cmake -DPROGRAM=EXE -DPLUGIN=DLL -DFRAMEWORK=DLL -DPLANTED=DLL -DWORK=DIR "-DEMULATOR=LIST"
#         -DEXAMPLES=DIR -P CheckPlantedLibraries.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/program" "${WORK}/current" "${WORK}/control")
file(COPY "${PROGRAM}" "${PLUGIN}" "${FRAMEWORK}" DESTINATION "${WORK}/program")
get_filename_component(plugin_name "${PLUGIN}" NAME)
get_filename_component(framework_name "${FRAMEWORK}" NAME)
foreach(place program/xmllite.dll current/xmllite.dll current/${plugin_name} current/${framework_name}
              control/${framework_name})
  configure_file("${PLANTED}" "${WORK}/${place}" COPYONLY)
endforeach()
file(COPY "${PROGRAM}" "${PLUGIN}" DESTINATION "${WORK}/control")

set(ENV{WINEDLLOVERRIDES} "xmllite=n,b")
get_filename_component(program_name "${PROGRAM}" NAME)
execute_process(COMMAND ${EMULATOR} "${WORK}/control/${program_name}" widths WORKING_DIRECTORY "${WORK}/control"
                OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 99)
  message(FATAL_ERROR "the planted DLL, loaded as the framework, did not end the program (status ${status})")
endif()
execute_process(COMMAND ${EMULATOR} "${WORK}/program/${program_name}" load "${EXAMPLES}/model.tavex.xml"
                WORKING_DIRECTORY "${WORK}/current" OUTPUT_VARIABLE loaded ERROR_VARIABLE errors RESULT_VARIABLE status)
file(READ "${EXAMPLES}/expected/model.loaded.txt" expected)
if(NOT status EQUAL 0 OR NOT loaded STREQUAL expected)
  message(FATAL_ERROR "with planted DLLs the program loads the example otherwise (status ${status}):\n${errors}")
endif()
message(STATUS "no planted DLL was loaded")
