/*
 * Lets the user set a straightening angle by laying a red line along something in the picture, by
 * typing or by arrow buttons. The angle is held as line ends, degrees, tenths and an arrow
 * position: AngleFromEnds derives the others from the ends, EndsFromTenths derives them from the
 * tenths. TurnWorkingImage then rebuilds the picture on show. exec first copies the caller's
 * picture, since turning works on that picture itself, and both ways of closing put the copy back.
 * SetZoom and ComputeLayout decide where the picture lies, and paintEvent draws picture, grid,
 * handles and line.
 */
#include "image/manualdeskewdlg.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include "platform/numberedit.h"
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cmath>
#include "image/imageopendialog.h"
#include "objects/image.h"
#include "platform/dib.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "resources/resource.h"

namespace {
constexpr double kRadToDeg = 57.29577950560105;
// Thickness of a scroll bar in pixels, also taken off the preview when both bars are shown.
constexpr int kBar = 15;

// Dialog units to pixels for the program's 9-point face.
QRect du(int x, int y, int w, int h)
{
    // Multiplies before dividing, and the division drops fractions: du(10, 300, 255, 10) gives 15,
    // 487, 382, 16.
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

// Names and positions a control and hands it back, so that creating it and storing it fit in one
// expression. An id of 0 leaves it unnamed; exec finds the grid button by its name.
template <class W>
W* place(W* w, int id, const QRect& r)
{
    if (id)
        w->setObjectName(QString::number(id));
    w->setGeometry(r);
    return w;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int roundToInt(double v)
{
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}
} // namespace

CManualDeskewDlg::CManualDeskewDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("152"));
    setWindowTitle(QStringLiteral("手動傾き補正"));
    setFixedSize(du(0, 0, 275, 389).size());
    place(new QGroupBox(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ"), this), 0, du(5, 0, 265, 340));
    m_pFrame = place(new QFrame(this), 1063, du(10, 10, 255, 285));
    static_cast<QFrame*>(m_pFrame)->setFrameShape(QFrame::Box);
    // The frame and the picture area cover the place where the handles are drawn. Letting the
    // mouse through brings presses there to the dialog, which does the dragging.
    m_pFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pPicture = place(new QWidget(this), 1064, QRect());
    m_pPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pVScroll = place(new QScrollBar(Qt::Vertical, this), 1065, QRect());
    m_pHScroll = place(new QScrollBar(Qt::Horizontal, this), 1066, QRect());
    m_pVScroll->hide();
    m_pHScroll->hide();
    m_pPreviewBox = place(new QCheckBox(QStringLiteral("手動傾き補正のﾌﾟﾚﾋﾞｭｰ表示"), this), 1436, du(10, 300, 255, 10));
    const char* zoomTexts[] = {"100%", "50%", "25%", "12%", "全体"};
    // Divisors in the order of the texts above, with 0 for the whole picture. SetZoom relies on
    // the same order to find the button.
    const int zooms[] = {1, 2, 4, 8, 0};
    for (int i = 0; i < 5; ++i) {
        m_zoomButtons[i] = place(new QPushButton(QString::fromUtf8(zoomTexts[i]), this), 1073 + i, du(40 * (i + 1), 315, 35, 15));
        m_zoomButtons[i]->setAutoDefault(false);
        connect(m_zoomButtons[i], &QPushButton::clicked, this, [this, z = zooms[i]] { SetZoom(z); });
    }
    place(new QGroupBox(QStringLiteral("傾き補正角 "), this), 0, du(5, 345, 80, 40));
    place(new QLabel(QStringLiteral("角 : "), this), 1067, du(10, 361, 15, 14));
    m_pAngle = place(new CSignedNumEdit(this), 1008, du(25, 361, 43, 16));
    m_pUpDown = place(new CUpDown(this), 1069, du(67, 361, 9, 15));
    // The arrow position is the angle in tenths plus 450: 0 stands for -45.0 degrees, 450 for
    // level and 900 for 45.0.
    m_pUpDown->SetRange(0, 900);
    place(new QGroupBox(QStringLiteral("方向"), this), 1070, du(90, 345, 55, 40));
    m_pHorz = place(new QRadioButton(QStringLiteral("左右"), this), 1071, du(101, 355, 40, 10));
    m_pVert = place(new QRadioButton(QStringLiteral("上下"), this), 1072, du(101, 371, 40, 10));
    m_pGridBox = place(new QCheckBox(QStringLiteral("ｸﾞﾘｯﾄﾞ表示"), this), 1300, du(150, 351, 50, 10));
    auto* gridSet = place(new QPushButton(QStringLiteral("ｸﾞﾘｯﾄﾞ設定"), this), 1301, du(150, 365, 55, 15));
    gridSet->setAutoDefault(false);
    auto* ok = place(new QPushButton(QStringLiteral("OK"), this), 1, du(220, 345, 50, 15));
    auto* cancel = place(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), 2, du(220, 365, 50, 15));
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CManualDeskewDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CManualDeskewDlg::reject);

    connect(m_pPreviewBox, &QCheckBox::toggled, this, [this](bool on) {
        m_bPreview = on;
        TurnWorkingImage();
        update();
    });
    connect(m_pGridBox, &QCheckBox::toggled, this, [this](bool on) {
        m_bGrid = on;
        update();
    });
    connect(gridSet, &QPushButton::clicked, this, [this] {
        int gx = m_nGridX, gy = m_nGridY;
        COLORREF c = m_crGrid;
        if (m_gridDialog && m_gridDialog(this, &gx, &gy, &c)) {
            // At least 1, because paintEvent advances by these steps and would not get past the
            // first line with 0.
            m_nGridX = qMax(1, gx);
            m_nGridY = qMax(1, gy);
            m_crGrid = c;
            update();
        }
    });
    connect(m_pUpDown, &CUpDown::stepped, this, &CManualDeskewDlg::OnStep);
    connect(m_pAngle, &QLineEdit::textEdited, this, &CManualDeskewDlg::OnAngleEdited);
    connect(m_pHorz, &QRadioButton::clicked, this, [this] { OnDirection(true); });
    connect(m_pVert, &QRadioButton::clicked, this, [this] { OnDirection(false); });
    for (QScrollBar* bar : {m_pHScroll, m_pVScroll}) {
        // Without tracking, a dragged slider reports its value on release, so the picture is
        // redrawn once and not all along the way.
        bar->setTracking(false);
        connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
    }
}

CManualDeskewDlg::~CManualDeskewDlg()
{
    if (m_hOriginal)
        GlobalFree(m_hOriginal);
}

// Sign, whole degrees and tenth are written separately, so that small negative angles keep their
// sign: -5 gives "-0.5", 123 gives "12.3".
QString CManualDeskewDlg::TenthsText(int t)
{
    QString s;
    if (t < 0)
        s += QLatin1Char('-');
    const int a = std::abs(t);
    if (a / 100)
        s += QString::number(a / 100);
    s += QString::number(a / 10 % 10) + QLatin1Char('.') + QString::number(a % 10);
    return s;
}

// The square the line moves in, taken from the width for both directions. At a width of 412 it
// runs from 58 to 352, a side of 295. The last pixel is included, which is why the line's far end
// is right() + 1 or bottom() + 1.
QRect CManualDeskewDlg::Square() const
{
    const int w = width();
    return QRect(QPoint(w / 7, w / 7), QPoint(6 * w / 7 - 1, 6 * w / 7 - 1));
}

// The handles lie outside the line, one before its start and one from its end on, so they do not
// cover it.
QRect CManualDeskewDlg::StartHandle() const
{
    return m_bHorizontal ? QRect(m_x0 - 10, m_y0 - 5, 10, 10) : QRect(m_x0 - 5, m_y0 - 10, 10, 10);
}

QRect CManualDeskewDlg::EndHandle() const
{
    return m_bHorizontal ? QRect(m_x1, m_y1 - 5, 10, 10) : QRect(m_x1 - 5, m_y1, 10, 10);
}

// The picture must be set before this. Without one, or without memory for the copy, it returns 0,
// the same as a cancelled dialog.
int CManualDeskewDlg::exec()
{
    if (!m_pImage || !m_pImage->GetDib()) {
        return 0;
    }
    const std::size_t size = GlobalSize(m_pImage->GetDib());
    m_hOriginal = GlobalAlloc(GMEM_MOVEABLE, size);
    void* dst = m_hOriginal ? GlobalLock(m_hOriginal) : nullptr;
    const void* src = GlobalLock(m_pImage->GetDib());
    if (!dst || !src) {
        if (src)
            GlobalUnlock(m_pImage->GetDib());
        AfxMessageBox(IDS_DESKEW_TOO_LARGE, MB_ICONSTOP);
        return 0;
    }
    // The whole block is copied, header and pixels alike, and every later turn starts from this
    // copy.
    std::memcpy(dst, src, size);
    GlobalUnlock(m_hOriginal);
    GlobalUnlock(m_pImage->GetDib());

    if (auto* gridSet = findChild<QPushButton*>(QStringLiteral("1301")))
        gridSet->setEnabled(bool(m_gridDialog));
    m_pPreviewBox->setChecked(m_bPreview);
    m_pGridBox->setChecked(m_bGrid);
    m_pHorz->setChecked(true);
    m_bHorizontal = TRUE;
    const QRect sq = Square();
    const int mid = (sq.top() + sq.bottom() + 1) / 2;
    m_x0 = sq.left();
    m_x1 = sq.right() + 1;
    m_y0 = m_y1 = mid;
    m_nUpDownPos = 450;
    m_nTenths = 0;
    // A preset angle is cut to tenths, and EndsFromTenths writes it back to m_dAngle: 1.25 gives
    // 12 tenths and becomes 1.2.
    if (m_dAngle != 0.0)
        EndsFromTenths(int(m_dAngle * 10));
    SetZoom(0);
    // Called here in any case, because the check box set above sends its signal only if its state
    // changed.
    TurnWorkingImage();
    ShowAngle();
    return QDialog::exec();
}

// The turning was for display, so the caller's picture goes back unturned after OK as well as
// after cancel. What remains of the user's work is m_dAngle, which is not reset on either path.
void CManualDeskewDlg::Restore()
{
    if (m_pImage && m_hOriginal)
        m_pImage->SetDib(m_hOriginal);
}

void CManualDeskewDlg::accept()
{
    Restore();
    QDialog::accept();
}

void CManualDeskewDlg::reject()
{
    Restore();
    QDialog::reject();
}

// Goes back to the copy before each turn. Turning the picture already turned would add the angles
// up and blur it further. With the preview off or an angle of 0 the original is shown.
void CManualDeskewDlg::TurnWorkingImage()
{
    if (!m_pImage || !m_hOriginal)
        return;
    m_pImage->SetDib(m_hOriginal);
    if (m_bPreview && m_dAngle != 0.0)
        m_pImage->Rotate(float(-m_dAngle));
    HGLOBAL h = m_pImage->GetDib();
    const void* bits = h ? GlobalLock(h) : nullptr;
    m_picture = bits ? PackedDibToImage(bits, GlobalSize(h)) : QImage();
    ++m_pictureChanges;
    // Holds a scaled version of the former picture, which must not be painted for the new one.
    m_shown.Clear();
    if (bits)
        GlobalUnlock(h);
    update();
}

void CManualDeskewDlg::SetZoom(int zoom)
{
    m_nZoom = zoom;
    // Maps the divisor to its button; 8 is what remains for index 3. The button of the current
    // zoom is disabled, which also marks it.
    const int index = zoom == 0 ? 4 : zoom == 1 ? 0 : zoom == 2 ? 1 : zoom == 4 ? 2 : 3;
    for (int i = 0; i < 5; ++i)
        m_zoomButtons[i]->setEnabled(i != index);
    ComputeLayout();
    update();
}

// Sets the preview rectangle and the scroll bars for the current zoom. At a fixed zoom a side at
// least as long as the square gets a bar, and the scroll position returns to 0.
void CManualDeskewDlg::ComputeLayout()
{
    const QRect sq = Square();
    const int w = width();
    // A wider area with nearly the same centre as the square; only its centre is used, to place
    // pictures that need no bar.
    const QRect big(QPoint(w / 20, w / 20), QPoint(19 * w / 20 - 1, 19 * w / 20 - 1));
    const int iw = m_pImage ? m_pImage->GetWidth() : 0, ih = m_pImage ? m_pImage->GetHeight() : 0;
    m_nScrollBars = 0;
    if (iw <= 0 || ih <= 0) {
        m_rcPreview = sq;
    } else if (m_nZoom == 0) {
        // Fitted with a scale of its own (a whole percentage would be 0 for a
        // small picture).
        const double scale = double(qMax(iw, ih)) / sq.width();
        // The longer side fills the square: 590 x 1180 in a square of 295 has a scale of 4 and
        // becomes 147 x 295. A very thin picture keeps at least one pixel.
        const int sw = qMax(1, int(iw / scale)), sh = qMax(1, int(ih / scale));
        m_rcPreview = QRect(big.center().x() - sw / 2, big.center().y() - sh / 2, sw, sh);
    } else {
        const int sw = iw / m_nZoom, sh = ih / m_nZoom;
        const bool hbar = sw >= sq.width(), vbar = sh >= sq.height();
        // Bit 1 stands for the horizontal bar and bit 2 for the vertical one.
        m_nScrollBars = (hbar ? 1 : 0) | (vbar ? 2 : 0);
        if (!hbar && !vbar) {
            m_rcPreview = QRect(big.center().x() - sw / 2, big.center().y() - sh / 2, sw, sh);
        } else if (hbar && !vbar) {
            // The bar counts as part of the height here, so picture and bar are centred together.
            // The case below does the same for the width.
            m_rcPreview = QRect(sq.left(), big.center().y() - (sh + kBar) / 2, sq.width(), sh);
        } else if (!hbar && vbar) {
            m_rcPreview = QRect(big.center().x() - (sw + kBar) / 2, sq.top(), sw, sq.height());
        } else {
            m_rcPreview = QRect(sq.left(), sq.top(), sq.width() - kBar, sq.height() - kBar);
        }
        const int extra = hbar && vbar ? kBar : 0;
        m_pHScroll->setRange(0, qMax(0, sw + extra - m_rcPreview.width()));
        m_pHScroll->setPageStep(qMax(1, m_rcPreview.width()));
        m_pHScroll->setSingleStep(qMax(1, (sw + extra) / 100));
        m_pVScroll->setRange(0, qMax(0, sh + extra - m_rcPreview.height()));
        m_pVScroll->setPageStep(qMax(1, m_rcPreview.height()));
        m_pVScroll->setSingleStep(qMax(1, (sh + extra) / 100));
        m_pHScroll->setValue(0);
        m_pVScroll->setValue(0);
    }
    m_pHScroll->setVisible(m_nScrollBars & 1);
    m_pVScroll->setVisible(m_nScrollBars & 2);
    if (m_nScrollBars & 1)
        m_pHScroll->setGeometry(m_rcPreview.left(), m_rcPreview.bottom() + 1, m_rcPreview.width(), kBar);
    if (m_nScrollBars & 2)
        m_pVScroll->setGeometry(m_rcPreview.right() + 1, m_rcPreview.top(), kBar, m_rcPreview.height());
    m_pPicture->setGeometry(m_rcPreview);
}

void CManualDeskewDlg::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    if (!m_picture.isNull()) {
        // Smaller than its pixels, the picture is averaged, so that the form's
        // thin lines it is straightened by stay whole.
        const QSize whole = m_nZoom == 0 ? m_rcPreview.size()
                                         : QSize(std::max(1, m_picture.width() / m_nZoom),
                                                 std::max(1, m_picture.height() / m_nZoom));
        // At 100 % the sizes are equal and no scaled copy is needed; a picture that would have to
        // be enlarged is drawn directly too.
        const bool shrink = whole.width() <= m_picture.width() && whole.height() <= m_picture.height() &&
                            whole != m_picture.size();
        const QImage shown = shrink ? m_shown.Get(m_picture, false, whole) : QImage();
        if (!shown.isNull()) {
            // Scroll values count pixels of the reduced picture, so they apply to the scaled copy
            // as they are.
            const QPoint at = m_nZoom == 0 ? QPoint() : QPoint(m_pHScroll->value(), m_pVScroll->value());
            p.drawImage(m_rcPreview.topLeft(), shown, QRect(at, m_rcPreview.size()));
        } else if (m_nZoom == 0) {
            p.drawImage(m_rcPreview, m_picture);
        } else {
            // Here the source is the full picture, so the scroll values are multiplied back: 30 at
            // a zoom of 4 starts at pixel 120.
            const QRect src(m_pHScroll->value() * m_nZoom, m_pVScroll->value() * m_nZoom,
                            m_rcPreview.width() * m_nZoom, m_rcPreview.height() * m_nZoom);
            p.drawImage(m_rcPreview, m_picture, src);
        }
    }
    if (m_bGrid) {
        QPen pen(QColor(GetRValue(m_crGrid), GetGValue(m_crGrid), GetBValue(m_crGrid)));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setClipRect(m_rcPreview);
        for (int y = m_rcPreview.top(); y <= m_rcPreview.bottom(); y += m_nGridY)
            p.drawLine(m_rcPreview.left(), y, m_rcPreview.right(), y);
        for (int x = m_rcPreview.left(); x <= m_rcPreview.right(); x += m_nGridX)
            p.drawLine(x, m_rcPreview.top(), x, m_rcPreview.bottom());
        p.setClipping(false);
    }
    for (const QRect& r : {StartHandle(), EndHandle()}) {
        p.fillRect(r, palette().button());
        p.setPen(Qt::white);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(Qt::black);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    p.setPen(QPen(Qt::red, 1));
    p.drawLine(m_x0, m_y0, m_x1, m_y1);
    // Skipped while the user types, or a "1" would turn into "1.0" under the caret.
    if (!m_bTyping)
        ShowAngle();
}

void CManualDeskewDlg::ShowAngle()
{
    const QString text = TenthsText(m_nTenths);
    // Compared first, because this runs from paintEvent: writing the same text again would disturb
    // the box at each repaint.
    if (m_pAngle->text() != text)
        m_pAngle->setText(text);
}

void CManualDeskewDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(e);
    const QPoint pt = e->position().toPoint();
    if (StartHandle().contains(pt))
        m_nDrag = 1;
    else if (EndHandle().contains(pt))
        m_nDrag = 2;
    // With the mouse grabbed, moves and the release arrive here even when the pointer leaves the
    // dialog. m_nDrag is 1 for the start handle and 2 for the end.
    if (m_nDrag) {
        m_bTyping = FALSE;
        grabMouse();
    }
}

void CManualDeskewDlg::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_nDrag)
        return;
    const QPoint pt = e->position().toPoint();
    const QRect sq = Square();
    const int lo = m_bHorizontal ? sq.top() : sq.left(), hi = m_bHorizontal ? sq.bottom() + 1 : sq.right() + 1;
    const int v = m_bHorizontal ? pt.y() : pt.x();
    // Outside the square the line stays where it last was, which keeps it within 45 degrees.
    if (v < lo || v > hi)
        return;
    // The other end moves the opposite way, so the line turns about its middle. With limits 58 and
    // 353, dragging the start to 100 puts the end at 311, a slope of about -35.6 degrees, held as
    // -355 tenths.
    const int mirror = lo + hi - v;
    if (m_bHorizontal) {
        (m_nDrag == 1 ? m_y0 : m_y1) = v;
        (m_nDrag == 1 ? m_y1 : m_y0) = mirror;
    } else {
        (m_nDrag == 1 ? m_x0 : m_x1) = v;
        (m_nDrag == 1 ? m_x1 : m_x0) = mirror;
    }
    AngleFromEnds();
    update();
}

void CManualDeskewDlg::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_nDrag)
        return QDialog::mouseReleaseEvent(e);
    m_nDrag = 0;
    releaseMouse();
    // The picture is turned once the drag ends; the moves before it shift just the line and the
    // number.
    TurnWorkingImage();
}

// Positive when a level line rises to the right or an upright one has its lower end to the right.
// m_dAngle keeps the full value while the tenths are cut. Past 45 degrees the ends themselves are
// pulled back.
void CManualDeskewDlg::AngleFromEnds()
{
    double rad = 0.0;
    if (m_bHorizontal)
        rad = m_x1 != m_x0 ? std::atan(double(m_y0 - m_y1) / double(m_x1 - m_x0)) : 0.0;
    else
        rad = m_y0 != m_y1 ? std::atan(-double(m_x1 - m_x0) / double(m_y0 - m_y1)) : 0.0;
    m_dAngle = rad * kRadToDeg;
    const int tenths = int(m_dAngle * 10.0);
    if (tenths >= -450 && tenths <= 450) {
        m_nUpDownPos = tenths + 450;
        m_nTenths = tenths;
    } else {
        const int sign = tenths > 0 ? 1 : -1;
        EndsFromTenths(450 * sign);
    }
}

// Sets all forms of the angle together. The ends along the line's direction must already be in
// place, since their distance scales the offset. At 100 tenths with a span of 295 and the middle
// at 205, the offset is 26 and the ends lie at 231 and 179. The caller sees to turning the
// picture.
void CManualDeskewDlg::EndsFromTenths(int t)
{
    m_nTenths = t;
    m_nUpDownPos = t + 450;
    m_dAngle = t / 10.0;
    const QRect sq = Square();
    const double th = m_dAngle * 3.141592654 / 180.0;
    if (m_bHorizontal) {
        const int mid = (sq.top() + sq.bottom() + 1) / 2;
        const int d = int(std::tan(th) * (m_x1 - m_x0) / 2);
        m_y1 = mid - d;
        m_y0 = mid + d;
    } else {
        const int mid = (sq.left() + sq.right() + 1) / 2;
        const int d = int(std::tan(th) * (m_y1 - m_y0) / 2);
        m_x0 = mid - d;
        m_x1 = mid + d;
    }
}

void CManualDeskewDlg::OnStep(int delta)
{
    const int pos = m_nUpDownPos + delta;
    // A step past either end is ignored. From 12.3 degrees, position 573, one step up gives 574
    // and 12.4.
    if (pos < 0 || pos > 900)
        return;
    m_bTyping = FALSE;
    EndsFromTenths(pos - 450);
    TurnWorkingImage();
}

// Runs at each edit of the box. More than 45 degrees either way brings a message and the last
// angle back into the box.
void CManualDeskewDlg::OnAngleEdited(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return;  // a sign or a point alone: typing goes on
    if (std::fabs(value) > 45.0) {
        AfxMessageBox(IDS_DESKEW_ANGLE_RANGE, MB_OK);
        m_bTyping = FALSE;
        ShowAngle();
        return;
    }
    // Set before the repaint that the turn asks for, so the box keeps the text as typed. It may
    // differ from the angle used: 1.25 is rounded to 13 tenths, while the box goes on showing
    // 1.25.
    m_bTyping = TRUE;
    EndsFromTenths(roundToInt(value * 10.0));
    TurnWorkingImage();
}

void CManualDeskewDlg::OnDirection(bool horizontal)
{
    // A click on the direction already chosen also arrives here and must not move the line.
    if (bool(m_bHorizontal) == horizontal)
        return;
    const QRect sq = Square();
    const double half = sq.width() / 2.0;
    const double th = m_dAngle * 3.141592 / 180.0;
    const double midY = (sq.top() + sq.bottom() + 1) / 2, midX = (sq.left() + sq.right() + 1) / 2;
    m_bHorizontal = horizontal;
    if (horizontal) {
        m_x0 = sq.left();
        m_x1 = sq.right() + 1;
        m_y0 = int(std::tan(th) * half + midY);
        m_y1 = int(midY - std::tan(th) * half);
    } else {
        m_y0 = sq.top();
        m_y1 = sq.bottom() + 1;
        m_x0 = int(midX - std::tan(th) * half);
        m_x1 = int(std::tan(th) * half + midX);
    }
    // The angle is worked out again from ends in whole pixels, so it can shift a little: 10.0
    // degrees switched to upright gives ends at 178 and 231 over 295, which is 10.1 in tenths.
    AngleFromEnds();
    m_bTyping = FALSE;
    TurnWorkingImage();
}
