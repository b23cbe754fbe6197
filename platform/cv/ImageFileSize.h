#pragma once
// The size of the picture in an image file, read from the file's header alone: nothing is decoded
// and no buffer of the picture's size is made, so a caller can refuse a picture before asking the
// decoder for it.

// The file's first bytes choose the decoder the way cvLoadImage's codecs choose theirs, and the size
// is read as that decoder reads it (PNG, JPEG, TIFF, WebP and JPEG 2000 through the decoders' own
// libraries; BMP, the portable any-maps PBM/PGM/PPM/PAM/PFM, Sun raster, Radiance HDR and OpenEXR by
// readers of their layouts). True with the width and height the decoder will make (of the first
// picture of a file holding several). False means the picture is to be refused without decoding it:
// the file cannot be read, no decoder takes it, its header is cut short or gives a size the decoder
// refuses too, or the size cannot be told here (DICOM, the formats of the geographic library, OpenEXR
// headers outside the plain single-part layout), since such a decoder could allocate whatever its
// header asks for.
bool ReadImageFileSize(const char* path, long long* width, long long* height);
