// Includes one header named at build time: the layer tests build it against one library's
// include paths to see whether that library can reach the header.
#include BRUMVIK_PROBE_HEADER
