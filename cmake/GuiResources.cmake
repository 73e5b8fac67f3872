# The GUI's resources, for both builds: the embedded font comes from a font
# package of the build machine and is included into the program as it is
# (no font file is kept in the repository).
find_file(SETUP_EMBEDDED_FONT_FILE DejaVuSans.ttf
  PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
if(NOT SETUP_EMBEDDED_FONT_FILE)
  message(FATAL_ERROR "DejaVuSans.ttf not found: install fonts-dejavu-core (scripts/bootstrap.sh)")
endif()
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/fonts/EmbeddedFont.cpp PROPERTIES
  COMPILE_DEFINITIONS "SETUP_EMBEDDED_FONT=\"${SETUP_EMBEDDED_FONT_FILE}\""
  OBJECT_DEPENDS ${SETUP_EMBEDDED_FONT_FILE})

if(SETUP_EFI)
  return()
endif()

# ---- Host build: the sample board's GUI resources -------------------------------
# The font files the board puts into its volume under the front end's font
# GUIDs: Latin and Cyrillic, its bold face, and the CJK fallback.
find_file(SETUP_FONT_SANS_BOLD DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
find_file(SETUP_FONT_CJK DroidSansFallbackFull.ttf PATHS /usr/share/fonts/truetype/droid NO_DEFAULT_PATH)
if(NOT SETUP_FONT_SANS_BOLD OR NOT SETUP_FONT_CJK)
  message(FATAL_ERROR "font files missing: install fonts-dejavu-core and fonts-droid-fallback (scripts/bootstrap.sh)")
endif()
set(GUI_RESOURCE_DIR ${CMAKE_BINARY_DIR}/resources)
target_compile_definitions(hostfw PRIVATE
  "SETUP_GUI_RESOURCE_DIR=\"${GUI_RESOURCE_DIR}\""
  "SETUP_FONT_FILES=\"${SETUP_EMBEDDED_FONT_FILE}\",\"${SETUP_FONT_SANS_BOLD}\",\"${SETUP_FONT_CJK}\"")

# The artwork generator draws with the drawing layer; its output is the
# board's image resource file and the files of the board's own volume.
file(GLOB RESGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/resgen/*.cpp)
add_executable(gui-resgen ${RESGEN_SOURCES})
target_link_libraries(gui-resgen PRIVATE setupdrv hostfw)
add_custom_command(
  OUTPUT ${GUI_RESOURCE_DIR}/GuiImages.bin ${GUI_RESOURCE_DIR}/volume/invalid.png
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:gui-resgen> ${GUI_RESOURCE_DIR}
  DEPENDS gui-resgen
  COMMENT "Drawing the GUI's images")
add_custom_target(gui_resources ALL DEPENDS ${GUI_RESOURCE_DIR}/GuiImages.bin)
