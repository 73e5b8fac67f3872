/* cairo's feature set in the firmware build: the image surface with the
 * FreeType font backend; no window system, document, script or thread
 * support. */
#ifndef CAIRO_FEATURES_H
#define CAIRO_FEATURES_H

/* Linked statically: the public declarations carry no import attribute
 * under the Microsoft-ABI target. */
#define CAIRO_WIN32_STATIC_BUILD 1

#define CAIRO_HAS_IMAGE_SURFACE 1
#define CAIRO_HAS_RECORDING_SURFACE 1
#define CAIRO_HAS_MIME_SURFACE 1
#define CAIRO_HAS_OBSERVER_SURFACE 1
#define CAIRO_HAS_USER_FONT 1
#define CAIRO_HAS_FT_FONT 1

#endif
