#include "image/pdfpage.h"
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>
#include "components/pdfconv/pdfconv.h"
#include "platform/tempdir.h"

// The toolkit's own step that gives a key to the accelerators before its
// window: what a key from the keyboard goes through (its test library uses
// it the same way).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

// Holds back keyboard and mouse input to every window but the wait window.
// The keys are kept and go to where they were typed once the wait is over,
// as a busy program gets them from its queue: a name typed and Enter
// pressed while a page converts are not lost.
class InputHold : public QObject {
public:
    QPointer<QWidget> allowed;
    ~InputHold() override
    {
        // One by one from the event loop, each as a key from the keyboard:
        // an accelerator's first (a command may run and open its window).
        for (auto& [to, held] : m_keys) {
            if (!to)
                continue;
            QMetaObject::invokeMethod(
                to,
                [to = to, key = std::shared_ptr<QKeyEvent>(static_cast<QKeyEvent*>(held.release()))] {
                    if (key->type() == QEvent::KeyPress &&
                        qt_sendShortcutOverrideEvent(to, key->timestamp(), key->key(), key->modifiers(), key->text(),
                                                     key->isAutoRepeat(), ushort(key->count())))
                        return;
                    QCoreApplication::sendEvent(to, key.get());
                },
                Qt::QueuedConnection);
        }
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* w = qobject_cast<QWidget*>(watched);
            if (!w || (allowed && (w == allowed || allowed->isAncestorOf(w))))
                return false;
            m_keys.emplace_back(w, std::unique_ptr<QEvent>(e->clone()));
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
    std::vector<std::pair<QPointer<QWidget>, std::unique_ptr<QEvent>>> m_keys;
};

// The wait cursor at once; after a moment, a modal window with a cancel
// button that ends the helper.
class PdfWait {
public:
    PdfWait()
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_dialog = new QProgressDialog(QStringLiteral("変換中..."), QStringLiteral("ｷｬﾝｾﾙ"), 0, 0);
        m_dialog->setObjectName(QStringLiteral("PdfWait"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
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
    }
    PdfWait(const PdfWait&) = delete;
    PdfWait& operator=(const PdfWait&) = delete;

private:
    InputHold m_hold;
    QPointer<QProgressDialog> m_dialog;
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
