# The sample board's setup data: setup-blobgen runs the engine's parser over
# the board's forms at build time and writes the blob that the board puts
# into the driver's firmware file.
set(SETUP_SAMPLE_BLOB_FILE ${CMAKE_BINARY_DIR}/resources/SampleSetupData.bin)
target_compile_definitions(hostfw PRIVATE "SETUP_SAMPLE_BLOB_FILE=\"${SETUP_SAMPLE_BLOB_FILE}\"")

file(GLOB BLOBGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/blobgen/*.cpp)
add_executable(setup-blobgen ${BLOBGEN_SOURCES})
target_link_libraries(setup-blobgen PRIVATE setupdrv hostfw)
add_custom_command(
  OUTPUT ${SETUP_SAMPLE_BLOB_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:setup-blobgen> ${SETUP_SAMPLE_BLOB_FILE}
  DEPENDS setup-blobgen
  COMMENT "Compiling the sample board's setup data")
add_custom_target(setup_blob ALL DEPENDS ${SETUP_SAMPLE_BLOB_FILE})
add_dependencies(setup-run setup_blob)
if(TARGET testsupport)
  add_dependencies(testsupport setup_blob)
endif()
