// The source manager: SANE devices as TWAIN sources, with the protocol states of
// the manager (3 open) and of the open source (4 open, 5 enabled, 6 transfer
// ready, 7 transferring). Pages are scanned on a worker thread and queued here on
// the interface thread; the session learns of them through posted notices.
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include "components/twain/dialogs.h"
#include "components/twain/sanescan.h"
#include "components/twain/twain.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "platform/typeahead.h"
#include "resources/resource.h"

namespace twain {
namespace {

// Registers the number on the first call and returns the same one afterwards. ProcessEvent
// recognises a NoticeEvent by it, which would fail if each call registered a new number.
int NoticeEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

// Post puts this in the application's queue and ProcessEvent reads it back. The serial records
// which scan job was current when it was posted, so a notice that outlives its job can be told
// apart.
class NoticeEvent : public QEvent {
public:
    NoticeEvent(TW_UINT16 msg, TW_UINT32 source, quint64 serial)
        : QEvent(QEvent::Type(NoticeEventType())), message(msg), sourceId(source), serial(serial) {}
    TW_UINT16 message;
    TW_UINT32 sourceId;
    quint64 serial;
};

// A page in flight from the worker; freed unless taken.
struct PageBlock {
    // Owned while not null. Blocks travel by shared_ptr or unique_ptr, because with a plain copy
    // two destructors would free one handle.
    HGLOBAL dib = nullptr;
    TW_IMAGEINFO info{};
    ~PageBlock()
    {
        if (dib)
            GlobalFree(dib);
    }
    // The caller has to free the DIB from here on; clearing the field keeps the destructor from
    // doing so as well. A second call returns null.
    HGLOBAL Take()
    {
        HGLOBAL h = dib;
        dib = nullptr;
        return h;
    }
};

// Clears the whole field and copies at most one byte less than it holds, so even a shortened text
// ends in a zero.
void CopyStr32(TW_STR32& dst, const QByteArray& src)
{
    std::memset(dst, 0, sizeof(TW_STR32));
    std::memcpy(dst, src.constData(), size_t(std::min<qsizetype>(src.size(), sizeof(TW_STR32) - 1)));
}

// The settings last scanned with on each device, in the program's settings:
// the application closes the source after every scan, and the dialog comes
// back as the user left it, in this run and the next, as a scanner's own
// dialog does.
const QString kScanSection = QStringLiteral("Scanner");

// The device name is part of the key, so each scanner keeps its own set: "test:0" and "dpi" give
// "test:0 dpi".
QString scanEntry(const std::string& device, const char* field)
{
    return QString::fromStdString(device) + QLatin1Char(' ') + QLatin1String(field);
}

void storeSettings(const std::string& device, const ScanSettings& s)
{
    // Seventeen significant digits are enough to read back exactly the same double.
    const auto number = [](double v) { return QString::number(v, 'g', 17); };
    WriteProfileString(kScanSection, scanEntry(device, "dpi"), number(s.dpi));
    WriteProfileInt(kScanSection, scanEntry(device, "color"), s.color ? 1 : 0);
    // Left, top, right and bottom in one entry, such as "0 0 210 297"; storedSettings splits it at
    // the spaces and relies on this order.
    const QStringList area{number(s.left), number(s.top), number(s.right), number(s.bottom)};
    WriteProfileString(kScanSection, scanEntry(device, "area"), area.join(QLatin1Char(' ')));
    WriteProfileString(kScanSection, scanEntry(device, "source"), s.source);
    WriteProfileString(kScanSection, scanEntry(device, "file"), s.file);
}

// False when the device was never scanned with.
bool storedSettings(const std::string& device, ScanSettings* s)
{
    // The dpi entry also serves as the mark of a stored set: if it does not read as a number, *s
    // is left untouched.
    bool ok = false;
    const double dpi = GetProfileString(kScanSection, scanEntry(device, "dpi")).toDouble(&ok);
    if (!ok)
        return false;
    s->dpi = dpi;
    s->color = GetProfileInt(kScanSection, scanEntry(device, "color"), 0) != 0;
    const QStringList area = GetProfileString(kScanSection, scanEntry(device, "area")).split(QLatin1Char(' '));
    // An entry without exactly four parts leaves the area that the caller had put into *s.
    if (area.size() == 4) {
        s->left = area[0].toDouble();
        s->top = area[1].toDouble();
        s->right = area[2].toDouble();
        s->bottom = area[3].toDouble();
    }
    s->source = GetProfileString(kScanSection, scanEntry(device, "source"));
    s->file = GetProfileString(kScanSection, scanEntry(device, "file"));
    return true;
}

struct Device {
    std::string name;
    QString vendor, model;
    TW_UINT32 id = 0;
};

// Lives on the interface thread; of its members the worker uses only m_cancel and reaches the rest
// through queued calls. The usual course is Enable (4 to 5), a page notice in ProcessEvent (6),
// NativeTransfer (7), EndTransfer (6 or 5) and Disable (4). A call made in the wrong state fails
// and changes nothing.
class Source : public QObject {
public:
    Source(const Device& dev, SANE_Handle h)
        : m_dev(dev), m_handle(h), m_options(DeviceOptions::Find(h))
    {
        // The device's own values come first, so that whatever the stored set does not replace is
        // still filled in.
        m_settings = ReadSettings(h, m_options);
        storedSettings(dev.name, &m_settings);
    }
    ~Source() override
    {
        // The worker uses the handle, so it has to be joined before sane_close; destroying a
        // thread that is still joinable would also end the program.
        StopJob();
        delete m_dialog.data();
        sane_close(m_handle);
    }

    const Device& Dev() const { return m_dev; }
    int State() const { return m_state; }

    // With a window, scanning waits for the user's click; without one, the job starts at once with
    // the remembered settings.
    TW_UINT16 Enable(const TW_USERINTERFACE& ui)
    {
        if (m_state != 4)
            return TWRC_FAILURE;
        m_state = 5;
        if (ui.ShowUI) {
            auto* dlg = new ScanDialog(static_cast<QWidget*>(ui.hParent), QString::fromStdString(m_dev.name),
                                       ReadCapabilities(m_handle, m_options), m_settings);
            m_dialog = dlg;
            QObject::connect(dlg, &ScanDialog::scanRequested, this, [this] { OnScanClicked(); });
            QObject::connect(dlg, &ScanDialog::closeRequested, this, [this] {
                // What the user chose stays for the next time, scanned with or not.
                if (m_dialog)
                    Remember(m_dialog->Settings());
                Post(MSG_CLOSEDSREQ);
            });
            // The window comes from a command, and takes the keys typed after it.
            dlg->show();
            TypeAheadGoesTo(dlg);
        } else {
            StartJob(m_settings);
        }
        return TWRC_SUCCESS;
    }

    // Stops a running job and frees the pages not yet fetched. It is accepted in state 5 only, so
    // a transfer has to be ended or reset first.
    TW_UINT16 Disable()
    {
        if (m_state != 5)
            return TWRC_FAILURE;
        StopJob();
        m_pages.clear();
        delete m_dialog.data();
        m_state = 4;
        return TWRC_SUCCESS;
    }

    // TWRC_NOTDSEVENT leaves the event to the application; TWRC_DSEVENT means it was a notice for
    // this source, even when nothing follows from it. TWMessage stays MSG_NULL unless the session
    // has to act.
    TW_UINT16 ProcessEvent(TW_EVENT* e)
    {
        e->TWMessage = MSG_NULL;
        const auto* m = static_cast<const TW_QTMESSAGE*>(e->pEvent);
        if (!m || !m->event || m->event->type() != NoticeEventType())
            return TWRC_NOTDSEVENT;
        const auto* n = static_cast<const NoticeEvent*>(m->event);
        if (n->sourceId != m_dev.id)
            return TWRC_NOTDSEVENT;
        if (n->serial != m_serial)
            return TWRC_DSEVENT;   // stale: the batch it announced is gone
        // The queue is checked again because the pages may have been dropped between posting and
        // handling the notice.
        if (n->message == MSG_XFERREADY && m_state == 5 && !m_pages.empty()) {
            m_state = 6;
            e->TWMessage = MSG_XFERREADY;
        } else if (n->message == MSG_CLOSEDSREQ && m_state >= 5) {
            // The session puts itself in state 5 and closes; go there with it.
            StopJob();
            // Pages not handed over still own their DIBs, so clearing the queue frees them.
            m_pages.clear();
            m_state = 5;
            e->TWMessage = MSG_CLOSEDSREQ;
        }
        return TWRC_DSEVENT;
    }

    // The page stays at the front of the queue, so the data describes the same page that
    // NativeTransfer hands out next.
    TW_UINT16 ImageInfo(TW_IMAGEINFO* info)
    {
        if (m_state != 6 || m_pages.empty())
            return TWRC_FAILURE;
        *info = m_pages.front()->info;
        return TWRC_SUCCESS;
    }

    // Ownership of the DIB passes to the caller. Take() empties the block first, so pop_front does
    // not free the handle just given away.
    TW_UINT16 NativeTransfer(TW_HANDLE* out)
    {
        if (m_state != 6 || m_pages.empty())
            return TWRC_FAILURE;
        *out = m_pages.front()->Take();
        m_pages.pop_front();
        m_state = 7;
        return TWRC_XFERDONE;
    }

    TW_UINT16 EndTransfer(TW_PENDINGXFERS* p)
    {
        if (m_state != 7)
            return TWRC_FAILURE;
        // Counts the pages waiting now, not those still to be scanned. The cap keeps clear of
        // 0xFFFF, which TWAIN reads as an unknown number.
        p->Count = TW_UINT16(std::min<size_t>(m_pages.size(), 0xFFFE));
        p->EOJ = 0;
        m_state = m_pages.empty() ? 5 : 6;
        if (m_state == 5)
            m_notified = false;   // pages still being scanned announce a new batch
        return TWRC_SUCCESS;
    }

    // Gives up the rest of the batch: the scan is stopped, the waiting pages are freed, and the
    // source stays enabled in state 5.
    TW_UINT16 Reset(TW_PENDINGXFERS* p)
    {
        if (m_state != 6)
            return TWRC_FAILURE;
        StopJob();
        m_pages.clear();
        m_state = 5;
        p->Count = 0;
        p->EOJ = 0;
        return TWRC_SUCCESS;
    }

private:
    // The notice goes through the event queue, so the session gets it from its own event loop and
    // not in the middle of a call into the source.
    void Post(TW_UINT16 msg)
    {
        if (QCoreApplication::instance())
            QCoreApplication::postEvent(QCoreApplication::instance(), new NoticeEvent(msg, m_dev.id, m_serial));
    }

    // The worker stays joinable until OnJobDone has joined it, so a second click during a scan
    // does nothing. An area whose right edge equals its left, say 10 and 10, is refused before the
    // device is touched.
    void OnScanClicked()
    {
        if (!m_dialog || m_worker.joinable() || m_state != 5)
            return;
        const ScanSettings s = m_dialog->Settings();
        // A device without area options scans its whole page.
        if (m_dialog->HasArea() && (s.right <= s.left || s.bottom <= s.top)) {
            m_dialog->SetStatus(LoadResString(IDS_SCAN_BAD_AREA));
            return;
        }
        Remember(s);
        StartJob(s);
    }

    // Updates both the copy that the next Enable uses and the stored set that a later Source for
    // this device reads.
    void Remember(const ScanSettings& s)
    {
        m_settings = s;
        storeSettings(m_dev.name, s);
    }

    void StartJob(const ScanSettings& s)
    {
        // Has to come before m_cancel is cleared, or a job still running would miss its order to
        // stop.
        StopJob();
        m_cancel = false;
        m_notified = false;
        const quint64 serial = ++m_serial;
        if (m_dialog)
            m_dialog->SetBusy(true);
        SANE_Handle h = m_handle;
        const DeviceOptions o = m_options;
        // Works on copies of the handle, options, settings and serial, so changes to the members
        // during the scan do not reach it.
        m_worker = std::thread([this, h, o, s, serial] {
            const ScanResult r = RunScan(h, o, s, m_cancel, [this, serial](HGLOBAL dib, const TW_IMAGEINFO& info) {
                auto page = std::make_shared<PageBlock>();
                page->dib = dib;
                page->info = info;
                // Queued, so OnPage runs on the interface thread. The shared block frees the DIB
                // if the call is dropped, for instance because the source was destroyed first.
                QMetaObject::invokeMethod(this, [this, page, serial] { OnPage(page, serial); },
                                          Qt::QueuedConnection);
            });
            QMetaObject::invokeMethod(this, [this, r, serial] { OnJobDone(r, serial); }, Qt::QueuedConnection);
        });
    }

    // Does nothing when no job is running. The flag stops RunScan and sane_cancel ends the
    // device's current operation, so that the join does not have to wait for the whole scan.
    void StopJob()
    {
        if (!m_worker.joinable())
            return;
        m_cancel = true;
        sane_cancel(m_handle);
        // The worker must not wait for the interface thread, which is blocked here; a blocking
        // call in place of the queued ones would deadlock.
        m_worker.join();
        ++m_serial;   // pages and notices of the stopped job are dropped
        if (m_dialog)
            m_dialog->SetBusy(false);
    }

    // A page from a stopped job carries an old serial and is dropped: if job 4 is stopped,
    // m_serial becomes 5 and its late pages still say 4.
    void OnPage(const std::shared_ptr<PageBlock>& page, quint64 serial)
    {
        if (serial != m_serial || m_state < 5)
            return;
        auto moved = std::make_unique<PageBlock>();
        moved->info = page->info;
        moved->dib = page->Take();
        m_pages.push_back(std::move(moved));
        // One notice covers the whole batch. Pages that arrive in state 6 or 7 just join the
        // queue, and EndTransfer counts them.
        if (m_state == 5 && !m_notified) {
            m_notified = true;
            Post(MSG_XFERREADY);
        }
    }

    // Runs after the OnPage calls of the same job, because Qt delivers queued calls from one
    // thread to one object in order.
    void OnJobDone(const ScanResult& r, quint64 serial)
    {
        if (serial != m_serial)
            return;
        // The worker posted this call as its last step, so the join is short; without it
        // OnScanClicked would go on refusing new scans.
        if (m_worker.joinable())
            m_worker.join();
        if (m_dialog) {
            m_dialog->SetBusy(false);
            // A mismatch is reported ahead of the status, whatever that says. A cancelled scan
            // clears the text like a good one.
            if (r.mismatch)
                m_dialog->SetStatus(LoadResString(IDS_SCAN_FRAME_MISMATCH));
            else if (r.status == SANE_STATUS_NO_DOCS)
                m_dialog->SetStatus(LoadResString(IDS_SCAN_NO_PAPER));
            else if (r.status != SANE_STATUS_GOOD && r.status != SANE_STATUS_CANCELLED)
                m_dialog->SetStatus(LoadResString(IDS_SCAN_READ_FAILED)
                                        .arg(QString::fromUtf8(sane_strstatus(r.status))));
            else
                m_dialog->SetStatus(QString());
        } else if (r.pages == 0 && m_state == 5) {
            // Without a window of its own the source cannot report the failure;
            // it asks to be closed so that the application does not wait for ever.
            Post(MSG_CLOSEDSREQ);
        }
    }

    Device m_dev;
    SANE_Handle m_handle;
    DeviceOptions m_options;
    ScanSettings m_settings;
    int m_state = 4;
    // Guarded because the dialog is a child of the application's window and may be deleted along
    // with it; the pointer then reads as null.
    QPointer<ScanDialog> m_dialog;
    std::thread m_worker;
    // Set on the interface thread and read by the worker, hence atomic.
    std::atomic_bool m_cancel{false};
    // Raised when a job starts and again when one is stopped, both on the interface thread. Work
    // whose serial differs belongs to an earlier job.
    quint64 m_serial = 0;
    // True from the first page's notice until EndTransfer empties the queue or a new job starts.
    bool m_notified = false;
    std::deque<std::unique_ptr<PageBlock>> m_pages;
};

struct Manager {
    bool open = false;
    TW_UINT32 appId = 0;
    QPointer<QWidget> parent;
    std::vector<std::string> known;   // device names in order of first sight: id = index + 1
    std::vector<Device> devices;
    std::string defaultName;
    std::unique_ptr<Source> source;

    // Names stay in the list even after the manager is closed, so an id keeps its meaning for the
    // whole run: if device 1 is unplugged, the second one is still 2.
    TW_UINT32 IdOf(const std::string& name)
    {
        for (size_t i = 0; i < known.size(); ++i)
            if (known[i] == name)
                return TW_UINT32(i + 1);
        known.push_back(name);
        return TW_UINT32(known.size());
    }

    // Rebuilds the list, which invalidates pointers returned earlier by Default and Match. If the
    // query fails, the list stays empty.
    void Refresh()
    {
        devices.clear();
        const SANE_Device** list = nullptr;
        if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
            return;
        for (int i = 0; list[i] && i < 1000; ++i) {
            if (!list[i]->name || !*list[i]->name)
                continue;
            Device d;
            d.name = list[i]->name;
            d.vendor = QString::fromUtf8(list[i]->vendor ? list[i]->vendor : "");
            d.model = QString::fromUtf8(list[i]->model ? list[i]->model : "");
            d.id = IdOf(d.name);
            devices.push_back(d);
        }
    }

    // Falls back to the first device when the chosen one is not connected, or none was chosen;
    // null when there are no devices.
    const Device* Default() const
    {
        for (const Device& d : devices)
            if (d.name == defaultName)
                return &d;
        return devices.empty() ? nullptr : &devices.front();
    }

    // An empty identity means the default, a nonzero id decides alone, and otherwise the name
    // does. The comparison covers as many characters as CopyStr32 keeps, so a name shortened by
    // Fill still finds its device.
    const Device* Match(const TW_IDENTITY& id) const
    {
        if (id.Id == 0 && id.ProductName[0] == 0)
            return Default();
        for (const Device& d : devices) {
            if (id.Id != 0 ? d.id == id.Id
                           : std::strncmp(d.name.c_str(), id.ProductName, sizeof(TW_STR32) - 1) == 0)
                return &d;
        }
        return nullptr;
    }

    static void Fill(const Device& d, TW_IDENTITY* id)
    {
        *id = TW_IDENTITY{};
        id->Id = d.id;
        id->Version.MajorNum = 1;
        id->Version.Language = TWLG_USA;
        id->Version.Country = TWCY_USA;
        CopyStr32(id->Version.Info, QByteArrayLiteral("SANE"));
        id->ProtocolMajor = 1;
        id->ProtocolMinor = 6;
        id->SupportedGroups = DG_CONTROL | DG_IMAGE;
        CopyStr32(id->Manufacturer, d.vendor.toUtf8());
        CopyStr32(id->ProductFamily, d.model.toUtf8());
        CopyStr32(id->ProductName, QByteArray::fromStdString(d.name));
    }
};

Manager& M()
{
    static Manager m;
    return m;
}

// Opening comes first and gives the application its id; later calls have to carry that id.
// Requests other than opening and closing concern identities and need data.
TW_UINT16 ManagerCall(pTW_IDENTITY origin, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    Manager& m = M();
    if (dat == DAT_PARENT && msg == MSG_OPENDSM) {
        if (m.open)
            return TWRC_FAILURE;
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
            return TWRC_FAILURE;
        m.open = true;
        m.appId = 1;
        origin->Id = m.appId;
        m.parent = data ? static_cast<QWidget*>(*static_cast<TW_HANDLE*>(data)) : nullptr;
        return TWRC_SUCCESS;
    }
    if (!m.open || origin->Id != m.appId)
        return TWRC_FAILURE;
    if (dat == DAT_PARENT && msg == MSG_CLOSEDSM) {
        // Refused while a source is open, because sane_exit would take away the handle that the
        // source still has to close.
        if (m.source)
            return TWRC_FAILURE;
        m.devices.clear();
        sane_exit();
        m.open = false;
        return TWRC_SUCCESS;
    }
    if (dat != DAT_IDENTITY || !data)
        return TWRC_FAILURE;
    auto* id = static_cast<TW_IDENTITY*>(data);
    switch (msg) {
    case MSG_GETDEFAULT: {
        m.Refresh();
        const Device* d = m.Default();
        if (!d)
            return TWRC_FAILURE;
        Manager::Fill(*d, id);
        return TWRC_SUCCESS;
    }
    case MSG_USERSELECT: {
        m.Refresh();
        QStringList rows;
        int current = -1;
        const Device* def = m.Default();
        for (const Device& d : m.devices) {
            // Compares addresses, which works because Default returns a pointer into this same
            // vector.
            if (&d == def)
                current = int(rows.size());
            rows << QStringLiteral("%1 %2 (%3)").arg(d.vendor, d.model, QString::fromStdString(d.name));
        }
        const int chosen = RunSelectSourceDialog(m.parent, rows, current);
        if (chosen < 0 || chosen >= int(m.devices.size()))
            return TWRC_CANCEL;
        m.defaultName = m.devices[size_t(chosen)].name;
        Manager::Fill(m.devices[size_t(chosen)], id);
        return TWRC_SUCCESS;
    }
    case MSG_OPENDS: {
        if (m.source)
            return TWRC_FAILURE;   // one source at a time
        m.Refresh();
        // Match points into m.devices; Source keeps its own copy of the device, so a later Refresh
        // does not affect it.
        const Device* d = m.Match(*id);
        if (!d)
            return TWRC_FAILURE;
        SANE_Handle h = nullptr;
        if (sane_open(d->name.c_str(), &h) != SANE_STATUS_GOOD || !h)
            return TWRC_FAILURE;
        m.source = std::make_unique<Source>(*d, h);
        Manager::Fill(*d, id);
        return TWRC_SUCCESS;
    }
    // The source has to be disabled first, since only state 4 is accepted; destroying it closes
    // the SANE handle.
    case MSG_CLOSEDS:
        if (!m.source || m.source->Dev().id != id->Id || m.source->State() != 4)
            return TWRC_FAILURE;
        m.source.reset();
        return TWRC_SUCCESS;
    default:
        return TWRC_FAILURE;
    }
}

// Checks that the call comes from the application that opened the manager and names the open
// source, then passes it on. Whether the call fits the current state is decided by the Source
// methods.
TW_UINT16 SourceCall(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                     TW_UINT16 msg, TW_MEMREF data)
{
    Manager& m = M();
    if (!m.open || origin->Id != m.appId || !m.source || m.source->Dev().id != dest->Id || !data)
        return TWRC_FAILURE;
    Source& s = *m.source;
    if (dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT)
        return s.ProcessEvent(static_cast<TW_EVENT*>(data));
    if (dg == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS)
        return s.Enable(*static_cast<TW_USERINTERFACE*>(data));
    if (dg == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_DISABLEDS)
        return s.Disable();
    if (dg == DG_IMAGE && dat == DAT_IMAGEINFO && msg == MSG_GET)
        return s.ImageInfo(static_cast<TW_IMAGEINFO*>(data));
    if (dg == DG_IMAGE && dat == DAT_IMAGENATIVEXFER && msg == MSG_GET)
        return s.NativeTransfer(static_cast<TW_HANDLE*>(data));
    if (dg == DG_CONTROL && dat == DAT_PENDINGXFERS && msg == MSG_ENDXFER)
        return s.EndTransfer(static_cast<TW_PENDINGXFERS*>(data));
    if (dg == DG_CONTROL && dat == DAT_PENDINGXFERS && msg == MSG_RESET)
        return s.Reset(static_cast<TW_PENDINGXFERS*>(data));
    return TWRC_FAILURE;
}

}  // namespace
}  // namespace twain

// The single entry point: without a destination the call goes to the manager, which takes control
// requests only; otherwise it goes to the open source.
extern "C" TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT,
                               TW_UINT16 MSG, TW_MEMREF pData)
{
    if (!pOrigin)
        return TWRC_FAILURE;
    if (!pDest) {
        if (DG != DG_CONTROL)
            return TWRC_FAILURE;
        return twain::ManagerCall(pOrigin, DAT, MSG, pData);
    }
    return twain::SourceCall(pOrigin, pDest, DG, DAT, MSG, pData);
}
