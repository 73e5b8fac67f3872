# Third-party libraries of the driver.  Each is included by exactly one
# product module, which wraps it: cairo, pixman and FreeType by the drawing
# layer (gui/gfx), libpng by the image loader's PNG decoder (gui/image), the
# LZMA SDK's decoder by the firmware image search (update/flash).
pkg_check_modules(PRODUCT_GFX REQUIRED IMPORTED_TARGET cairo pixman-1 freetype2 libpng)
target_link_libraries(setupdrv PRIVATE PkgConfig::PRODUCT_GFX)
add_library(product_lzma OBJECT ${LZMA_SDK_DIR}/LzmaDec.c)
set_target_properties(product_lzma PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(product_lzma PRIVATE -w)
target_sources(setupdrv PRIVATE $<TARGET_OBJECTS:product_lzma>)

# The GUI's resources: the embedded font and the sample board's image file.
include(${CMAKE_SOURCE_DIR}/cmake/GuiResources.cmake)
