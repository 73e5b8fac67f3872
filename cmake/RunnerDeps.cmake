# The runner's window (host/runner/Window.cpp) shows the board's display with
# SDL2 when the build machine has it; without it the runner is headless only.
# Nothing else links SDL2.
pkg_check_modules(RUNNER_SDL2 QUIET IMPORTED_TARGET sdl2)
if(RUNNER_SDL2_FOUND)
  target_link_libraries(setup-run PRIVATE PkgConfig::RUNNER_SDL2)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/host/runner/Window.cpp PROPERTIES
    COMPILE_DEFINITIONS SETUP_RUN_WINDOW=1)
else()
  message(STATUS "SDL2 not found: setup-run is built without its window")
endif()
