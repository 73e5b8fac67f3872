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

find_program(LLD_LINK lld-link REQUIRED)
set(EFI_IMAGE ${CMAKE_BINARY_DIR}/GraphicalSetup.efi)
add_custom_command(
  OUTPUT ${EFI_IMAGE}
  COMMAND ${LLD_LINK} /nologo /subsystem:efi_boot_service_driver /nodefaultlib
          /entry:_ModuleEntryPoint /machine:x64 /out:${EFI_IMAGE}
          $<TARGET_OBJECTS:setupdrv_obj> $<TARGET_FILE:efi_cairo> $<TARGET_FILE:efi_pixman>
          $<TARGET_FILE:efi_freetype> $<TARGET_FILE:efi_png> $<TARGET_FILE:efi_zlib>
          $<TARGET_FILE:efi_lzma>
  DEPENDS $<TARGET_OBJECTS:setupdrv_obj> ${EFI_THIRD_PARTY_LIBRARIES}
  COMMAND_EXPAND_LISTS
  COMMENT "Linking GraphicalSetup.efi")
add_custom_target(efi ALL DEPENDS ${EFI_IMAGE})
