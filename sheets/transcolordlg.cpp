/*
 * Runs a modal picker that turns a click on an enlarged picture into a colour value. The
 * constructor builds the controls once at fixed positions; exec() then resets the zoom and shows
 * the caller's preset before the dialog opens. Zoom buttons and scroll bars both end in
 * LayoutView, which works out the bars, the view's rectangle, its zoom fraction and its scroll
 * offset from m_dZoom and the bars' values. A click comes through the view's callback to
 * OnViewClicked, which stores m_crColor and refreshes the swatch and numbers.
 */
#include "sheets/transcolordlg.h"
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include "objects/image.h"
#include "objects/numtext.h"
#include "platform/colorstatic.h"
#include "platform/ctrlid.h"
#include "platform/msgbox.h"
#include "resources/cursors.h"
#include "resources/resource.h"
#include "sheets/imagezoomstatic.h"

namespace {

// The colour the view shows at a point: the picture's own pixel there, drawn
// at full depth (the screen itself may hold fewer colours).
COLORREF ShownColor(QWidget* view, QPoint at)
{
    // The view paints just this one point, given in its own coordinates, into a one-pixel image;
    // the image starts black in case the view paints nothing there.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::black);
    view->render(&pixel, QPoint(), QRegion(at.x(), at.y(), 1, 1));
    const QRgb c = pixel.pixel(0, 0);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

QLabel* ValueLabel(int id, QWidget* parent)
{
    auto* l = WithCtrlId(new QLabel(parent), id);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

CTransColorDlg::CTransColorDlg(CImage* pImage, QWidget* parent) : QDialog(parent), m_pImage(pImage)
{
    setObjectName(QStringLiteral("261"));
    setWindowTitle(QStringLiteral("透過色選択"));
    setFixedSize(480, 330);

    m_pFrame = WithCtrlId(new QFrame(this), 1447);
    m_pFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_pFrame->setGeometry(10, 10, 330, 310);
    m_pView = WithCtrlId(new CImageZoomStatic(this), 1325);
    m_pView->m_pImage = pImage;
    m_pView->m_onLeftButton = [this](QPoint at) { OnViewClicked(at); };
    m_pVBar = WithCtrlId(new QScrollBar(Qt::Vertical, this), 1065);
    m_pHBar = WithCtrlId(new QScrollBar(Qt::Horizontal, this), 1066);
    for (QScrollBar* bar : {m_pVBar, m_pHBar}) {
        // The thumb sets the position where it is released.
        bar->setTracking(false);
        bar->hide();
        // actionTriggered comes before the bar's value changes, so OnScroll can replace the bar's
        // own step; the new value then arrives through valueChanged and moves the picture.
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { OnScroll(bar, action); });
        connect(bar, &QAbstractSlider::valueChanged, this, [this] { LayoutView(); });
    }

    auto* picked = new QGroupBox(QStringLiteral("選択された色"), this);
    picked->setGeometry(355, 10, 115, 135);
    m_pSwatch = WithCtrlId(new CColorStatic(picked), 1328);
    m_pSwatch->setGeometry(10, 22, 95, 28);
    m_pRed = ValueLabel(1106, picked);
    m_pGreen = ValueLabel(1108, picked);
    m_pBlue = ValueLabel(1107, picked);
    const QString names[3] = {QStringLiteral("R :"), QStringLiteral("G :"), QStringLiteral("B :")};
    QLabel* values[3] = {m_pRed, m_pGreen, m_pBlue};
    for (int i = 0; i < 3; ++i) {
        (new QLabel(names[i], picked))->setGeometry(12, 58 + 24 * i, 30, 20);
        values[i]->setGeometry(45, 58 + 24 * i, 55, 20);
    }

    auto* zoom = new QGroupBox(QStringLiteral("拡大/縮小"), this);
    zoom->setGeometry(355, 155, 115, 85);
    m_pZoomIn = WithCtrlId(new QPushButton(QStringLiteral("拡大"), zoom), 1439);
    m_pZoomIn->setGeometry(10, 22, 95, 24);
    m_pZoomOut = WithCtrlId(new QPushButton(QStringLiteral("縮小"), zoom), 1440);
    m_pZoomOut->setGeometry(10, 52, 95, 24);
    m_pZoomOut->setEnabled(false);
    // An auto-default button takes over Enter while it has the focus; with that off, Enter stays
    // with OK.
    for (QPushButton* b : {m_pZoomIn, m_pZoomOut})
        b->setAutoDefault(false);
    connect(m_pZoomIn, &QPushButton::clicked, this, [this] { OnZoomIn(); });
    connect(m_pZoomOut, &QPushButton::clicked, this, [this] { OnZoomOut(); });

    auto* ok = WithCtrlId(new QPushButton(QStringLiteral("OK"), this), IDOK);
    ok->setGeometry(365, 260, 95, 26);
    ok->setDefault(true);
    auto* cancel = WithCtrlId(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), IDCANCEL);
    cancel->setGeometry(365, 294, 95, 26);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CTransColorDlg::~CTransColorDlg() = default;

int CTransColorDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Initialising here rather than in the constructor lets the caller set m_crColor after
// construction, and starts each run at zoom 1.
int CTransColorDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

bool CTransColorDlg::HasPicture() const
{
    return m_pImage && m_pImage->GetDib();
}

void CTransColorDlg::OnInitDialog()
{
    m_dZoom = 1.0;
    m_pZoomIn->setEnabled(true);
    m_pZoomOut->setEnabled(false);
    m_pSwatch->m_color = m_crColor;
    if (HasPicture())
        m_pView->setCursor(*LoadCursor(IDC_PICK_COLOR));
    else
        m_pView->unsetCursor();
    LayoutView();
    if (HasPicture())
        ShowColor();
}

// Has to run after a change of m_dZoom or of a bar's value. Example with the 330 x 310 frame, a
// 300 x 250 picture at 1.5 and bars 16 wide: the zoomed size is 450 x 375, both bars show, the
// view is 312 x 292, and the ranges end at 450 - 312 = 138 and 375 - 292 = 83.
void CTransColorDlg::LayoutView()
{
    const QRect F = m_pFrame->geometry();
    if (!HasPicture()) {
        m_pHBar->hide();
        m_pVBar->hide();
        m_pView->setGeometry(F.adjusted(1, 1, 0, 0));
        return;
    }
    const int zw = RoundToInt(m_pImage->GetWidth() * m_dZoom);
    const int zh = RoundToInt(m_pImage->GetHeight() * m_dZoom);
    const bool h = F.width() < zw, v = F.height() < zh;
    const int t = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QRect view = F.adjusted(1, 1, 0, 0);
    if (h) {
        m_pHBar->setGeometry(F.left() + 1, F.bottom() - t, F.width() - 2 - (v ? t : 0), t);
        view.setBottom(F.bottom() - t - 1);
    }
    if (v) {
        m_pVBar->setGeometry(F.right() - t, F.top() + 1, t, F.height() - 2 - (h ? t : 0));
        view.setRight(F.right() - t - 1);
    }
    m_pHBar->setVisible(h);
    m_pVBar->setVisible(v);
    m_pView->setGeometry(view);
    m_pView->raise();
    // Ranges over the zoomed picture with the view's extent as the page.
    const struct {
        QScrollBar* bar;
        bool shown;
        int total, page;
    } bars[2] = {{m_pHBar, h, zw, view.width()}, {m_pVBar, v, zh, view.height()}};
    for (const auto& b : bars) {
        // setRange can clamp the value and emit valueChanged, which would call LayoutView again
        // from inside itself. A hidden bar gets the range 0 to 0, so its value falls back to 0.
        const QSignalBlocker quiet(b.bar);
        b.bar->setPageStep(b.page);
        b.bar->setRange(0, b.shown ? qMax(0, b.total - b.page) : 0);
    }
    // The view takes the zoom as a fraction: 3/2, 2/1 or 1/1. Comparing with == works because 1.5
    // and 2.0 are exact in binary and are assigned as literals.
    m_pView->m_nNum = m_dZoom == 1.5 ? 3 : m_dZoom == 2.0 ? 2 : 1;
    m_pView->m_nDen = m_dZoom == 1.5 ? 2 : 1;
    // Read after the ranges are set, so that zooming out cannot leave an offset past the picture's
    // end.
    m_pView->m_ptScroll = CPoint(h ? m_pHBar->value() : 0, v ? m_pVBar->value() : 0);
    m_pView->update();
}

void CTransColorDlg::OnZoomIn()
{
    // The steps are 1, 1.5 and 2; a further call at 2 stays at 2.
    m_dZoom = m_dZoom < 1.5 ? 1.5 : 2.0;
    m_pZoomIn->setEnabled(m_dZoom < 2.0);
    m_pZoomOut->setEnabled(m_dZoom > 1.0);
    LayoutView();
}

void CTransColorDlg::OnZoomOut()
{
    m_dZoom = m_dZoom > 1.5 ? 1.5 : 1.0;
    m_pZoomIn->setEnabled(m_dZoom < 2.0);
    m_pZoomOut->setEnabled(m_dZoom > 1.0);
    LayoutView();
}

void CTransColorDlg::OnScroll(QScrollBar* bar, int action)
{
    // Arrows move by a hundredth of the zoomed picture, page clicks by a
    // tenth; the thumb is the bar's own.
    const int total = bar->maximum() + bar->pageStep();
    // maximum() plus pageStep() gives back the zoomed size that LayoutView set, so a width of 450
    // moves 4 per arrow click and 45 per page click.
    int step = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: step = qMax(1, total / 100); break;
    case QAbstractSlider::SliderSingleStepSub: step = -qMax(1, total / 100); break;
    case QAbstractSlider::SliderPageStepAdd: step = qMax(1, total / 10); break;
    case QAbstractSlider::SliderPageStepSub: step = -qMax(1, total / 10); break;
    default: return;
    }
    // value() is still the old one here, so the step counts from there and overrides the position
    // the bar had chosen for itself.
    bar->setSliderPosition(qBound(0, bar->value() + step, bar->maximum()));
}

void CTransColorDlg::OnViewClicked(QPoint at)
{
    // Only the picture gives colours; the ground beside it does not.
    CPoint pixel;
    if (!m_pView->PicturePointAt(at, &pixel))
        return;
    // The field changes at once and Cancel does not put the old value back, so callers should read
    // it only after OK.
    m_crColor = ShownColor(m_pView, at);
    m_pSwatch->m_color = m_crColor;
    m_pSwatch->update();
    ShowColor();
}

void CTransColorDlg::ShowColor()
{
    m_pRed->setText(QString::asprintf("%d", GetRValue(m_crColor)));
    m_pGreen->setText(QString::asprintf("%d", GetGValue(m_crColor)));
    m_pBlue->setText(QString::asprintf("%d", GetBValue(m_crColor)));
}
