# Libraries of the simulated firmware (the host side only).
pkg_check_modules(HOST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(hostfw PUBLIC PkgConfig::HOST_PNG)
pkg_check_modules(HOST_CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
target_link_libraries(hostfw PUBLIC PkgConfig::HOST_CRYPTO)
# The LZMA SDK (Debian's lzma-dev ships it as sources): its encoder makes the
# compressed sections of the test firmware images (host/flash).
set(LZMA_SDK_DIR /usr/include/lzma)
add_library(host_lzma_encoder OBJECT ${LZMA_SDK_DIR}/LzmaEnc.c ${LZMA_SDK_DIR}/LzFind.c)
set_target_properties(host_lzma_encoder PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_definitions(host_lzma_encoder PRIVATE _7ZIP_ST)
target_compile_options(host_lzma_encoder PRIVATE -w)
target_sources(hostfw PRIVATE $<TARGET_OBJECTS:host_lzma_encoder>)
