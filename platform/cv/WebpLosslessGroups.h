#pragma once
// What a lossless WebP stream makes its decoder allocate before any pixel is decoded: the prefix
// code tables of every group its entropy image uses.

#include <cstdio>

// The bytes the WebP decoder allocates for the prefix-code groups of the lossless image stream in
// `file` at `offset` (`length` bytes on, the stream's own header already read), for a picture of
// `width` x `height`: its tables, group records and the mapping of the used groups, sized as the
// decoder sizes them once it has read the transforms, the colour cache and the entropy image.
// -1 when the stream cannot be followed that far (the decoder fails on it too), or its entropy image
// is larger than this reader decodes (more than 2^20 blocks; the format's own encoder keeps it
// under 2,600). Reads the stream in small pieces and holds under 2 MB itself.
long long WebpLosslessGroupTableBytes(std::FILE* file, long long offset, long long length, int width, int height);
