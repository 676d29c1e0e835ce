# The browser build, configured through Emscripten's CMake wrapper (scripts/web.sh runs
# `emcmake cmake` with the cache values below): the libraries it links come from
# VRK_WEB_DEPS (zlib, libpng, libopenmpt and SDL2, built for the browser by scripts/web.sh),
# and the generated data set from VRK_WEB_DATA is packed beside the program.
set(VRK_WEB_DEPS "" CACHE PATH "prefix of the libraries built for the browser (include/, lib/)")
set(VRK_WEB_DATA "" CACHE PATH "the generated data set packed into the page as /data")
set(VRK_WEB_SIMD ON CACHE BOOL "WebAssembly SIMD: the SSE2 kernels through Emscripten's SSE headers")
# Measured: whole-program instrumentation costs the show about an eighth of its processor
# time in node; leaving the drawing layers out gained nothing measurable, so by default every
# function is instrumented and no list can go wrong.
set(VRK_WEB_NEVER_WAITS "" CACHE STRING
    "layers whose functions never wait, left out of ASYNCIFY's instrumentation (empty: none)")
# Functions under which a wait can begin: reading a file lets the page run.
set(VRK_WEB_MAY_WAIT "DosFile|vrk_load" CACHE STRING
    "regular expression: an object file calling a matching function stays instrumented")
set(VRK_WEB_WAIT_CHECKS ON CACHE BOOL
    "a wait reached through a function left out of ASYNCIFY's instrumentation stops the program")
if(NOT VRK_WEB_DEPS OR NOT VRK_WEB_DATA)
  message(FATAL_ERROR "the browser build needs -DVRK_WEB_DEPS=... and -DVRK_WEB_DATA=... (scripts/web.sh gives them)")
endif()

# C++ exceptions are thrown and caught as natively (libopenmpt's C interface catches them too).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
if(VRK_WEB_SIMD)
  add_compile_options(-msimd128 -msse2)
endif()
# Pictures in true colour are reduced without libimagequant in the browser (a fixed palette).
add_compile_definitions(VRK_NO_IMAGEQUANT)

function(vrk_web_library name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${VRK_WEB_DEPS}/lib/${file}"
                        INTERFACE_INCLUDE_DIRECTORIES "${VRK_WEB_DEPS}/include;${ARGN}")
endfunction()
vrk_web_library(ZLIB::ZLIB libz.a)
vrk_web_library(PNG::PNG libpng.a)
target_link_libraries(PNG::PNG INTERFACE ZLIB::ZLIB)
vrk_web_library(PkgConfig::OPENMPT libopenmpt.a)
vrk_web_library(SDL2::SDL2 libSDL2.a "${VRK_WEB_DEPS}/include/SDL2")
add_library(PkgConfig::IMAGEQUANT INTERFACE IMPORTED GLOBAL)

# The link of the page's program: the runtime's sleep and the program's own wait (pageWait in
# host_time_page.cpp) suspend the program through ASYNCIFY. Its instrumentation (code after
# every call that might reach a wait, to unwind and rewind the stack) can leave out the
# functions of the layers VRK_WEB_NEVER_WAITS names (e.g. "raster;effects", whose drawing
# calls through its routine slots only into itself), but for their object files that read
# files. The list is made from the libraries themselves (cmake/web_never_waits.cmake), so it
# follows the code, and VRK_WEB_WAIT_CHECKS makes a wrong entry stop the program loudly.
function(vrk_web_link target)
  # The runtime's functions the page's own JavaScript calls (web/library-functions.txt).
  target_link_options(${target} PRIVATE -sASYNCIFY -sASYNCIFY_IMPORTS=pageWait
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -lnodefs.js
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-functions.txt"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${VRK_WEB_DATA}@/data")
  if(VRK_WEB_NEVER_WAITS)
    set(list ${CMAKE_BINARY_DIR}/never-waits.txt)
    set(libraries "")
    foreach(layer ${VRK_WEB_NEVER_WAITS})
      list(APPEND libraries $<TARGET_FILE:vrk_${layer}>)
    endforeach()
    add_custom_command(OUTPUT ${list}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} "-DLIBRARIES=${libraries}" "-DMAY_WAIT=${VRK_WEB_MAY_WAIT}"
              -DOUTPUT=${list}
              -P ${CMAKE_SOURCE_DIR}/cmake/web_never_waits.cmake
      DEPENDS ${CMAKE_SOURCE_DIR}/cmake/web_never_waits.cmake ${libraries}
      COMMENT "Functions that never wait" VERBATIM)
    add_custom_target(${target}_never_waits DEPENDS ${list})
    add_dependencies(${target} ${target}_never_waits)
    target_link_options(${target} PRIVATE "-sASYNCIFY_REMOVE=@${list}")
    if(VRK_WEB_WAIT_CHECKS)
      # After every call in a function left out, a check that no wait began under it: a wait
      # reached there could not suspend the program, which would go on with the wait's state
      # unfinished; the check stops it at once with "unreachable" (the node test and the page
      # fail) instead.
      target_link_options(${target} PRIVATE -sBINARYEN_EXTRA_PASSES=--pass-arg=asyncify-asserts)
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list})
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js"
               "${CMAKE_SOURCE_DIR}/web/library-functions.txt"
               "${VRK_WEB_DATA}/.generated")
endfunction()
