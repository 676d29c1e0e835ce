# Writes OUTPUT: the functions defined in LIBRARIES (a ;-list of static libraries), one name
# a line as the WebAssembly name section spells them (demangled), for ASYNCIFY_REMOVE: the
# drawing code never waits, so it needs none of the instrumentation that lets a wait
# suspend the program. Run by cmake/web.cmake with -DNM= -DLIBRARIES= -DOUTPUT=.
execute_process(COMMAND ${NM} -C --defined-only ${LIBRARIES} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not list ${LIBRARIES}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names "")
foreach(line IN LISTS lines)
  # "address T name": functions only (T global, t local, W weak).
  if(line MATCHES "^[0-9a-fA-F]* [TtW] (.+)$")
    string(APPEND names "${CMAKE_MATCH_1}\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}.new" "${names}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
