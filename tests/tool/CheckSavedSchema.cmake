# Saves a listing with the built program and validates the whole document with xmllint, a parser
# that is not ours, against the schema of a saved document:
#   cmake -DTOOL=tavex-gps -DXMLLINT=xmllint -DLISTING=FILE -DSCHEMA=SavedDocument.xsd -DWORK=DIR -P CheckSavedSchema.cmake
if(NOT XMLLINT)
  message(FATAL_ERROR "xmllint was not found when the build was configured; install libxml2-utils and configure again")
endif()
file(MAKE_DIRECTORY "${WORK}")
set(document "${WORK}/saved.xml")
execute_process(COMMAND "${TOOL}" save "${LISTING}" OUTPUT_FILE "${document}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tavex-gps save ${LISTING} exited with ${status}")
endif()
execute_process(COMMAND "${XMLLINT}" --noout --nonet --schema "${SCHEMA}" "${document}"
                RESULT_VARIABLE status ERROR_VARIABLE report)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the document saved from ${LISTING} does not validate:\n${report}")
endif()
message(STATUS "${report}")
