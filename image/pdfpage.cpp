#include "image/pdfpage.h"
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>
#include <deque>
#include <memory>
#include <utility>
#include "components/pdfconv/pdfconv.h"
#include "platform/keyboardreturn.h"
#include "platform/tempdir.h"

// The toolkit's own step that gives a key to the accelerators before its
// window: what a key from the keyboard goes through (its test library uses
// it the same way).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

// Holds back keyboard and mouse input to every window but the wait window.
// The keys are kept and go on once the wait is over, as a busy program gets
// them from its queue: a name typed and Enter pressed while a page converts
// are not lost.
class InputHold : public QObject {
public:
    QPointer<QWidget> allowed;
    ~InputHold() override
    {
        if (!m_keys.empty())
            QTimer::singleShot(0, qApp, [keys = std::make_shared<Keys>(std::move(m_keys))] { Replay(keys, 0); });
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* w = qobject_cast<QWidget*>(watched);
            if (!w || (allowed && (w == allowed || allowed->isAncestorOf(w))))
                return false;
            m_keys.emplace_back(e->clone());
            return true;
        }
        case QEvent::ShortcutOverride: {
            // Taken as the box's own key, so that no accelerator runs now: the
            // key itself comes next and is kept.
            auto* w = qobject_cast<QWidget*>(watched);
            if (!w || (allowed && (w == allowed || allowed->isAncestorOf(w))))
                return false;
            e->accept();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::Close: {
            auto* w = qobject_cast<QWidget*>(watched);
            if (!w)
                return false;
            return !(allowed && (w == allowed || allowed->isAncestorOf(w)));
        }
        default:
            return false;
        }
    }

private:
    using Keys = std::deque<std::unique_ptr<QEvent>>;
    // Where a key from the keyboard goes now: an open popup, else the box
    // with the focus, else the window with it.
    static QObject* Receiver()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget* focus = QApplication::focusWidget())
            return focus;
        return QGuiApplication::focusWindow();
    }
    // One by one from the event loop, each as a key from the keyboard, to
    // where the keyboard's keys go by then (the first may close a list the
    // next were typed over): an accelerator's first (a command may run and
    // open its window), and once a window has the focus.
    static void Replay(const std::shared_ptr<Keys>& keys, int waited)
    {
        while (!keys->empty()) {
            QObject* to = Receiver();
            if (!to) {
                if (waited < kReplayWaitMs)
                    QTimer::singleShot(kReplayStepMs, qApp, [keys, waited] { Replay(keys, waited + kReplayStepMs); });
                return;
            }
            const std::unique_ptr<QEvent> held = std::move(keys->front());
            keys->pop_front();
            auto* key = static_cast<QKeyEvent*>(held.get());
            if (key->type() == QEvent::KeyPress &&
                qt_sendShortcutOverrideEvent(to, key->timestamp(), key->key(), key->modifiers(), key->text(),
                                             key->isAutoRepeat(), ushort(key->count()))) {
                // The command may have opened its window: the next keys go
                // on from the event loop.
                if (!keys->empty())
                    QTimer::singleShot(0, qApp, [keys] { Replay(keys, 0); });
                return;
            }
            QCoreApplication::sendEvent(to, key);
        }
    }
    static constexpr int kReplayStepMs = 20, kReplayWaitMs = 3000;
    Keys m_keys;
};

// The wait cursor at once; after a moment, a window with a cancel button
// that ends the helper. The hold keeps the other windows from input, as a
// modal window would; the wait window takes no focus, so that the keys typed
// meanwhile stay with the box they were typed into (and wait for it).
class PdfWait {
public:
    PdfWait()
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_keyboard.Remember();
        m_dialog = new QProgressDialog(QStringLiteral("変換中..."), QStringLiteral("ｷｬﾝｾﾙ"), 0, 0);
        m_dialog->setObjectName(QStringLiteral("PdfWait"));
        m_dialog->setAttribute(Qt::WA_ShowWithoutActivating);
        m_dialog->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        m_dialog->setMinimumDuration(400);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        QObject::connect(m_dialog, &QProgressDialog::canceled, [] { PdfConvCancel(); });
        m_hold.allowed = m_dialog;
        qApp->installEventFilter(&m_hold);
        m_dialog->setValue(0);
    }
    ~PdfWait()
    {
        if (!m_dialog)
            return;
        qApp->removeEventFilter(&m_hold);
        delete m_dialog;
        QApplication::restoreOverrideCursor();
        m_keyboard.Restore();
    }
    PdfWait(const PdfWait&) = delete;
    PdfWait& operator=(const PdfWait&) = delete;

private:
    InputHold m_hold;
    QPointer<QProgressDialog> m_dialog;
    KeyboardReturn m_keyboard;
};

} // namespace

QByteArray PdfPasswordBytes(const QString& password)
{
    if (password.size() > kMaxPdfPassword)
        return QByteArray();
    return password.toUtf8();
}

int CountPdfPages(const QString& pdfPath, const QString& password, int* pError)
{
    PdfWait wait;
    QByteArray pw = PdfPasswordBytes(password);
    const int count = PdfConvCountPages(pdfPath, pw, pw, pError);
    pw.fill('\0');
    return count;
}

QString ConvertPdfPage(const QString& pdfPath, int page, int dpi, const QString& password, int* pError,
                       QSizeF* pPagePoints)
{
    if (pPagePoints)
        *pPagePoints = QSizeF();
    const QString target = MakeUniqueTempPath(QStringLiteral("pdfpage"), QStringLiteral("bmp"));
    if (target.isEmpty()) {
        if (pError)
            *pError = kPdfConvWriteFailed;
        return QString();
    }
    PdfWait wait;
    QByteArray pw = PdfPasswordBytes(password);
    const int rc = PdfConvRenderPage(pdfPath, target, page, double(dpi), pw, pw, pPagePoints);
    pw.fill('\0');
    if (pError)
        *pError = rc;
    if (rc != kPdfConvOk) {
        QFile::remove(target);
        return QString();
    }
    return target;
}
