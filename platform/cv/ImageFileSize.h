#pragma once
// The size of the picture in an image file, read from the file's header alone: nothing is decoded
// and no buffer of the picture's size is made, so a caller can refuse a picture before asking the
// decoder for it.

// For the formats that cvLoadImage decodes and that are recognised here by their signature (PNG,
// JPEG, BMP, TIFF, WebP, the portable any-maps PBM/PGM/PPM/PAM/PFM, Sun raster, Radiance HDR,
// JPEG 2000, OpenEXR): true with the width and height the decoder will make (of the first picture of a
// file holding several). False when the file cannot be read, is not recognised, or its header is
// cut short or gives no size; the decoder then decides whether it is a picture.
bool ReadImageFileSize(const char* path, long long* width, long long* height);
