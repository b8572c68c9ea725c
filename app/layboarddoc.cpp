#include "app/layboarddoc.h"
#include "app/earlier.h"
#include "app/tabledata.h"
#include <QFileInfo>
#include <charconv>
#include "app/layboardapp.h"
#include "platform/clipformat.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/stringtable.h"

#include "objects/drawkinds.h"
#include "objects/drawobj.h"
#include "objects/guideline.h"
#include "objects/image.h"
#include "table/table.h"

namespace {
const QString kPrintSection = QStringLiteral("Print");

// A double of the "Print" section: the leading number of the text, as a
// string-to-double conversion reads it; 0 when there is none.
double profileDouble(const QString& key, const char* def)
{
    const QByteArray text = GetProfileString(kPrintSection, key, QString::fromLatin1(def)).trimmed().toLatin1();
    double v = 0.0;
    const char* first = text.constData();
    if (!text.isEmpty() && *first == '+')
        ++first;
    std::from_chars(first, text.constData() + text.size(), v);
    return v;
}

// An integer read from a string value, as atoi reads it.
int profileIntFromString(const QString& key, const char* def)
{
    const QByteArray text = GetProfileString(kPrintSection, key, QString::fromLatin1(def)).trimmed().toLatin1();
    int v = 0;
    const char* first = text.constData();
    if (!text.isEmpty() && *first == '+')
        ++first;
    std::from_chars(first, text.constData() + text.size(), v);
    return v;
}

void writeDouble(const QString& key, double v)
{
    WriteProfileString(kPrintSection, key, QString::asprintf("%f", v));
}

QStringList makeColumnNames()
{
    QStringList names;
    for (int i = 0; i < 256; ++i) {
        const QChar letter(char16_t(u'A' + i % 26));
        if (i < 26)
            names.append(QString(letter));
        else
            names.append(QString(QChar(char16_t(u'A' + i / 26 - 1))) + letter);
    }
    return names;
}

} // namespace

CLayboardDoc::CLayboardDoc()
{
    m_columnNames = makeColumnNames();
    m_pPreloadImage = nullptr;
    m_pPreloadTable = nullptr;
    m_bSkipPreloadTable = FALSE;
    ResetState();
    RegisterFileCommands();
    RegisterBindingCommands();
    RegisterUndoCommands();
    RegisterGuideCommands();
    RegisterTableCommands();
    RegisterTableDataCommands();
    RegisterSearchCommands();
    RegisterBackgroundCommands();
    RegisterObjectCommands();
    InstallTableHooks();
}

CLayboardDoc::~CLayboardDoc()
{
    while (!m_objects.isEmpty()) {
        CDrawObj* pObj = m_objects.takeFirst();
        pObj->Remove();
    }
    CLayboardApp::SaveFixWordHistory(m_fixWords);
    CLayboardApp::SaveFixWordInit(m_inputHistory);
    SavePrintSettings();

    // What the contents still hold when the framework did not delete them.
    ClearUndo();
    ClearRedo();
    ClearRedoGroups();
    ClearUndoGroups();
    FreeImageAndTable();
    qDeleteAll(m_guides);
    m_guides.clear();
    if (m_hPreDeskewDib)
        GlobalFree(m_hPreDeskewDib);
    if (m_hTextCopy)
        GlobalFree(m_hTextCopy);
}

void CLayboardDoc::ResetState()
{
    m_bPrintBackground = 0;
    m_dVersion = kCurrentDocVersion;
    m_dLoadedVersion = kCurrentDocVersion;
    m_bUnderlineState = m_bItalicState = m_bBoldState = FALSE;
    m_bAutoSizeState = FALSE;
    m_nNextNumber = 0;
    m_nCurRecord = 0;
    m_bShowFieldInfo = FALSE;
    m_nHandleSize = 3;
    // Forgotten, not deleted: the caller has deleted the contents or is about
    // to read over them.
    m_pImage = nullptr;
    m_pTable = nullptr;
    m_hCopyData = nullptr;
    m_hTextCopy = nullptr;
    m_hPreDeskewDib = nullptr;
    m_dSkewAngle = 0.0;
    m_cfObjects = RegisterClipboardFormat(QString::fromLatin1(kDrawObjClipFormat));
    CLayboardApp::LoadFixWordHistory(m_fixWords);
    CLayboardApp::LoadFixWordInit(m_inputHistory);
    LoadPrintSettings();
    m_bPrintTableAsShown = TRUE;
    m_bGridShown = FALSE;
    m_bGuidesShown = FALSE;
    m_bGuideLocked = FALSE;
    m_bShowRulers = FALSE;
    m_bSnapToGrid = FALSE;
    m_bSnapToGuide = FALSE;
    m_nSnapCorner = 0;
    m_nUnit = 0;
    m_dGridX = 10.0;
    m_dGridY = 10.0;
    m_nReserved1 = 1;
    m_clrGrid = RGB(50, 100, 50);
    m_nGridPosition = 1;
    m_nReserved2 = 5;
    m_dConfirmedHorMove = 0.0;
    m_dConfirmedVerMove = 0.0;
    m_nConfirmedUnitMode = 0;
    m_bPrintPosPending = FALSE;
}

void CLayboardDoc::LoadPrintSettings()
{
    m_nStretchFormat = GetProfileInt(kPrintSection, QStringLiteral("StretchFormat"), 0);
    m_dWidthRate = CheckedPrintRate(profileDouble(QStringLiteral("WidthRate"), "1.0"));
    m_dHeightRate = CheckedPrintRate(profileDouble(QStringLiteral("HeightRate"), "1.0"));
    m_dHorMove = CheckedPrintMove(profileDouble(QStringLiteral("HorMove"), "0.0"));
    m_dVerMove = CheckedPrintMove(profileDouble(QStringLiteral("VerMove"), "0.0"));
    m_nUnitMode = profileIntFromString(QStringLiteral("UnitMode"), "0");
    m_dObjWidthRate = CheckedPrintRate(profileDouble(QStringLiteral("ObjWidthRate"), "1.0"));
    m_dObjHeightRate = CheckedPrintRate(profileDouble(QStringLiteral("ObjHeightRate"), "1.0"));
    m_dObjHorMove = CheckedPrintMove(profileDouble(QStringLiteral("ObjHorMove"), "0.0"));
    m_dObjVerMove = CheckedPrintMove(profileDouble(QStringLiteral("ObjVerMove"), "0.0"));
    m_nObjUnitMode = 0;
}

void CLayboardDoc::SavePrintSettings()
{
    WriteProfileInt(kPrintSection, QStringLiteral("StretchFormat"), m_nStretchFormat);
    writeDouble(QStringLiteral("WidthRate"), m_dWidthRate);
    writeDouble(QStringLiteral("HeightRate"), m_dHeightRate);
    writeDouble(QStringLiteral("HorMove"), m_dHorMove);
    writeDouble(QStringLiteral("VerMove"), m_dVerMove);
    WriteProfileString(kPrintSection, QStringLiteral("UnitMode"), QString::number(m_nUnitMode));
    writeDouble(QStringLiteral("ObjWidthRate"), m_dObjWidthRate);
    writeDouble(QStringLiteral("ObjHeightRate"), m_dObjHeightRate);
    writeDouble(QStringLiteral("ObjHorMove"), m_dObjHorMove);
    writeDouble(QStringLiteral("ObjVerMove"), m_dObjVerMove);
    WriteProfileString(kPrintSection, QStringLiteral("ObjUnitMode"), QString::number(m_nObjUnitMode));
}

void CLayboardDoc::SetModifiedFlag(BOOL bModified)
{
    // A layout without background image and table data has nothing to save.
    CDocument::SetModifiedFlag(IsEmptyDocument() ? FALSE : bModified);
}

void CLayboardDoc::FreeImageAndTable()
{
    delete m_pImage;
    m_pImage = nullptr;
    delete m_pTable;
    m_pTable = nullptr;
}

void CLayboardDoc::DeleteContents()
{
    // The view lets go of what it has selected, objects and guides, while
    // they are still there: its commands and its paint would reach them
    // after they went (a new document's view empties the selection of
    // objects, not that of guides, and not before it is shown again).
    if (m_pObjectView) {
        m_pObjectView->Select(nullptr, FALSE);
        m_pObjectView->SelectGuide(nullptr, FALSE);
    }
    if (GetUndoCount() > 0)
        ClearUndo();
    if (GetRedoCount() > 0)
        ClearRedo();
    if (!m_redoGroups.isEmpty())
        ClearRedoGroups();
    if (!m_undoGroups.isEmpty())
        ClearUndoGroups();
    delete m_pImage;
    m_pImage = nullptr;
    if (m_hPreDeskewDib)
        GlobalFree(m_hPreDeskewDib);
    m_hPreDeskewDib = nullptr;
    m_dSkewAngle = 0.0;
    delete m_pTable;
    m_pTable = nullptr;
    // The search runs over the objects about to go.
    m_pSearchObject = nullptr;
    m_searchPending.clear();
    m_searchDone.clear();
    const bool hadGrid = GetTextGrid() != nullptr;
    while (!m_objects.isEmpty()) {
        CDrawObj* pObj = m_objects.first();
        RemoveObject(pObj);
        pObj->Remove();
    }
    if (hadGrid)
        TextGridGone();
    qDeleteAll(m_guides);
    m_guides.clear();
    m_nNextNumber = 0;
    m_pTable = nullptr;
    m_pImage = nullptr;
    if (m_hTextCopy)
        GlobalFree(m_hTextCopy);
    m_hTextCopy = nullptr;
    ++m_nContentsGeneration;
    CDocument::DeleteContents();
}

BOOL CLayboardDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    if (CLayboardApp* app = GetLayboardApp())
        app->UnlockDocumentFile();
    SetTitle(QStringLiteral("無題"));
    m_dVersion = kCurrentDocVersion;
    m_dLoadedVersion = kCurrentDocVersion;
    SetModifiedFlag(FALSE);
    return TRUE;
}

bool CLayboardDoc::IsDocumentPath(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("ovm") || ext == QLatin1String("ovd") || ext == QLatin1String("ovp")
           || ext == QLatin1String("ovb");
}

BOOL CLayboardDoc::PrepareOpen(const QString& path)
{
    // Only documents of ours (and of the earlier editions) are opened; any
    // other file is refused without a message.
    if (!IsDocumentPath(path))
        return FALSE;
    return PrepareEarlierEdition(*this, path);
}

void CLayboardDoc::ReportOpenFailure(const QString& path)
{
    // The file named on a line of its own above the message.
    const QString text = LoadResString(IDS_LOAD_FAILED);
    AfxMessageBox(path.isEmpty() ? text : path + QLatin1Char('\n') + text, MB_ICONEXCLAMATION);
}

void CLayboardDoc::ReportSaveFailure(const QString&)
{
    // A file is saved as a new one beside it that takes its place: a folder
    // that lets nothing be made in it refuses even a file that may be written.
    if (!m_strSaveRefusedObject.isEmpty())
        AfxMessageBox(LoadResString(IDS_SAVE_OBJECT_REFUSED, m_strSaveRefusedObject), MB_ICONSTOP);
    else if (!m_strSaveRefusedFolder.isEmpty())
        AfxMessageBox(LoadResString(IDS_SAVE_FOLDER_REFUSED, m_strSaveRefusedFolder), MB_ICONSTOP);
    else
        AfxMessageBox(IDS_SAVE_FAILED, MB_ICONSTOP);
}

// ---- object list

BOOL CLayboardDoc::AddObject(CDrawObj* pObj)
{
    if (GetObjectCount() > kMaxDocObjects - 1) {
        AfxMessageBox(IDS_TOO_MANY_OBJECTS);
        return FALSE;
    }
    m_objects.append(pObj);
    pObj->m_pDocument = this;
    if (pObj->m_nKind == kindText) {
        // The search starts above the last number given, so numbers freed
        // below it wait for the contents to go. The object is in the list
        // already: a number it brought counts as taken. Past the highest field
        // number the search goes on from 1, so numbers freed meanwhile are
        // used again.
        pObj->m_nFieldNo = TakeFieldNumber();
    }
    SetModifiedFlag();
    return TRUE;
}

int CLayboardDoc::TakeFieldNumber()
{
    int n = m_nNextNumber;
    int tries = 0;
    do
        n = (n >= kMaxFieldNo || n < 0) ? 1 : n + 1;
    while (!IsFieldNumberFree(n) && ++tries <= kMaxFieldNo);
    m_nNextNumber = n;
    return n;
}

CDrawObj* CLayboardDoc::ObjectAt(const CPoint& point)
{
    const CRect rect(point, CSize(1, 1));
    for (CDrawObj* pObj : m_objects)
        if (pObj->Intersects(rect))
            return pObj;
    return nullptr;
}

int CLayboardDoc::CountTableRanges() const
{
    int n = 0;
    for (const CDrawObj* pObj : m_objects)
        if (pObj->m_nKind == kindTableRange)
            ++n;
    return n;
}

BOOL CLayboardDoc::IsFieldNumberFree(int nNumber) const
{
    if (nNumber <= 0)
        return FALSE;
    for (const CDrawObj* pObj : m_objects)
        if (pObj->m_nKind == kindText && pObj->m_nFieldNo == nNumber)
            return FALSE;
    return TRUE;
}

CDrawObj* CLayboardDoc::FirstObjectOfKind(int nKind) const
{
    for (CDrawObj* pObj : m_objects)
        if (pObj->m_nKind == nKind)
            return pObj;
    return nullptr;
}

CDrawObj* CLayboardDoc::GetTextGrid() const
{
    return FirstObjectOfKind(kindBulkText);
}

CDrawObj* CLayboardDoc::GetTableObject() const
{
    return FirstObjectOfKind(kindTable);
}

int CLayboardDoc::GetObjectCount() const
{
    int n = 0;
    for (const CDrawObj* pObj : m_objects)
        if (const DrawKindInfo* kind = FindDrawKind(pObj->m_nKind); !kind || kind->bCounted)
            ++n;
    return n;
}

void CLayboardDoc::RemoveObject(CDrawObj* pObj)
{
    const qsizetype i = m_objects.indexOf(pObj);
    if (i >= 0)
        m_objects.removeAt(i);
    ForgetSearchObject(pObj);
    SetModifiedFlag();
}

void CLayboardDoc::RemoveGuide(CGuideLine* pGuide)
{
    const qsizetype i = m_guides.indexOf(pGuide);
    if (i >= 0)
        m_guides.removeAt(i);
    SetModifiedFlag();
}

// ---- what the objects see

CObjectTable* CLayboardDoc::GetObjectTable()
{
    return m_pTable;
}

BOOL CLayboardDoc::GetImageSize(CSize* pSize) const
{
    if (m_pImage && m_pImage->GetDib()) {
        *pSize = CSize(m_pImage->GetWidth(), m_pImage->GetHeight());
        return TRUE;
    }
    *pSize = CSize(0, 0);
    return FALSE;
}

void CLayboardDoc::RecordCreation(CDrawObj* pObj)
{
    RecordAction(undoCreate, reinterpret_cast<std::uintptr_t>(new CDrawObjList{pObj}));
    auto* group = new CUndoGroup;
    group->append(this);
    AddUndoGroup(group);
}
