// The layout document's record on disk: the current format 2.038, read from
// 2.0 on with the version gates, and the earlier editions' records.
#include "app/layboarddoc_format.h"
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include "app/earlier.h"
#include "app/layboarddoc.h"
#include "app/layoutviewlink.h"
#include "objects/drawkinds.h"
#include "objects/drawobj.h"
#include "objects/guideline.h"
#include "objects/image.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/printutil.h"
#include "table/table.h"

namespace {

const double kVersion2_0 = 2.0;
const double kVersion2_002 = 2.002;
const double kVersion2_02 = 2.02;
const double kVersion2_035 = 2.035;

// The classes a document's object list may hold: those of the kinds that a
// document stores (all of schema 0). The guide list holds "CGuideLine".
bool isObjectClass(const CObject* obj)
{
    const DrawKindInfo* kind = FindDrawKindOfClass(obj->GetRuntimeClass());
    return kind && kind->bStored;
}

[[noreturn]] void badData()
{
    throw CArchiveException(CArchiveException::badData);
}

// The leading decimal number of the text, as the C library reads one; 0 when
// the text does not start with a number.
double leadingNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    double v = 0.0;
    if (p >= end || !((*p >= '0' && *p <= '9') || *p == '.'))
        return 0.0;
    std::from_chars(p, end, v, std::chars_format::fixed);
    if (!std::isfinite(v))
        return 0.0;
    return negative ? -v : v;
}

// A device name as a device mode holds it: at most 31 bytes of code page 932,
// cut on a character boundary.
QString deviceName(const QString& name)
{
    QString out = name;
    while (!out.isEmpty() && toAnsi(out).size() > 31)
        out.chop(1);
    return out;
}

void writeStrings(CArchive& ar, const QStringList& list)
{
    ar.WriteCount(DWORD(list.size()));
    for (const QString& s : list)
        ar << s;
}

// longCount: a 32-bit count as the earlier editions wrote it.
QStringList readStrings(CArchive& ar, bool longCount = false)
{
    DWORD n;
    if (longCount) {
        int count;
        ar >> count;
        if (count < 0)
            badData();
        n = DWORD(count);
    } else {
        n = ar.ReadCount();
    }
    // Every string takes at least its one-byte length.
    ar.Require(qint64(n));
    QStringList list;
    list.reserve(qsizetype(n));
    for (DWORD i = 0; i < n; ++i) {
        QString s;
        ar >> s;
        list.append(s);
    }
    return list;
}

BOOL readBool(CArchive& ar)
{
    int v;
    ar >> v;
    return v != 0 ? TRUE : FALSE;
}

// Objects read from a list, owned until they are handed over.
template <class T> struct OwnedList {
    QList<T*> items;
    ~OwnedList() { qDeleteAll(items); }
    QList<T*> take()
    {
        QList<T*> out;
        out.swap(items);
        return out;
    }
};

// Reads an object list of the class (and, for objects, the names of the
// table). Every element must be new: a reference to an element read before
// would be owned twice.
template <class T> QList<T*> readList(CArchive& ar, const CRuntimeClass* cls, bool objects)
{
    const DWORD n = ar.ReadCount();
    // Every element takes at least its two-byte tag.
    ar.Require(qint64(n) * 2);
    OwnedList<T> list;
    std::set<const CObject*> seen;
    for (DWORD i = 0; i < n; ++i) {
        CObject* obj = ar.ReadObject(cls);
        if (!obj || seen.count(obj))
            badData();
        seen.insert(obj);
        if (objects ? !isObjectClass(obj) : std::strcmp(obj->GetRuntimeClass()->m_lpszClassName, "CGuideLine") != 0) {
            delete obj;
            badData();
        }
        list.items.append(static_cast<T*>(obj));
    }
    return list.take();
}

} // namespace

QList<CDrawObj*> ReadDrawObjectList(CArchive& ar)
{
    return readList<CDrawObj>(ar, RUNTIME_CLASS(CDrawObj), true);
}


void CLayboardDoc::Serialize(CArchive& ar)
{
    // The objects' records find the document (and its version) here.
    ar.m_pDocument = static_cast<CObjectDoc*>(this);
    if (ar.IsStoring())
        WriteDocument(ar);
    else
        ReadDocument(ar);
}

void CLayboardDoc::WriteDocument(CArchive& ar)
{
    ar << QString::asprintf("%f", m_dVersion);
    ar << m_nNextNumber;
    ar << int(m_pViewLink ? m_pViewLink->IsFitPage() != 0 : m_bFitPage != 0);
    ar << int(m_bPrintBackground != 0);

    PrinterDeviceDefaults dm;
    if (GetPrinterDeviceDefaults(&dm))
        ar << deviceName(dm.strDeviceName) << int(dm.nPaperSize) << int(dm.nOrientation);
    else
        ar << QString() << int(-1) << int(-1);

    writeStrings(ar, m_fixWords);
    writeStrings(ar, m_inputHistory);

    if (m_pImage) {
        ar << int(1);
        m_pImage->Serialize(ar);
        // A file without its image must not take the place of the previous
        // one: the save fails as a whole (and is reported once, by the save).
        if (!m_pImage->GetSerializeResult())
            throw CArchiveException(CArchiveException::writeFailed);
    } else {
        ar << int(0);
    }
    if (m_pTable) {
        ar << int(1);
        m_pTable->Serialize(ar);
    } else {
        ar << int(0);
    }

    ar << int(m_bShowFieldInfo != 0);
    ar << (m_pViewLink ? m_pViewLink->GetZoomDen() : m_nZoomDen);
    ar << (m_pViewLink ? m_pViewLink->GetZoomNum() : m_nZoomNum);
    ar << m_dWidthRate << m_dHeightRate << m_dHorMove << m_dVerMove << m_nUnitMode;
    ar << m_dConfirmedHorMove << m_dConfirmedVerMove << m_nConfirmedUnitMode;
    ar << m_dObjWidthRate << m_dObjHeightRate << m_dObjHorMove << m_dObjVerMove << m_nStretchFormat;

    // Table ranges are rebuilt from the image, never stored.
    QList<CDrawObj*> stored;
    for (CDrawObj* pObj : m_objects)
        if (const DrawKindInfo* kind = FindDrawKind(pObj->m_nKind); !kind || kind->bStored)
            stored.append(pObj);
    ar.WriteCount(DWORD(stored.size()));
    for (CDrawObj* pObj : stored)
        ar.WriteObject(pObj);

    ar << int(m_bPrintTableAsShown != 0);
    ar << int(m_bGuideLocked != 0) << int(m_bGridShown != 0) << int(m_bGuidesShown != 0) << int(m_bShowRulers != 0)
       << int(m_bSnapToGrid != 0) << int(m_bSnapToGuide != 0);
    ar << DWORD(m_clrGrid) << m_nReserved1 << m_dGridX << m_dGridY << m_nGridPosition << m_nUnit << m_nSnapCorner
       << m_nReserved2;
    ar.WriteCount(DWORD(m_guides.size()));
    for (CGuideLine* pGuide : m_guides)
        ar.WriteObject(pGuide);
}

namespace {
// The printer a read selects from the file is given back when the file turns
// out damaged: the document shown keeps its own.
class PrinterKeeper {
public:
    PrinterKeeper() : m_saved(GetPrinterDeviceDefaults(&m_dm) != FALSE) {}
    ~PrinterKeeper()
    {
        if (m_saved && !m_kept)
            SelectPrinter(m_dm.strDeviceName, m_dm.nPaperSize, m_dm.nOrientation);
    }
    PrinterKeeper(const PrinterKeeper&) = delete;
    PrinterKeeper& operator=(const PrinterKeeper&) = delete;
    // The file was read whole: its printer stays.
    void Keep() { m_kept = true; }

private:
    PrinterDeviceDefaults m_dm;
    bool m_saved;
    bool m_kept = false;
};
} // namespace

void CLayboardDoc::ReadDocument(CArchive& ar)
{
    // Everything is read and checked before the document changes: a damaged
    // file leaves the document as it was. The document is emptied and reset
    // only to take the whole file over.
    PrinterKeeper printerKeeper;
    // The objects' records consult the version while they are read; whatever
    // happens, it is the current one afterwards.
    struct VersionGuard {
        CLayboardDoc* doc;
        ~VersionGuard() { doc->m_dVersion = kCurrentDocVersion; }
    } guard{this};

    QString versionText;
    ar >> versionText;
    const double version = leadingNumber(versionText);
    m_dVersion = version;
    if (version < kVersion2_0) {
        m_strEarlierFirstString = versionText;
        SerializeEarlierEdition(ar);
        printerKeeper.Keep();
        return;
    }

    int nextNumber;
    ar >> nextNumber;
    const BOOL fitPage = readBool(ar);
    const BOOL printBackground = readBool(ar);

    QString printer;
    int paper, orientation;
    ar >> printer >> paper >> orientation;
    // The stored numbers are device-mode fields of 16 bits.
    SelectPrinter(printer, short(paper & 0xFFFF), short(orientation & 0xFFFF));

    QStringList fixWords = readStrings(ar);
    QStringList inputHistory = readStrings(ar);

    std::unique_ptr<CImage> image;
    if (readBool(ar)) {
        image = std::make_unique<CImage>();
        image->Serialize(ar);
        if (!image->GetDib())
            badData();
    }
    std::unique_ptr<CTable> table;
    if (readBool(ar)) {
        // Built apart; it becomes the document's table only with the whole file.
        table = CTable::CreateDetached(this);
        table->Serialize(ar);
    }

    const BOOL showFieldInfo = readBool(ar);
    int zoomDen, zoomNum, unitMode;
    double widthRate, heightRate, horMove, verMove;
    ar >> zoomDen >> zoomNum >> widthRate >> heightRate >> horMove >> verMove >> unitMode;
    // Fields that a version lacks keep the defaults of a new document.
    const bool hasConfirmed = version >= kCurrentDocVersion;
    double confirmedHor = 0, confirmedVer = 0;
    int confirmedUnit = 0;
    if (hasConfirmed)
        ar >> confirmedHor >> confirmedVer >> confirmedUnit;
    const bool hasObjectRates = version >= kVersion2_035;
    double objWidthRate = 1, objHeightRate = 1, objHorMove = 0, objVerMove = 0;
    int stretchFormat = 0;
    if (hasObjectRates)
        ar >> objWidthRate >> objHeightRate >> objHorMove >> objVerMove >> stretchFormat;

    OwnedList<CDrawObj> objects;
    objects.items = readList<CDrawObj>(ar, RUNTIME_CLASS(CDrawObj), true);

    const bool hasTableAsShown = version >= kVersion2_002;
    BOOL printTableAsShown = TRUE;
    if (hasTableAsShown)
        printTableAsShown = readBool(ar);

    OwnedList<CGuideLine> guides;
    const bool hasGuides = version >= kVersion2_02;
    BOOL guideLocked = FALSE, gridShown = FALSE, guidesShown = FALSE, showRulers = FALSE, snapToGrid = FALSE,
         snapToGuide = FALSE;
    DWORD gridColor = 0;
    int reserved1 = 0, gridPosition = 0, unit = 0, snapCorner = 0, reserved2 = 0;
    double gridX = 0, gridY = 0;
    if (hasGuides) {
        guideLocked = readBool(ar);
        gridShown = readBool(ar);
        guidesShown = readBool(ar);
        showRulers = readBool(ar);
        snapToGrid = readBool(ar);
        snapToGuide = readBool(ar);
        ar >> gridColor >> reserved1 >> gridX >> gridY >> gridPosition >> unit >> snapCorner >> reserved2;
        guides.items = readList<CGuideLine>(ar, RUNTIME_CLASS(CGuideLine), false);
    }

    // The whole file was read: the document takes it over.
    printerKeeper.Keep();
    DeleteContents();
    ResetState();
    m_dLoadedVersion = version;
    m_nNextNumber = nextNumber;
    if (m_pViewLink)
        m_pViewLink->SetFitPage(fitPage);
    m_bFitPage = fitPage;
    m_bPrintBackground = BYTE(printBackground ? 1 : 0);
    TakeWordLists(fixWords, inputHistory);
    m_pImage = image.release();
    m_pTable = table.release();
    m_bShowFieldInfo = showFieldInfo;
    if (m_pViewLink)
        m_pViewLink->SetZoom(zoomNum, zoomDen);
    m_nZoomNum = zoomNum;
    m_nZoomDen = zoomDen;
    m_dWidthRate = CheckedPrintRate(widthRate);
    m_dHeightRate = CheckedPrintRate(heightRate);
    m_dHorMove = horMove;
    m_dVerMove = verMove;
    m_nUnitMode = unitMode;
    if (hasConfirmed) {
        m_dConfirmedHorMove = confirmedHor;
        m_dConfirmedVerMove = confirmedVer;
        m_nConfirmedUnitMode = confirmedUnit;
    }
    if (hasObjectRates) {
        m_dObjWidthRate = objWidthRate;
        m_dObjHeightRate = objHeightRate;
        m_dObjHorMove = objHorMove;
        m_dObjVerMove = objVerMove;
        m_nStretchFormat = stretchFormat;
        m_nObjUnitMode = stretchFormat;
    }
    // Appended as they are: no object limit, each text object keeps its
    // stored field number.
    for (CDrawObj* pObj : objects.take()) {
        pObj->m_pDocument = this;
        m_objects.append(pObj);
    }
    if (hasTableAsShown)
        m_bPrintTableAsShown = printTableAsShown;
    if (hasGuides) {
        m_bGuideLocked = guideLocked;
        m_bGridShown = gridShown;
        m_bGuidesShown = guidesShown;
        m_bShowRulers = showRulers;
        m_bSnapToGrid = snapToGrid;
        m_bSnapToGuide = snapToGuide;
        m_clrGrid = gridColor;
        m_nReserved1 = reserved1;
        m_dGridX = gridX;
        m_dGridY = gridY;
        m_nGridPosition = gridPosition;
        m_nUnit = unit;
        m_nSnapCorner = snapCorner;
        m_nReserved2 = reserved2;
    }
    for (CGuideLine* pGuide : guides.take()) {
        pGuide->m_pDocument = this;
        m_guides.append(pGuide);
    }
}

namespace {
double ratio(float num, float den)
{
    const double r = double(num) / double(den);
    // A zero denominator would give a rate that scales nothing sensibly.
    return std::isfinite(r) && r > 0 ? r : 1.0;
}
} // namespace

void CLayboardDoc::SerializeEarlierEdition(CArchive& ar)
{
    // What the pre-open step loaded is this read's; whatever the read does
    // not take over goes with it, also when the file is damaged.
    std::unique_ptr<CImage> preImage(m_pPreloadImage);
    std::unique_ptr<CTable> preTable(m_pPreloadTable);
    m_pPreloadImage = nullptr;
    m_pPreloadTable = nullptr;
    const BOOL skipTable = m_bSkipPreloadTable;
    m_bSkipPreloadTable = FALSE;

    // Read whole before the document changes, as the current format is; what
    // a file without a header lacks keeps the defaults of a new document.
    const bool v10 = m_dVersion == 1.0;
    QString tableFolder;
    int nextNumber = 0, currentRecord = 0, stretch = 0, unitMode = 0;
    QList<int> rowNumbers;
    BOOL headerRow = FALSE, fitPage = FALSE, printBackground = FALSE;
    double widthRate = 1, heightRate = 1, horMove = 0, verMove = 0;
    QStringList fixWords, inputHistory;
    if (v10) {
        int worksheet, rows;
        ar >> nextNumber >> worksheet >> currentRecord >> rows;
        if (rows < 0)
            badData();
        ar.Require(qint64(rows) * 4);
        for (int i = 0; i < rows; ++i) {
            int r;
            ar >> r;
            if (i < kTableMaxRows)
                rowNumbers.append(r);
        }
        headerRow = readBool(ar);
        ar >> stretch;
        float wNum, hNum, wDen, hDen;
        ar >> wNum >> hNum >> wDen >> hDen;
        widthRate = ratio(wNum, wDen);
        heightRate = ratio(hNum, hDen);
        fitPage = readBool(ar);
        printBackground = readBool(ar);
        QString printer;
        int paper, orientation;
        ar >> printer >> paper >> orientation;
        SelectPrinter(printer, short(paper & 0xFFFF), short(orientation & 0xFFFF));
        int x, y;
        ar >> x >> y >> unitMode;
        horMove = -double(x) / 100.0;
        verMove = -double(y) / 100.0;
        fixWords = readStrings(ar, true);
        inputHistory = readStrings(ar, true);
        ar >> tableFolder;
    } else {
        // No header: the string taken for the version was the table folder.
        m_dVersion = 0;
        tableFolder = m_strEarlierFirstString;
    }
    QString tableName, imageFolder, imageName;
    ar >> tableName >> imageFolder >> imageName;
    int showInfo, zoomDen, zoomNum;
    ar >> showInfo >> zoomDen >> zoomNum;
    if (!IsPlausibleEarlierEdition(tableFolder, tableName, imageFolder, imageName, zoomDen, zoomNum))
        badData();
    OwnedList<CDrawObj> objects;
    objects.items = readList<CDrawObj>(ar, RUNTIME_CLASS(CDrawObj), true);

    // The whole file was read: the document takes it over.
    const BOOL keptFitPage = m_bFitPage;
    DeleteContents();
    ResetState();
    m_dLoadedVersion = v10 ? 1.0 : 0.0;
    if (v10) {
        m_nNextNumber = nextNumber;
        m_nStretchFormat = stretch;
        m_dWidthRate = widthRate;
        m_dHeightRate = heightRate;
        m_dHorMove = horMove;
        m_dVerMove = verMove;
        m_nUnitMode = unitMode;
        TakeWordLists(fixWords, inputHistory);
        m_bFitPage = fitPage;
        m_bPrintBackground = BYTE(printBackground ? 1 : 0);
    } else {
        m_bFitPage = keptFitPage;
    }
    m_dConfirmedHorMove = m_dHorMove;
    m_dConfirmedVerMove = m_dVerMove;
    if (m_pViewLink)
        m_pViewLink->SetFitPage(m_bFitPage);
    if (!imageFolder.isEmpty() && !imageName.isEmpty())
        m_pImage = preImage.release();
    if (!tableFolder.isEmpty() && !tableName.isEmpty() && !skipTable && preTable) {
        CTable* t = preTable.release();
        m_pTable = t;
        if (headerRow)
            t->SetHeaderRow();
        else
            t->ClearHeaderRow();
        t->SetCurrentRow(std::clamp(currentRecord, 0, std::max(t->GetRowCount() - 1, 0)));
        // The stored row numbers (1-based) name the records to print; without
        // any, every record prints.
        const bool listed = std::any_of(rowNumbers.begin(), rowNumbers.end(),
                                        [t](int r) { return r >= 1 && r <= t->GetRowCount(); });
        for (int r = 0; r < t->GetRowCount(); ++r)
            t->SetRowCheck(r, listed ? FALSE : TRUE);
        if (listed)
            for (int r : rowNumbers)
                if (r >= 1 && r <= t->GetRowCount())
                    t->SetRowCheck(r - 1, TRUE);
    }
    m_bShowFieldInfo = (showInfo >> 16) != 0 ? TRUE : FALSE;
    m_nZoomNum = zoomNum;
    m_nZoomDen = zoomDen;
    if (m_pViewLink)
        m_pViewLink->SetZoom(zoomNum, zoomDen);
    for (CDrawObj* pObj : objects.take()) {
        pObj->m_pDocument = this;
        m_objects.append(pObj);
    }
    m_bPrintTableAsShown = TRUE;
}

double LeadingDocVersion(const QString& text)
{
    return leadingNumber(text);
}
