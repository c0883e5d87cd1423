# Copies the plug-in and the framework library into a folder of their own and opens the plug-in
# there from hosts with no C++ code of ours: the plain C host, and Python's ctypes where given.
#   cmake -DHOST=PlainCHost [-DEMULATOR=...] [-DPYTHON=python3] -DLIBRARIES=plugin;framework -DWORK=DIR -P CheckPlainHosts.cmake
# The first library is the plug-in.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RunPlainHost.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/plug-ins)
file(COPY ${LIBRARIES} DESTINATION ${WORK}/plug-ins)
list(GET LIBRARIES 0 plugin)
get_filename_component(plugin ${plugin} NAME)
tavex_run_plain_host(${WORK}/plug-ins/${plugin})
file(REMOVE_RECURSE ${WORK})
