# The PE32+ boot-service driver: every product source, freestanding, for the
# UEFI target, linked with lld-link.
set(EFI_FLAGS
  --target=x86_64-unknown-windows -ffreestanding -fno-exceptions -fno-rtti
  -fno-threadsafe-statics -mno-red-zone -mno-stack-arg-probe
  -fno-stack-protector -O2 -DSETUP_FIRMWARE_BUILD=1)

# The third-party libraries and the C runtime under them; the GUI's
# resources (the embedded font) as the host build has them.
include(cmake/efi/ThirdParty.cmake)
include(cmake/GuiResources.cmake OPTIONAL)

add_library(setupdrv_obj OBJECT ${PRODUCT_SOURCES})
target_include_directories(setupdrv_obj PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
target_include_directories(setupdrv_obj SYSTEM PRIVATE ${EFI_THIRD_PARTY_INCLUDES})
target_compile_options(setupdrv_obj PRIVATE ${PRODUCT_FLAGS} ${EFI_FLAGS} -nostdinc++)

# The driver's HII package list goes into the image's resource section (type
# "HII"), where the platform's loader finds it and installs it on the image
# handle.  A small tool of the build machine writes it from the string tables.
find_program(HOST_CXX NAMES clang++ c++ REQUIRED)
find_program(LLVM_RC NAMES llvm-rc llvm-rc-14 REQUIRED)
set(PACKAGE_TOOL ${CMAKE_BINARY_DIR}/make-driver-package-list)
set(PACKAGE_TOOL_SOURCES
  ${CMAKE_SOURCE_DIR}/host/tools/MakeDriverPackageList.cpp
  ${CMAKE_SOURCE_DIR}/host/board/DriverStrings.cpp
  ${CMAKE_SOURCE_DIR}/host/hii/StringPackages.cpp)
add_custom_command(
  OUTPUT ${PACKAGE_TOOL}
  COMMAND ${HOST_CXX} -std=c++17 -O1 -I${CMAKE_SOURCE_DIR}/include -I${CMAKE_SOURCE_DIR} ${PACKAGE_TOOL_SOURCES}
          -o ${PACKAGE_TOOL}
  DEPENDS ${PACKAGE_TOOL_SOURCES} ${CMAKE_SOURCE_DIR}/resources/strings/SetupStrings.def
          ${CMAKE_SOURCE_DIR}/resources/strings/BoardToolStrings.def
          ${CMAKE_SOURCE_DIR}/resources/strings/SetupLanguages.def
  COMMENT "Building the package-list tool")
set(HII_PACKAGE_LIST ${CMAKE_BINARY_DIR}/HiiPackageList.bin)
set(HII_RESOURCE_SCRIPT ${CMAKE_BINARY_DIR}/HiiResource.rc)
set(HII_RESOURCE ${CMAKE_BINARY_DIR}/HiiResource.res)
file(WRITE ${HII_RESOURCE_SCRIPT} "1 HII \"HiiPackageList.bin\"\n")
add_custom_command(
  OUTPUT ${HII_RESOURCE}
  COMMAND ${PACKAGE_TOOL} ${HII_PACKAGE_LIST}
  # Relative names: on a Unix host llvm-rc reads an absolute path such as
  # /c... as one of its own switches.
  COMMAND ${LLVM_RC} /nologo /fo HiiResource.res HiiResource.rc
  DEPENDS ${PACKAGE_TOOL}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Writing the driver's HII resource")

find_program(LLD_LINK lld-link REQUIRED)
set(EFI_IMAGE ${CMAKE_BINARY_DIR}/GraphicalSetup.efi)
add_custom_command(
  OUTPUT ${EFI_IMAGE}
  COMMAND ${LLD_LINK} /nologo /subsystem:efi_boot_service_driver /nodefaultlib
          /entry:_ModuleEntryPoint /machine:x64 /out:${EFI_IMAGE}
          $<TARGET_OBJECTS:setupdrv_obj> $<TARGET_FILE:efi_cairo> $<TARGET_FILE:efi_pixman>
          $<TARGET_FILE:efi_freetype> $<TARGET_FILE:efi_png> $<TARGET_FILE:efi_zlib>
          $<TARGET_FILE:efi_lzma> ${HII_RESOURCE}
  DEPENDS $<TARGET_OBJECTS:setupdrv_obj> ${EFI_THIRD_PARTY_LIBRARIES} ${HII_RESOURCE}
  COMMAND_EXPAND_LISTS
  COMMENT "Linking GraphicalSetup.efi")
add_custom_target(efi ALL DEPENDS ${EFI_IMAGE})

# The firmware volume real firmware starts the driver from: the driver's
# file with its image and the board's setup-data blob (SETUP_BLOB_FILE,
# compiled by the host build's setup-blobgen), written by a small tool of
# the build machine.
set(SETUP_BLOB_FILE "" CACHE FILEPATH "The setup-data blob that goes into the driver's firmware file")
if(SETUP_BLOB_FILE)
  set(VOLUME_TOOL ${CMAKE_BINARY_DIR}/make-firmware-volume)
  set(VOLUME_TOOL_SOURCES
    ${CMAKE_SOURCE_DIR}/host/tools/MakeFirmwareVolume.cpp
    ${CMAKE_SOURCE_DIR}/host/fv/FirmwareVolumeImage.cpp)
  add_custom_command(
    OUTPUT ${VOLUME_TOOL}
    COMMAND ${HOST_CXX} -std=c++17 -O1 -I${CMAKE_SOURCE_DIR}/include -I${CMAKE_SOURCE_DIR} ${VOLUME_TOOL_SOURCES}
            -o ${VOLUME_TOOL}
    DEPENDS ${VOLUME_TOOL_SOURCES} ${CMAKE_SOURCE_DIR}/host/fv/FirmwareVolumeImage.h
            ${CMAKE_SOURCE_DIR}/host/board/SampleBoard.h ${CMAKE_SOURCE_DIR}/engine/vars/SetupData.h
            ${CMAKE_SOURCE_DIR}/include/uefi/PiFirmwareFile.h
    COMMENT "Building the firmware-volume tool")
  set(EFI_VOLUME ${CMAKE_BINARY_DIR}/GraphicalSetup.fv)
  add_custom_command(
    OUTPUT ${EFI_VOLUME}
    COMMAND ${VOLUME_TOOL} ${EFI_VOLUME} ${EFI_IMAGE} ${SETUP_BLOB_FILE}
    DEPENDS ${VOLUME_TOOL} ${EFI_IMAGE} ${SETUP_BLOB_FILE}
    COMMENT "Writing GraphicalSetup.fv")
  add_custom_target(efi_volume ALL DEPENDS ${EFI_VOLUME})
endif()

# The loader application of the test on real firmware (tests/loader).
file(GLOB LOADER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/loader/*.cpp)
add_library(loader_obj OBJECT ${LOADER_SOURCES})
target_include_directories(loader_obj PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_compile_options(loader_obj PRIVATE ${PRODUCT_FLAGS} ${EFI_FLAGS} -nostdinc++)
set(LOADER_IMAGE ${CMAKE_BINARY_DIR}/Loader.efi)
add_custom_command(
  OUTPUT ${LOADER_IMAGE}
  COMMAND ${LLD_LINK} /nologo /subsystem:efi_application /nodefaultlib /entry:LoaderMain /machine:x64
          /out:${LOADER_IMAGE} $<TARGET_OBJECTS:loader_obj>
  DEPENDS $<TARGET_OBJECTS:loader_obj>
  COMMAND_EXPAND_LISTS
  COMMENT "Linking Loader.efi")
add_custom_target(loader ALL DEPENDS ${LOADER_IMAGE})
