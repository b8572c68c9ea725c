#pragma once
// The image library's entries as the application keeps them. They stay NULL
// while the library is not loaded; every caller checks them first.
#include <QString>
#include "components/imageio/imageio.h"

extern PFN_ExpLoadImage g_pfnExpLoadImage;
extern PFN_ExpSaveImage g_pfnExpSaveImage;
extern PFN_ExpDestroyImage g_pfnExpDestroyImage;

// Loads "ImageIO.so" from the program folder only and takes its three entries;
// FALSE (entries left NULL) when the library is missing or lacks one of them.
BOOL LoadImageLibrary(const QString& programDir);
// Unloads the library and clears the entries.
void FreeImageLibrary();
