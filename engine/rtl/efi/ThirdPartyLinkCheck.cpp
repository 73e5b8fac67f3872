// A link check of the firmware image's third-party libraries: one
// reference to the entry points the product's wrappers use, so that a C
// runtime function the libraries need but the runtime lacks fails the
// image's link at once rather than with the first wrapper that calls it.
// The table itself is never read (the linker drops it).
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <lzma/LzmaDec.h>
#include <pixman.h>
#include <png.h>
#include <zlib.h>

#include "engine/rtl/Puff.h"

extern "C" __attribute__((used)) const void *const gThirdPartyLinkCheck[] = {
    // cairo: image surfaces, paths, patterns, clipping, FreeType fonts
    (const void *)&cairo_image_surface_create_for_data,
    (const void *)&cairo_create,
    (const void *)&cairo_arc,
    (const void *)&cairo_curve_to,
    (const void *)&cairo_fill_preserve,
    (const void *)&cairo_stroke,
    (const void *)&cairo_clip,
    (const void *)&cairo_mask_surface,
    (const void *)&cairo_paint_with_alpha,
    (const void *)&cairo_pattern_create_linear,
    (const void *)&cairo_pattern_create_radial,
    (const void *)&cairo_pattern_create_for_surface,
    (const void *)&cairo_pattern_set_filter,
    (const void *)&cairo_ft_font_face_create_for_ft_face,
    (const void *)&cairo_show_glyphs,
    (const void *)&cairo_text_extents,
    (const void *)&cairo_scaled_font_glyph_extents,
    (const void *)&cairo_surface_destroy,
    // pixman
    (const void *)&pixman_image_create_bits,
    (const void *)&pixman_image_composite32,
    (const void *)&pixman_image_unref,
    // FreeType
    (const void *)&FT_Init_FreeType,
    (const void *)&FT_New_Memory_Face,
    (const void *)&FT_Open_Face,
    (const void *)&FT_Set_Pixel_Sizes,
    (const void *)&FT_Set_Char_Size,
    (const void *)&FT_Get_Char_Index,
    (const void *)&FT_Load_Glyph,
    (const void *)&FT_Render_Glyph,
    (const void *)&FT_Get_Kerning,
    (const void *)&FT_Get_Sfnt_Table,
    (const void *)&FT_Outline_Decompose,
    (const void *)&FT_Get_Glyph,
    (const void *)&FT_Bitmap_Convert,
    (const void *)&FT_Done_Face,
    (const void *)&FT_Done_FreeType,
    // libpng, read side
    (const void *)&png_create_read_struct,
    (const void *)&png_set_read_fn,
    (const void *)&png_read_info,
    (const void *)&png_set_expand,
    (const void *)&png_read_update_info,
    (const void *)&png_read_image,
    (const void *)&png_destroy_read_struct,
    (const void *)&png_image_begin_read_from_memory,
    (const void *)&png_image_finish_read,
    // zlib inflate and puff
    (const void *)&inflateInit2_,
    (const void *)&inflate,
    (const void *)&inflateEnd,
    (const void *)&crc32,
    (const void *)&puff,
    // the LZMA decoder
    (const void *)&LzmaDecode,
    (const void *)&LzmaDec_Allocate,
    (const void *)&LzmaDec_DecodeToBuf,
};
