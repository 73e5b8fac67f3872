# The third-party libraries of the firmware image, compiled for the UEFI
# target from the Debian source packages of the installed -dev packages
# (scripts/bootstrap.sh efi unpacks them into build/third_party/), each a
# static library from an explicit list of sources with configuration headers
# of cmake/efi/config/ in place of the configure results.  Under them lies
# the freestanding C runtime of engine/rtl/efi/libc/.
#
# Product sources see the public headers as the host build shows Debian's:
# <cairo.h>, <cairo-ft.h>, <pixman.h>, <ft2build.h>, <png.h>, <zlib.h>,
# <lzma/LzmaDec.h> and <uthash.h>.  Included by cmake/Efi.cmake; defines
# EFI_THIRD_PARTY_LIBRARIES and EFI_THIRD_PARTY_INCLUDES.

set(TP_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/build/third_party)
set(TP_CONFIG ${CMAKE_SOURCE_DIR}/cmake/efi/config)
set(TP_STAGE ${CMAKE_BINARY_DIR}/third_party/include)
set(TP_LIBC_INCLUDE ${CMAKE_SOURCE_DIR}/engine/rtl/efi/libc/include)
set(TP_LZMA_SDK /usr/include/lzma)

# ---- Sources ------------------------------------------------------------------
set(TP_PACKAGES cairo pixman freetype libpng1.6 zlib)
set(tp_missing)
foreach(package ${TP_PACKAGES})
  if(NOT EXISTS ${TP_SOURCE_ROOT}/${package}/.debian-version)
    list(APPEND tp_missing ${package})
  endif()
endforeach()
if(tp_missing)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/bootstrap.sh efi RESULT_VARIABLE tp_fetch)
  if(NOT tp_fetch EQUAL 0)
    message(FATAL_ERROR "third-party sources missing (${tp_missing}); scripts/bootstrap.sh efi could not fetch them")
  endif()
endif()
if(NOT EXISTS ${TP_LZMA_SDK}/LzmaDec.c)
  message(FATAL_ERROR "the LZMA SDK decoder (${TP_LZMA_SDK}/LzmaDec.c) is missing: install lzma-dev")
endif()
foreach(package ${TP_PACKAGES})
  file(STRINGS ${TP_SOURCE_ROOT}/${package}/.debian-version tp_version LIMIT_COUNT 2)
  list(GET tp_version -1 tp_version)
  list(APPEND tp_versions "${package} ${tp_version}")
endforeach()
message(STATUS "Firmware third-party libraries: ${tp_versions}")

set(TP_CAIRO ${TP_SOURCE_ROOT}/cairo)
set(TP_PIXMAN ${TP_SOURCE_ROOT}/pixman)
set(TP_FREETYPE ${TP_SOURCE_ROOT}/freetype)
set(TP_PNG ${TP_SOURCE_ROOT}/libpng1.6)
set(TP_ZLIB ${TP_SOURCE_ROOT}/zlib)

# ---- Public headers, laid out as Debian installs them ----------------------------
function(tp_stage destination)
  foreach(file ${ARGN})
    get_filename_component(name ${file} NAME)
    configure_file(${file} ${TP_STAGE}/${destination}/${name} COPYONLY)
  endforeach()
endfunction()

tp_stage(cairo ${TP_CAIRO}/src/cairo.h ${TP_CAIRO}/src/cairo-deprecated.h ${TP_CAIRO}/src/cairo-ft.h
         ${TP_CAIRO}/cairo-version.h ${TP_CONFIG}/cairo/cairo-features.h)
set(PIXMAN_VERSION_MAJOR 0)
set(PIXMAN_VERSION_MINOR 42)
set(PIXMAN_VERSION_MICRO 2)
configure_file(${TP_PIXMAN}/pixman/pixman-version.h.in ${TP_STAGE}/pixman-1/pixman-version.h @ONLY)
tp_stage(pixman-1 ${TP_PIXMAN}/pixman/pixman.h)
file(GLOB_RECURSE tp_ft_headers RELATIVE ${TP_FREETYPE}/include ${TP_FREETYPE}/include/*.h)
foreach(header ${tp_ft_headers})
  if(EXISTS ${TP_CONFIG}/freetype/${header})
    configure_file(${TP_CONFIG}/freetype/${header} ${TP_STAGE}/freetype2/${header} COPYONLY)
  else()
    configure_file(${TP_FREETYPE}/include/${header} ${TP_STAGE}/freetype2/${header} COPYONLY)
  endif()
endforeach()
tp_stage(. ${TP_PNG}/png.h ${TP_PNG}/pngconf.h ${TP_CONFIG}/libpng/pnglibconf.h
         ${TP_ZLIB}/zlib.h ${TP_ZLIB}/zconf.h /usr/include/uthash.h)
tp_stage(lzma-sdk/lzma ${TP_LZMA_SDK}/LzmaDec.h ${TP_LZMA_SDK}/Types.h)

set(EFI_THIRD_PARTY_INCLUDES
  ${TP_LIBC_INCLUDE} ${TP_STAGE}/cairo ${TP_STAGE}/pixman-1 ${TP_STAGE}/freetype2 ${TP_STAGE}
  ${TP_CONFIG}/lzma ${TP_STAGE}/lzma-sdk)

# ---- Compile flags -------------------------------------------------------------------
# The product's firmware flags, but hosted as far as the compiler's own
# knowledge of the C library goes (calls of memcpy, floor, ... may be
# inlined), with no header from outside the C runtime; the libraries' own
# warnings are not ours to fix.  The target's _WIN32 would promise them the
# Windows API: they are built as for any other target (the public headers
# declare the same interface either way on x64).
find_program(LLVM_AR NAMES llvm-ar llvm-ar-14 REQUIRED)
find_program(LLVM_RANLIB NAMES llvm-ranlib llvm-ranlib-14 REQUIRED)
set(CMAKE_AR ${LLVM_AR})
set(CMAKE_RANLIB ${LLVM_RANLIB})

# The toolchain's generic platform knows neither the target option nor
# system include directories nor dependency files for clang; without the
# last, a changed header would rebuild nothing.
set(CMAKE_INCLUDE_SYSTEM_FLAG_C "-isystem ")
set(CMAKE_INCLUDE_SYSTEM_FLAG_CXX "-isystem ")
set(CMAKE_DEPFILE_FLAGS_C "-MD -MT <DEP_TARGET> -MF <DEP_FILE>")
set(CMAKE_DEPFILE_FLAGS_CXX "-MD -MT <DEP_TARGET> -MF <DEP_FILE>")
# One section per function and object lets the linker drop what the
# product never reaches.
set(TP_FLAGS
  --target=x86_64-unknown-windows -U_WIN32 -U_WIN64 -nostdlibinc
  -mno-red-zone -mno-stack-arg-probe -fno-stack-protector -O2 -w
  -ffunction-sections -fdata-sections -DNDEBUG -DSETUP_FIRMWARE_BUILD=1)

find_program(LLVM_OBJCOPY NAMES llvm-objcopy llvm-objcopy-14 REQUIRED)

function(tp_library name)
  cmake_parse_arguments(TP "" "" "SOURCES;INCLUDES;DEFINES" ${ARGN})
  add_library(${name} STATIC ${TP_SOURCES})
  target_compile_options(${name} PRIVATE ${TP_FLAGS})
  target_include_directories(${name} PRIVATE ${TP_INCLUDES})
  target_include_directories(${name} SYSTEM PRIVATE ${EFI_THIRD_PARTY_INCLUDES})
  target_compile_definitions(${name} PRIVATE ${TP_DEFINES})
  set_target_properties(${name} PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
  # A library's export attributes (cairo marks its API dllexport for this
  # target) become linker directives of its objects; a driver exports
  # nothing, so they go.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${LLVM_OBJCOPY} --remove-section=.drectve $<TARGET_FILE:${name}>)
endfunction()

function(tp_sources variable directory)
  set(list)
  foreach(file ${ARGN})
    list(APPEND list ${directory}/${file})
  endforeach()
  set(${variable} ${list} PARENT_SCOPE)
endfunction()

# ---- zlib: inflate and the checksums libpng uses --------------------------------------
tp_sources(zlib_sources ${TP_ZLIB} adler32.c crc32.c inffast.c inflate.c inftrees.c zutil.c)
tp_library(efi_zlib SOURCES ${zlib_sources} INCLUDES ${TP_CONFIG}/zlib ${TP_ZLIB})

# ---- libpng: the read side ---------------------------------------------------------
tp_sources(png_sources ${TP_PNG}
  png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c)
tp_library(efi_png SOURCES ${png_sources} INCLUDES ${TP_PNG})

# ---- FreeType: TrueType driver, sfnt, auto-hinter, smooth rasterizer --------------------
tp_sources(ft_sources ${TP_FREETYPE}/src
  base/ftsystem.c base/ftinit.c base/ftdebug.c base/ftbase.c base/ftbbox.c base/ftbitmap.c
  base/ftglyph.c base/ftmm.c base/ftsynth.c
  sfnt/sfnt.c truetype/truetype.c autofit/autofit.c smooth/smooth.c)
tp_library(efi_freetype SOURCES ${ft_sources} DEFINES FT2_BUILD_LIBRARY)

# ---- pixman: the generic C implementation --------------------------------------------
tp_sources(pixman_sources ${TP_PIXMAN}/pixman
  pixman.c pixman-access.c pixman-access-accessors.c pixman-bits-image.c pixman-combine32.c
  pixman-combine-float.c pixman-conical-gradient.c pixman-edge.c pixman-edge-accessors.c
  pixman-fast-path.c pixman-filter.c pixman-general.c pixman-glyph.c pixman-gradient-walker.c
  pixman-image.c pixman-implementation.c pixman-linear-gradient.c pixman-matrix.c pixman-noop.c
  pixman-radial-gradient.c pixman-region16.c pixman-region32.c pixman-solid-fill.c pixman-timer.c
  pixman-trap.c pixman-utils.c pixman-x86.c pixman-arm.c pixman-mips.c pixman-ppc.c)
tp_library(efi_pixman SOURCES ${pixman_sources}
  INCLUDES ${TP_CONFIG}/pixman ${TP_PIXMAN}/pixman DEFINES HAVE_CONFIG_H)

# ---- cairo: the image surface with FreeType fonts -------------------------------------
tp_sources(cairo_sources ${TP_CAIRO}/src
  cairo-analysis-surface.c cairo-arc.c cairo-array.c cairo-atomic.c cairo-base64-stream.c
  cairo-base85-stream.c cairo-bentley-ottmann-rectangular.c cairo-bentley-ottmann-rectilinear.c
  cairo-bentley-ottmann.c cairo-botor-scan-converter.c cairo-boxes-intersect.c cairo-boxes.c
  cairo-cache.c cairo-clip-boxes.c cairo-clip-polygon.c cairo-clip-region.c cairo-clip-surface.c
  cairo-clip-tor-scan-converter.c cairo-clip.c cairo-color.c cairo-composite-rectangles.c
  cairo-compositor.c cairo-contour.c cairo-damage.c cairo-debug.c cairo-default-context.c
  cairo-device.c cairo-error.c cairo-fallback-compositor.c cairo-fixed.c
  cairo-font-face-twin-data.c cairo-font-face-twin.c cairo-font-face.c cairo-font-options.c
  cairo-freed-pool.c cairo-freelist.c cairo-gstate.c cairo-hash.c cairo-hull.c
  cairo-image-compositor.c cairo-image-info.c cairo-image-source.c cairo-image-surface.c
  cairo-line.c cairo-lzw.c cairo-mask-compositor.c cairo-matrix.c cairo-mempool.c
  cairo-mesh-pattern-rasterizer.c cairo-misc.c cairo-mono-scan-converter.c cairo-mutex.c
  cairo-no-compositor.c cairo-observer.c cairo-output-stream.c cairo-paginated-surface.c
  cairo-path-bounds.c cairo-path-fill.c cairo-path-fixed.c cairo-path-in-fill.c
  cairo-path-stroke-boxes.c cairo-path-stroke-polygon.c cairo-path-stroke-traps.c
  cairo-path-stroke-tristrip.c cairo-path-stroke.c cairo-path.c cairo-pattern.c cairo-pen.c
  cairo-polygon-intersect.c cairo-polygon-reduce.c cairo-polygon.c cairo-raster-source-pattern.c
  cairo-recording-surface.c cairo-rectangle.c cairo-rectangular-scan-converter.c cairo-region.c
  cairo-rtree.c cairo-scaled-font.c cairo-shape-mask-compositor.c cairo-slope.c
  cairo-spans-compositor.c cairo-spans.c cairo-spline.c cairo-stroke-dash.c cairo-stroke-style.c
  cairo-surface-clipper.c cairo-surface-fallback.c cairo-surface-observer.c cairo-surface-offset.c
  cairo-surface-snapshot.c cairo-surface-subsurface.c cairo-surface-wrapper.c cairo-surface.c
  cairo-time.c cairo-tor-scan-converter.c cairo-tor22-scan-converter.c cairo-toy-font-face.c
  cairo-traps-compositor.c cairo-traps.c cairo-tristrip.c cairo-unicode.c cairo-user-font.c
  cairo-version.c cairo-wideint.c cairo.c cairo-ft-font.c)
tp_library(efi_cairo SOURCES ${cairo_sources}
  INCLUDES ${TP_CONFIG}/cairo ${TP_CAIRO}/src DEFINES HAVE_CONFIG_H)

# ---- The LZMA SDK decoder ----------------------------------------------------------
tp_library(efi_lzma SOURCES ${TP_LZMA_SDK}/LzmaDec.c)

set(EFI_THIRD_PARTY_LIBRARIES efi_cairo efi_pixman efi_freetype efi_png efi_zlib efi_lzma)
