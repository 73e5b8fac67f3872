# The PE32+ boot-service driver: every product source, freestanding, for the
# UEFI target, linked with lld-link.
set(EFI_FLAGS
  --target=x86_64-unknown-windows -ffreestanding -fno-exceptions -fno-rtti
  -fno-threadsafe-statics -mno-red-zone -mno-stack-arg-probe
  -fno-stack-protector -O2 -DSETUP_FIRMWARE_BUILD=1)

add_library(setupdrv_obj OBJECT ${PRODUCT_SOURCES})
target_include_directories(setupdrv_obj PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
target_compile_options(setupdrv_obj PRIVATE ${PRODUCT_FLAGS} ${EFI_FLAGS} -nostdinc++)

find_program(LLD_LINK lld-link REQUIRED)
set(EFI_IMAGE ${CMAKE_BINARY_DIR}/GraphicalSetup.efi)
add_custom_command(
  OUTPUT ${EFI_IMAGE}
  COMMAND ${LLD_LINK} /nologo /subsystem:efi_boot_service_driver /nodefaultlib
          /entry:_ModuleEntryPoint /machine:x64 /out:${EFI_IMAGE}
          $<TARGET_OBJECTS:setupdrv_obj>
  DEPENDS $<TARGET_OBJECTS:setupdrv_obj>
  COMMAND_EXPAND_LISTS
  COMMENT "Linking GraphicalSetup.efi")
add_custom_target(efi ALL DEPENDS ${EFI_IMAGE})
