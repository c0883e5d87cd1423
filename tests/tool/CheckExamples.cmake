# Runs tavex-gps on the files in examples/ as the examples' README shows, and compares standard
# output and standard error with the outputs kept in examples/expected/.
# Arguments: -DTOOL=<the built tavex-gps> -DEXAMPLES=<examples folder> -DWORK=<scratch directory>
cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY ${WORK})
set(failures "")

# Runs the tool with ARGS; its standard output goes to WORK/OUTPUT and is compared with
# expected/OUTPUT, its standard error with expected/ERRORS, or must be empty without ERRORS.
function(check_run output)
  cmake_parse_arguments(PARSE_ARGV 1 run "" "ERRORS" "ARGS")
  string(JOIN " " command tavex-gps ${run_ARGS})
  execute_process(COMMAND ${TOOL} ${run_ARGS} WORKING_DIRECTORY ${EXAMPLES} OUTPUT_FILE ${WORK}/${output}
                  ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(APPEND failures "${command}: exit status ${status}: ${errors}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${output} ${EXAMPLES}/expected/${output}
                  RESULT_VARIABLE differs)
  if(differs)
    list(APPEND failures "${command}: standard output differs from expected/${output} (see ${WORK}/${output})")
  endif()
  set(expected_errors "")
  if(run_ERRORS)
    file(READ ${EXAMPLES}/expected/${run_ERRORS} expected_errors)
  endif()
  if(NOT errors STREQUAL expected_errors)
    list(APPEND failures "${command}: standard error was:\n${errors}\nexpected:\n${expected_errors}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

check_run(objects.saved.xml ARGS save objects.txt)
# The load reads what this save wrote, as the README's first command does.
check_run(objects.loaded.txt ARGS load ${WORK}/objects.saved.xml)
check_run(objects.decoded.txt ARGS decode objects.txt)
check_run(model.loaded.txt ARGS load model.tavex.xml ERRORS model.loaded.stderr)
# The report reads the document as load does, with the same messages.
check_run(model.report.html ARGS report model.tavex.xml ERRORS model.loaded.stderr)

if(failures)
  list(JOIN failures "\n" message)
  message(FATAL_ERROR "${message}")
endif()
