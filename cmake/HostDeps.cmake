# Libraries of the simulated firmware (the host side only).
pkg_check_modules(HOST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(hostfw PUBLIC PkgConfig::HOST_PNG)
pkg_check_modules(HOST_CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
target_link_libraries(hostfw PUBLIC PkgConfig::HOST_CRYPTO)
