# Writes OUTPUT: the functions defined in LIBRARIES (a ;-list of static libraries), one name
# a line as the WebAssembly name section spells them (demangled), for ASYNCIFY_REMOVE: the
# drawing code never waits, so it needs none of the instrumentation that lets a wait
# suspend the program. An object file that calls a function matching MAY_WAIT (a regular
# expression: the file readers, whose reads let the page run) is left out whole, since a
# wait can begin under its functions. Run by cmake/web.cmake with -DNM= -DLIBRARIES=
# -DMAY_WAIT= -DOUTPUT=.
execute_process(COMMAND ${NM} -A -C ${LIBRARIES} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not list ${LIBRARIES}")
endif()
string(REPLACE ";" "\\;" symbols "${symbols}")
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
# Each line: "library:object: address kind name" ("library:object: kind name" when undefined).
set(waiting_objects "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+): +U (.+)$")
    set(object "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_2 MATCHES "${MAY_WAIT}")
      list(APPEND waiting_objects "${object}")
    endif()
  endif()
endforeach()
set(names "")
foreach(line IN LISTS lines)
  # Functions only (T global, t local, W weak).
  if(line MATCHES "^([^ ]+): [0-9a-fA-F]* [TtW] (.+)$")
    set(name "${CMAKE_MATCH_2}")
    list(FIND waiting_objects "${CMAKE_MATCH_1}" waits)
    if(waits EQUAL -1)
      string(APPEND names "${name}\n")
    endif()
  endif()
endforeach()
file(WRITE "${OUTPUT}.new" "${names}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
