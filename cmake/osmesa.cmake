# Benchmark-only dependency of the rasterizer: Mesa's off-screen renderer (OSMesa), the
# software peer that bench/bench_raster.cpp draws the same triangles with. The program and
# the tests never link it.
if(VRK_BUILD_BENCH)
  pkg_check_modules(VRK_OSMESA QUIET IMPORTED_TARGET osmesa)
  if(VRK_OSMESA_FOUND)
    add_library(vrk_bench_extra INTERFACE)
    target_link_libraries(vrk_bench_extra INTERFACE PkgConfig::VRK_OSMESA)
    target_compile_definitions(vrk_bench_extra INTERFACE VRK_HAVE_OSMESA=1)
  else()
    message(STATUS "OSMesa not found: the rasterizer benchmark runs without its Mesa peer")
  endif()
endif()
