#include "image/pdfpage.h"
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include "components/pdfconv/pdfconv.h"
#include "platform/tempdir.h"

namespace {

// Holds back keyboard and mouse input to every window but the wait window.
class InputHold : public QObject {
public:
    QPointer<QWidget> allowed;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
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
