#pragma once
// Reading and writing image files as image records, in the manner of the old OpenCV C interface.
// Decoding and encoding are OpenCV's (imgcodecs); the records are those of the ipl layer.
#include "platform/ipl/Ipl.h"

// Decodes the file at path (UTF-8). With iscolor 1 the result is a 3-channel 8-bit record, bytes
// blue, green, red, rows aligned to 4 bytes, top-left origin, in the file's own row order (an
// orientation tag is not applied). Null when the file is missing, unreadable, truncated or not an
// image, and for any other iscolor (only colour decoding is offered). A JPEG cut short is the one
// exception: its decoder keeps what it could read and fills in the missing rows. Release the
// record with cvReleaseImage. Never throws.
IplImage* cvLoadImage(const char* path, int iscolor);

// Writes the image to path (UTF-8) in the format its extension names: jpg, jpeg, bmp, png, tif or
// tiff, in any letter case. Takes 3- and 4-channel 8-bit records (alpha is dropped: the file holds
// blue, green and red); an attached region limits what is written to region ∩ image. The picture
// is encoded in memory and then replaces the file whole (ReplaceFileWhole), so a failed write
// leaves the old file as it was. 1 on success, 0 on an unknown extension, an image it cannot
// write, a path that is not a regular file or a failed write. Never throws.
int cvSaveImage(const char* path, const IplImage* image);

// Frees the record and its pixels and sets *image to null; nothing when either pointer is null.
void cvReleaseImage(IplImage** image);
