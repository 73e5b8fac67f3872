/* zlib includes this for its gz* file functions, which the firmware build
 * does not compile; inflate and the checksums need nothing from it. */
