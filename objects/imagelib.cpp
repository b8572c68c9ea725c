/*
 * Loads the image library at run time and publishes its three functions through global pointers.
 * The module handle and the pointers change together: all are set after a successful load, and all
 * are null otherwise.
 */
#include "objects/imagelib.h"

#include "platform/library.h"

PFN_ExpLoadImage g_pfnExpLoadImage = nullptr;
PFN_ExpSaveImage g_pfnExpSaveImage = nullptr;
PFN_ExpDestroyImage g_pfnExpDestroyImage = nullptr;

namespace {
HMODULE g_hImageLib = nullptr;
}

BOOL LoadImageLibrary(const QString& programDir)
{
    // Dropping any earlier load first keeps the pointers null on both failure exits below.
    FreeImageLibrary();
    HMODULE h = LoadLibraryFrom(programDir, QString::fromLatin1(kImageLibraryName));
    if (!h)
        return FALSE;
    auto load = GetProcAddressAs<PFN_ExpLoadImage>(h, "ExpLoadImage");
    auto save = GetProcAddressAs<PFN_ExpSaveImage>(h, "ExpSaveImage");
    auto destroy = GetProcAddressAs<PFN_ExpDestroyImage>(h, "ExpDestroyImage");
    if (!load || !save || !destroy) {
        FreeLibrary(h);
        return FALSE;
    }
    g_hImageLib = h;
    g_pfnExpLoadImage = load;
    g_pfnExpSaveImage = save;
    g_pfnExpDestroyImage = destroy;
    return TRUE;
}

void FreeImageLibrary()
{
    g_pfnExpLoadImage = nullptr;
    g_pfnExpSaveImage = nullptr;
    g_pfnExpDestroyImage = nullptr;
    if (g_hImageLib) {
        FreeLibrary(g_hImageLib);
        g_hImageLib = nullptr;
    }
}
