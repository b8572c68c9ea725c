/*
 * Takes a TWAIN source from an unopened manager up to image transfer and back down, as a ladder of
 * states whose ascending order the comparisons rely on. BeginAcquire climbs it: manager open,
 * source open, source enabled. From then on the event hook passes application events to
 * ProcessMessage, which starts the transfer loop when the source reports an image and closes the
 * source when it asks for that. DropToState walks down again through the matching closing calls.
 * The manager entry and the open source's identity are shared by the whole process, while the
 * state belongs to the session.
 */
#include "image/twainsession.h"
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <cstring>
#include "platform/docview.h"

namespace {

using DsmEntryProc = TW_UINT16 (*)(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF);

// Shared by every session of the process. The source manager is part of the
// program, so "loading" it means taking its entry.
DsmEntryProc g_entry = nullptr;
enum class Availability { Unknown, Available, Missing };
Availability g_availability = Availability::Unknown;
TW_IDENTITY g_source{};

// The zero fill and the limit of one below the size keep a terminator in place, so a longer text
// is cut.
void copyStr32(TW_STR32& dst, const char* src)
{
    std::memset(dst, 0, sizeof(TW_STR32));
    std::strncpy(dst, src, sizeof(TW_STR32) - 1);
}

} // namespace

// Hands every event of the application to the session while a source is
// enabled; an event the source consumed goes no further.
class CTwainSession::EventHook : public QObject {
public:
    explicit EventHook(CTwainSession* s) : m_session(s) { qApp->installEventFilter(this); }
    ~EventHook() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const TW_QTMESSAGE msg{receiver, event};
        return m_session->ProcessMessage(msg);
    }

private:
    CTwainSession* m_session;
};

CTwainSession::CTwainSession()
{
    SetState(twainPreSession);
    m_bShowUI = TRUE;
    m_pDefaultParent = nullptr;
    m_nReturnCode = 0;
    m_appIdentity.Id = 0;
    m_appIdentity.Version.MajorNum = 1;
    m_appIdentity.Version.MinorNum = 0;
    m_appIdentity.Version.Language = TWLG_USA;
    m_appIdentity.Version.Country = TWCY_USA;
    copyStr32(m_appIdentity.Version.Info, "<?>");
    m_appIdentity.ProtocolMajor = 1;
    m_appIdentity.ProtocolMinor = 6;
    m_appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    copyStr32(m_appIdentity.Manufacturer, "<?>");
    copyStr32(m_appIdentity.ProductFamily, "<?>");
    copyStr32(m_appIdentity.ProductName, "<?>");
}

CTwainSession::~CTwainSession()
{
    // The manager has to be closed before its entry is given up: UnloadSourceManager does nothing
    // unless the state is back at twainDsmLoaded.
    CloseSourceManager(nullptr);
    UnloadSourceManager();
    if (m_pHook) {
        if (qApp)
            qApp->removeEventFilter(m_pHook.get());
        m_pHook.release()->deleteLater();
    }
}

void CTwainSession::SetState(int nState)
{
    // Stored first because UpdateEventHook reads it; the hook is then already added or dropped
    // when OnStateChange runs.
    m_nState = nState;
    UpdateEventHook();
    OnStateChange(nState);
}

void CTwainSession::UpdateEventHook()
{
    const bool wanted = m_nState >= twainSourceEnabled && qApp;
    if (wanted && !m_pHook)
        m_pHook = std::make_unique<EventHook>(this);
    else if (!wanted && m_pHook) {
        // The hook may be the caller (a callback closed the session from inside
        // an event it passed on): it stops filtering now and goes later.
        qApp->removeEventFilter(m_pHook.get());
        // release() empties m_pHook at once, so a source enabled again before the deferred
        // deletion gets a new hook.
        m_pHook.release()->deleteLater();
    }
}

QWidget* CTwainSession::GetParentWnd(QWidget* pParent) const
{
    if (pParent)
        return pParent;
    if (m_pDefaultParent)
        return m_pDefaultParent;
    // The application's main window, not the active one: for a moment after
    // a message closes no window is active, and a source window without an
    // owner goes behind the main window at its first click there.
    if (QWidget* main = AfxGetMainWnd())
        return main;
    return QApplication::activeWindow();
}

// While availability is unknown this loads the manager, which raises the session to
// twainDsmLoaded; with the entry already present the state stays as it is.
BOOL CTwainSession::IsAvailable()
{
    if (g_entry)
        return TRUE;
    if (g_availability == Availability::Unknown)
        LoadSourceManager();
    return g_availability == Availability::Available;
}

BOOL CTwainSession::LoadSourceManager()
{
    if (m_nState > twainPreSession)
        return TRUE;
    if (!g_entry)
        g_entry = &DSM_Entry;
    g_availability = g_entry ? Availability::Available : Availability::Missing;
    if (g_entry)
        SetState(twainDsmLoaded);
    return m_nState > twainPreSession;
}

BOOL CTwainSession::UnloadSourceManager()
{
    m_nReturnCode = 0;
    if (m_nState == twainDsmLoaded) {
        g_entry = nullptr;
        SetState(twainPreSession);
    }
    return m_nState == twainPreSession;
}

BOOL CTwainSession::CallSourceManager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (!g_entry)
        return FALSE;
    m_nReturnCode = g_entry(&m_appIdentity, nullptr, dg, dat, msg, data);
    return m_nReturnCode == TWRC_SUCCESS;
}

// Codes such as TWRC_XFERDONE and TWRC_DSEVENT also come back as FALSE, so callers that expect
// them read m_nReturnCode. Without an entry that field keeps its previous value.
BOOL CTwainSession::CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (!g_entry)
        return FALSE;
    m_nReturnCode = g_entry(&m_appIdentity, &g_source, dg, dat, msg, data);
    return m_nReturnCode == TWRC_SUCCESS;
}

BOOL CTwainSession::OpenSourceManager(QWidget* pParent)
{
    QWidget* parent = GetParentWnd(pParent);
    // LoadSourceManager also returns TRUE for a session that is further up; the test for exactly
    // twainDsmLoaded prevents a second MSG_OPENDSM.
    if (LoadSourceManager() && m_nState == twainDsmLoaded) {
        TW_HANDLE h = parent;
        if (CallSourceManager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &h))
            SetState(twainDsmOpen);
    }
    return m_nState >= twainDsmOpen;
}

BOOL CTwainSession::CloseSourceManager(QWidget* pParent)
{
    QWidget* parent = GetParentWnd(pParent);
    CloseSource(parent);
    if (m_nState == twainDsmOpen) {
        TW_HANDLE h = parent;
        if (CallSourceManager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &h))
            SetState(twainDsmLoaded);
    }
    return m_nState < twainDsmOpen;
}

BOOL CTwainSession::SelectSource(QWidget* pParent)
{
    const int start = m_nState;
    QWidget* parent = GetParentWnd(pParent);
    if (!OpenSourceManager(parent)) {
        OnError(0);
        return FALSE;
    }
    TW_IDENTITY id{};
    CallSourceManager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id);
    const BOOL chosen = CallSourceManager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id);
    // A choice takes the session back down to its starting state, closing a manager opened just
    // for the selection. The manager remembers the choice as its default source.
    if (chosen)
        DropToState(start, parent);
    return chosen;
}

BOOL CTwainSession::OpenSource(QWidget* pParent)
{
    if (m_nState != twainDsmOpen)
        return m_nState >= twainSourceOpen;
    // A cleared identity names no source, so the manager opens its default one and fills in the
    // structure that CallSource then uses as the destination.
    g_source = TW_IDENTITY{};
    if (CallSourceManager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &g_source))
        SetState(twainSourceOpen);
    return m_nState >= twainSourceOpen;
}

BOOL CTwainSession::CloseSource(QWidget* pParent)
{
    m_nReturnCode = 0;
    // DisableSource acts at twainSourceEnabled alone. With a transfer pending or running, nothing
    // is closed here and the result is FALSE; DropToState ends the transfers first.
    DisableSource(pParent);
    if (m_nState == twainSourceOpen) {
        if (CallSourceManager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &g_source))
            SetState(twainDsmOpen);
    }
    return m_nState < twainSourceOpen;
}

BOOL CTwainSession::EnableSource(QWidget* pParent)
{
    if (m_nState != twainSourceOpen)
        return m_nState >= twainSourceEnabled;
    m_userInterface.ShowUI = TW_BOOL(m_bShowUI ? 1 : 0);
    m_userInterface.ModalUI = 0;
    m_userInterface.hParent = GetParentWnd(pParent);
    if (CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &m_userInterface))
        SetState(twainSourceEnabled);
    return m_nState >= twainSourceEnabled;
}

BOOL CTwainSession::DisableSource(QWidget* pParent)
{
    if (m_nState == twainSourceEnabled) {
        if (CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &m_userInterface))
            SetState(twainSourceOpen);
    }
    return m_nState < twainSourceEnabled;
}

// Climbs from whatever state the session is in, and on failure drops back to that state, so a
// manager the caller had already opened stays open. OnError gets 0 when the manager fails and 1
// when the source does; a refused enable is reported by the return value alone.
BOOL CTwainSession::BeginAcquire(QWidget* pParent)
{
    m_nStartState = m_nState;
    QWidget* parent = GetParentWnd(pParent);
    if (m_nState < twainDsmOpen && !OpenSourceManager(parent)) {
        OnError(0);
        DropToState(m_nStartState, parent);
        return FALSE;
    }
    if (m_nState < twainSourceOpen && !OpenSource(parent)) {
        OnError(1);
        DropToState(m_nStartState, parent);
        return FALSE;
    }
    if (m_nState >= twainSourceEnabled)
        return TRUE;
    if (EnableSource(parent))
        return TRUE;
    DropToState(m_nStartState, parent);
    return FALSE;
}

BOOL CTwainSession::ProcessMessage(const TW_QTMESSAGE& msg)
{
    if (m_nState < twainSourceEnabled)
        return FALSE;
    TW_QTMESSAGE copy = msg;
    TW_EVENT ev{&copy, MSG_NULL};
    CallSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &ev);
    // Taken before the switch, since the handlers make further source calls that overwrite
    // m_nReturnCode.
    const BOOL consumed = m_nReturnCode == TWRC_DSEVENT;
    switch (ev.TWMessage) {
    case MSG_XFERREADY:
        SetState(twainTransferReady);
        OnTransferReady(&msg);
        break;
    case MSG_CLOSEDSREQ:
        // DisableSource needs exactly this state, so the close that OnCloseRequest starts can go
        // through even if a transfer was pending.
        SetState(twainSourceEnabled);
        OnCloseRequest();
        break;
    default:
        break;
    }
    return consumed;
}

BOOL CTwainSession::GetImageInfo()
{
    return CallSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &m_imageInfo);
}

void CTwainSession::OnTransferReady(const TW_QTMESSAGE*)
{
    GetImageInfo();
    while (m_nState == twainTransferReady) {
        TW_HANDLE h = nullptr;
        CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &h);
        // Kept because EndTransfer and CancelTransfers replace m_nReturnCode.
        const TW_UINT16 rc = m_nReturnCode;
        HGLOBAL dib = rc == TWRC_XFERDONE ? static_cast<HGLOBAL>(h) : nullptr;
        if (rc == TWRC_XFERDONE || rc == TWRC_CANCEL) {
            // A cancelled image still has to be acknowledged with MSG_ENDXFER, just like a
            // finished one, before the source can go on.
            SetState(twainTransferring);
            EndTransfer();
        } else {
            // A failing source ends the batch rather than being asked again.
            CancelTransfers();
        }
        // Delivered after the transfer is acknowledged, so OnImage finds the session at rest
        // between images and may close it; the loop then stops on the changed state.
        if (dib)
            OnImage(dib);
    }
}

BOOL CTwainSession::EndTransfer()
{
    if (m_nState == twainTransferring) {
        // Tested against zero, not for a positive number, because TWAIN reports an unknown number
        // of remaining images as -1. With Count 2 the loop in OnTransferReady goes round again;
        // with 0 it ends.
        if (CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &m_pendingXfers))
            SetState(m_pendingXfers.Count != 0 ? twainTransferReady : twainSourceEnabled);
    }
    return m_nState < twainTransferring;
}

BOOL CTwainSession::CancelTransfers()
{
    // Acknowledges a running image first. If that was the last one, the state is already
    // twainSourceEnabled and no MSG_RESET is sent.
    EndTransfer();
    if (m_nState == twainTransferReady) {
        if (CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &m_pendingXfers))
            SetState(twainSourceEnabled);
    }
    return m_nState < twainTransferReady;
}

// Each pass makes the closing call for the current state. From twainTransferReady to twainDsmOpen
// that is CancelTransfers, DisableSource, then CloseSource.
BOOL CTwainSession::DropToState(int nState, QWidget* pParent)
{
    while (m_nState > nState) {
        const int before = m_nState;
        switch (m_nState) {
        case twainTransferring:
            EndTransfer();
            break;
        case twainTransferReady:
            CancelTransfers();
            break;
        case twainSourceEnabled:
            DisableSource(pParent);
            break;
        case twainSourceOpen:
            CloseSource(pParent);
            break;
        case twainDsmOpen:
            CloseSourceManager(pParent);
            break;
        case twainDsmLoaded:
            UnloadSourceManager();
            break;
        default:
            return FALSE;
        }
        // A refused call leaves the state where it was; giving up here keeps the loop from
        // repeating it for ever.
        if (m_nState >= before)
            return FALSE;
    }
    return TRUE;
}

void CTwainSession::OnCloseRequest()
{
    CloseSource(nullptr);
}

// The handle belongs to the receiver: OnTransferReady does not free it after this call.
void CTwainSession::OnImage(HGLOBAL hDib)
{
    if (hDib)
        GlobalFree(hDib);
}

// Frac counts 65536ths and is added even to a negative Whole: 300 and 32768 give 300.5, -2 and
// 32768 give -1.5.
double CTwainSession::Fix32ToDouble(const TW_FIX32& fix)
{
    return double(fix.Whole) + double(fix.Frac) / 65536.0;
}
