#pragma once
// The TWAIN protocol as this program's source manager speaks it: the structures
// with their two-byte packing, the data groups, data argument types, messages and
// return codes that the session uses, and the entry point DSM_Entry.
//
// Window handles are QWidget pointers (TW_HANDLE). A window message is an event
// on its way to its receiver: the application hands every event to the enabled
// source as MSG_PROCESSEVENT, with TW_EVENT::pEvent pointing to a TW_QTMESSAGE.
// The source posts its notices (transfer ready, close request) as events to the
// application object, so an application-wide event filter sees them; the source
// answers TWRC_DSEVENT for them with TWMessage set to the notice, and the filter
// then drops the event.
#include <cstdint>

class QObject;
class QEvent;

typedef char TW_INT8;
typedef std::int16_t TW_INT16;
typedef std::int32_t TW_INT32;
typedef std::uint8_t TW_UINT8;
typedef std::uint16_t TW_UINT16;
typedef std::uint32_t TW_UINT32;
typedef TW_UINT16 TW_BOOL;
typedef void* TW_HANDLE;
typedef void* TW_MEMREF;
typedef char TW_STR32[34];

#pragma pack(push, 2)

struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};

struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};

struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};

struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};

struct TW_EVENT {
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
};

struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};

struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    union {
        TW_UINT32 EOJ;
        TW_UINT32 Reserved;
    };
};

#pragma pack(pop)

// The message that MSG_PROCESSEVENT examines.
struct TW_QTMESSAGE {
    QObject* receiver;
    QEvent* event;
};

typedef TW_IDENTITY* pTW_IDENTITY;

// Data groups.
constexpr TW_UINT32 DG_CONTROL = 0x0001;
constexpr TW_UINT32 DG_IMAGE = 0x0002;

// Data argument types.
constexpr TW_UINT16 DAT_NULL = 0x0000;
constexpr TW_UINT16 DAT_EVENT = 0x0002;
constexpr TW_UINT16 DAT_IDENTITY = 0x0003;
constexpr TW_UINT16 DAT_PARENT = 0x0004;
constexpr TW_UINT16 DAT_PENDINGXFERS = 0x0005;
constexpr TW_UINT16 DAT_USERINTERFACE = 0x0009;
constexpr TW_UINT16 DAT_IMAGEINFO = 0x0101;
constexpr TW_UINT16 DAT_IMAGENATIVEXFER = 0x0104;

// Messages.
constexpr TW_UINT16 MSG_NULL = 0x0000;
constexpr TW_UINT16 MSG_GET = 0x0001;
constexpr TW_UINT16 MSG_GETDEFAULT = 0x0003;
constexpr TW_UINT16 MSG_RESET = 0x0007;
constexpr TW_UINT16 MSG_XFERREADY = 0x0101;
constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
constexpr TW_UINT16 MSG_CLOSEDSOK = 0x0103;
constexpr TW_UINT16 MSG_DEVICEEVENT = 0x0104;
constexpr TW_UINT16 MSG_OPENDSM = 0x0301;
constexpr TW_UINT16 MSG_CLOSEDSM = 0x0302;
constexpr TW_UINT16 MSG_OPENDS = 0x0401;
constexpr TW_UINT16 MSG_CLOSEDS = 0x0402;
constexpr TW_UINT16 MSG_USERSELECT = 0x0403;
constexpr TW_UINT16 MSG_DISABLEDS = 0x0501;
constexpr TW_UINT16 MSG_ENABLEDS = 0x0502;
constexpr TW_UINT16 MSG_PROCESSEVENT = 0x0601;
constexpr TW_UINT16 MSG_ENDXFER = 0x0701;

// Return codes.
constexpr TW_UINT16 TWRC_SUCCESS = 0;
constexpr TW_UINT16 TWRC_FAILURE = 1;
constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
constexpr TW_UINT16 TWRC_CANCEL = 3;
constexpr TW_UINT16 TWRC_DSEVENT = 4;
constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
constexpr TW_UINT16 TWRC_XFERDONE = 6;
constexpr TW_UINT16 TWRC_ENDOFLIST = 7;

// Identity values.
constexpr TW_UINT16 TWLG_USA = 13;
constexpr TW_UINT16 TWCY_USA = 1;

// Pixel types and compression of TW_IMAGEINFO.
constexpr TW_INT16 TWPT_BW = 0;
constexpr TW_INT16 TWPT_GRAY = 1;
constexpr TW_INT16 TWPT_RGB = 2;
constexpr TW_UINT16 TWCP_NONE = 0;

// The source manager's entry. Triplets and their data:
//  DG_CONTROL/DAT_PARENT/MSG_OPENDSM, MSG_CLOSEDSM: pData points to a TW_HANDLE
//    (the parent window, may be null); MSG_OPENDSM assigns pOrigin->Id.
//  DG_CONTROL/DAT_IDENTITY/MSG_GETDEFAULT, MSG_USERSELECT (our selection dialog;
//    TWRC_CANCEL when the user cancels), MSG_OPENDS (Id 0 and an empty
//    ProductName mean the default source), MSG_CLOSEDS: pData is a TW_IDENTITY.
//  DG_CONTROL/DAT_USERINTERFACE/MSG_ENABLEDS, MSG_DISABLEDS: a TW_USERINTERFACE;
//    ShowUI shows our modeless scan dialog, otherwise scanning starts at once with
//    the source's current settings.
//  DG_CONTROL/DAT_EVENT/MSG_PROCESSEVENT: a TW_EVENT.
//  DG_IMAGE/DAT_IMAGEINFO/MSG_GET: a TW_IMAGEINFO of the next page.
//  DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET: pData points to a TW_HANDLE that
//    receives the page as a packed DIB in a memory block (HGLOBAL); the caller
//    owns it after TWRC_XFERDONE.
//  DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER, MSG_RESET: a TW_PENDINGXFERS.
// A page that is still being scanned when a batch ends is announced by a new
// MSG_XFERREADY.
extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                               TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);
