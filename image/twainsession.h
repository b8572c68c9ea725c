#pragma once
// The application's side of a scanner session: the source manager's protocol
// states, the choice of the source, acquisitions with or without the source's
// own scan window, and native transfers handed to a callback. A mix-in base:
// the layout view derives from it and overrides the callbacks it needs.
//
// Scanning never blocks the window: while a source is enabled every event of
// the application passes through ProcessMessage first (an application-wide
// event filter), and the source's notices arrive that way.
#include <memory>
#include "components/twain/twain.h"
#include "platform/memblock.h"
#include "platform/wintypes.h"

class QWidget;
class QObject;

enum TwainState {
    twainPreSession = 1,
    twainDsmLoaded = 2,
    twainDsmOpen = 3,
    twainSourceOpen = 4,
    twainSourceEnabled = 5,
    twainTransferReady = 6,
    twainTransferring = 7,
};

class CTwainSession {
public:
    CTwainSession();
    virtual ~CTwainSession();
    CTwainSession(const CTwainSession&) = delete;
    CTwainSession& operator=(const CTwainSession&) = delete;

    BOOL IsAvailable();
    void SetParentWnd(QWidget* pWnd) { m_pDefaultParent = pWnd; }
    BOOL OpenSourceManager(QWidget* pParent = nullptr);
    BOOL SelectSource(QWidget* pParent = nullptr);
    BOOL BeginAcquire(QWidget* pParent = nullptr);
    BOOL ProcessMessage(const TW_QTMESSAGE& msg);
    BOOL CloseSourceManager(QWidget* pParent = nullptr);
    BOOL UnloadSourceManager();
    static double Fix32ToDouble(const TW_FIX32& fix);

    int GetState() const { return m_nState; }
    TW_UINT16 GetReturnCode() const { return m_nReturnCode; }

    TW_IMAGEINFO m_imageInfo{};

protected:
    // Callbacks, in slot order.
    virtual void OnTransferReady(const TW_QTMESSAGE* pMsg);
    virtual void OnCloseRequest();
    // Each image received; an override owns the DIB and must free it.
    virtual void OnImage(HGLOBAL hDib);
    virtual void OnStateChange(int nState) {}
    // 0: the source manager cannot be opened; 1: the default source cannot.
    virtual void OnError(int nWhat) {}

    void SetState(int nState);
    QWidget* GetParentWnd(QWidget* pParent) const;
    BOOL LoadSourceManager();
    BOOL OpenSource(QWidget* pParent);
    BOOL EnableSource(QWidget* pParent);
    BOOL DisableSource(QWidget* pParent);
    BOOL CloseSource(QWidget* pParent);
    BOOL EndTransfer();
    BOOL CancelTransfers();
    BOOL DropToState(int nState, QWidget* pParent);
    BOOL GetImageInfo();
    BOOL CallSourceManager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    BOOL CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

    int m_nState = twainPreSession;
    int m_nStartState = twainPreSession;
    TW_IDENTITY m_appIdentity{};
    TW_UINT16 m_nReturnCode = 0;
    TW_USERINTERFACE m_userInterface{};
    BOOL m_bShowUI = TRUE;
    TW_PENDINGXFERS m_pendingXfers{};
    QWidget* m_pDefaultParent = nullptr;

private:
    class EventHook;
    void UpdateEventHook();
    std::unique_ptr<EventHook> m_pHook;
};
