# Third-party libraries of the driver.  Each is included by exactly one
# product module, which wraps it: cairo, pixman and FreeType by the drawing
# layer (gui/gfx), libpng by the image loader's PNG decoder (gui/image).
pkg_check_modules(PRODUCT_GFX REQUIRED IMPORTED_TARGET cairo pixman-1 freetype2 libpng)
target_link_libraries(setupdrv PRIVATE PkgConfig::PRODUCT_GFX)

# The GUI's resources: the embedded font and the sample board's image file.
include(${CMAKE_SOURCE_DIR}/cmake/GuiResources.cmake)
