# tavex_run_plain_host(PLUGIN): opens PLUGIN from the plain C host (HOST, run through EMULATOR if
# given) and, where PYTHON is given, from Python's ctypes, with nothing preloaded and no library
# path; fails the script unless both find the three exports and make a plug-in object.
function(tavex_run_plain_host plugin)
  set(clean_environment ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH --unset=LD_PRELOAD)
  execute_process(COMMAND ${clean_environment} ${EMULATOR} ${HOST} ${plugin}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the plain C host failed (${status}):\n${output}${errors}")
  endif()
  message(STATUS "${output}")
  if(PYTHON)
    set(script [=[
import ctypes, sys
library = ctypes.CDLL(sys.argv[1])
library.KELTavexInitThicknessTable.restype = ctypes.c_uint8
table = (ctypes.c_float * 256)()
assert library.KELTavexInitThicknessTable(table) == 63
assert library.VALTERNE_QORN2_INTERNAL_KELTavexGraphicProperty() == 1
library.KELTavexGraphicPropertyNew.restype = ctypes.c_void_p
assert library.KELTavexGraphicPropertyNew()
print("ctypes opened", sys.argv[1], "widths up to", round(table[63], 3), "mm")
]=])
    execute_process(COMMAND ${clean_environment} ${PYTHON} -c "${script}" ${plugin}
                    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "ctypes failed to open the plug-in (${status}):\n${output}${errors}")
    endif()
    message(STATUS "${output}")
  endif()
endfunction()
