/* The LZMA SDK decoder's header as the firmware build sees it: the SDK's
 * Windows branch would pull in the platform headers for types the decoder
 * never uses, so the header is read as on any other target. */
#pragma push_macro("_WIN32")
#undef _WIN32
#include_next <lzma/LzmaDec.h>
#pragma pop_macro("_WIN32")
