/*
 * Lets the user edit a document's print scales, offsets, unit and stretching against a live
 * preview. RunPrintPositionDialog turns the document's values into texts, OnInitDialog loads them
 * into the controls, and after OK the texts are converted back. The line edits hold the numbers
 * that count; each has a spin box carrying the same number as an integer, in thousandths for
 * scales and tenths for offsets. m_bUpdating tells the spin and unit handlers that a change comes
 * from the code. Edits end in Repaint, and the paint event has DrawPreview read the controls
 * afresh.
 */
#include "view/printposdlg.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include "platform/numberedit.h"
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdlib>
#include "app/layboarddoc.h"
#include "objects/image.h"
#include "objects/numtext.h"
#include "objects/units.h"
#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/printutil.h"
#include "platform/propsheet.h"
#include "view/layboardview.h"
#include "view/printjob.h"

namespace {
constexpr int kFrameSize = 300;

// The leading number of a text, as a C string-to-double reads it; 0 when
// there is none.
double TextValue(const QString& text)
{
    // The named array keeps the bytes alive while strtod reads them. A lone "-" reads as 0, "1.5x"
    // as 1.5.
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

// Six decimals is the precision that survives a round trip: 1 / 0.3 becomes 3.333333.
QString Trimmed(double v)
{
    return TrimZerosKeepDecimal(QString::asprintf("%f", v));
}
} // namespace

CPrintPosPreviewStatic::CPrintPosPreviewStatic(CPrintPosDlg* dlg, QWidget* parent) : QWidget(parent), m_pDlg(dlg)
{
    setObjectName(QStringLiteral("1255"));
}

void CPrintPosPreviewStatic::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The DC lives only in this block, so it is gone by the time drawImage reads the image.
        CImageDC dc(&image);
        m_pDlg->DrawPreview(&dc);
    }
    QPainter(this).drawImage(0, 0, image);
}

// Builds and connects the controls but loads no values. The connections exist before OnInitDialog
// runs, which is why that method has to raise m_bUpdating.
CPrintPosDlg::CPrintPosDlg(CLayboardDoc* pDoc, QWidget* parent) : QDialog(parent), m_pDoc(pDoc)
{
    setObjectName(QStringLiteral("1067"));
    setWindowTitle(QStringLiteral("印刷位置調整"));
    const auto numberEdit = [this](int id, bool signedNumber) {
        // Offsets may be negative and need the signed edit. The cast gives both branches of the
        // conditional one pointer type.
        QLineEdit* e = signedNumber ? static_cast<QLineEdit*>(new CSignedNumEdit(this)) : new CDecimalEdit(this);
        e->setObjectName(QString::number(id));
        return e;
    };
    const auto spin = [this](int id) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::number(id));
        s->setFixedWidth(20);
        s->setKeyboardTracking(false);
        return s;
    };
    m_pHScale = numberEdit(1110, false);
    m_pVScale = numberEdit(1111, false);
    m_pHPos = numberEdit(1112, true);
    m_pVPos = numberEdit(1113, true);
    m_pHScaleSpin = spin(1066);
    m_pVScaleSpin = spin(1067);
    m_pHPosSpin = spin(1286);
    m_pVPosSpin = spin(1068);
    m_pUnit = new QComboBox(this);
    m_pUnit->setObjectName(QStringLiteral("1291"));
    m_pUnit->addItems({QStringLiteral("ﾐﾘ ( mm )"), QStringLiteral("ｲﾝﾁ ( inch )")});
    m_pKeepAspect = new QCheckBox(QStringLiteral("縦横比固定"), this);
    m_pKeepAspect->setObjectName(QStringLiteral("1463"));
    m_pStretch = new QPushButton(QStringLiteral("ｽﾄﾚｯﾁ"), this);
    m_pStretch->setObjectName(QStringLiteral("1045"));
    m_pStretch->setCheckable(true);
    m_pZoomIn = new QPushButton(QStringLiteral("拡大"), this);
    m_pZoomIn->setObjectName(QStringLiteral("1439"));
    m_pZoomOut = new QPushButton(QStringLiteral("縮小"), this);
    m_pZoomOut->setObjectName(QStringLiteral("1440"));
    // The zoom starts at 1, the lowest step; OnZoom enables this button from 2 up.
    m_pZoomOut->setEnabled(false);
    m_pFrame = new QWidget(this);
    m_pFrame->setObjectName(QStringLiteral("1438"));
    m_pFrame->setFixedSize(kFrameSize, kFrameSize);
    m_pFrame->setStyleSheet(QStringLiteral("#1438 { border: 1px solid black; }"));
    // The preview and the scroll bars are children of the frame, so their geometry is counted from
    // the frame's corner, not the dialog's.
    m_pPreview = new CPrintPosPreviewStatic(this, m_pFrame);
    m_pHScroll = new QScrollBar(Qt::Horizontal, m_pFrame);
    m_pHScroll->setObjectName(QStringLiteral("1441"));
    m_pVScroll = new QScrollBar(Qt::Vertical, m_pFrame);
    m_pVScroll->setObjectName(QStringLiteral("1296"));
    m_pHScroll->hide();
    m_pVScroll->hide();

    auto* scaleGroup = new QGroupBox(QStringLiteral("拡大/縮小調整"), this);
    auto* sg = new QGridLayout(scaleGroup);
    sg->addWidget(new QLabel(QStringLiteral("水平方向"), scaleGroup), 0, 0);
    sg->addWidget(m_pHScale, 0, 1);
    sg->addWidget(m_pHScaleSpin, 0, 2);
    sg->addWidget(new QLabel(QStringLiteral("垂直方向"), scaleGroup), 1, 0);
    sg->addWidget(m_pVScale, 1, 1);
    sg->addWidget(m_pVScaleSpin, 1, 2);
    sg->addWidget(m_pStretch, 2, 0);
    sg->addWidget(m_pKeepAspect, 2, 1, 1, 2);
    auto* posGroup = new QGroupBox(QStringLiteral("位置調整"), this);
    auto* pg = new QGridLayout(posGroup);
    pg->addWidget(new QLabel(QStringLiteral("水平位置 : "), posGroup), 0, 0);
    pg->addWidget(m_pHPos, 0, 1);
    pg->addWidget(m_pHPosSpin, 0, 2);
    pg->addWidget(new QLabel(QStringLiteral("垂直位置 : "), posGroup), 1, 0);
    pg->addWidget(m_pVPos, 1, 1);
    pg->addWidget(m_pVPosSpin, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral("単位"), posGroup), 2, 0);
    pg->addWidget(m_pUnit, 2, 1, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // A scale outside the spins' range gives no usable mapping: OK
        // refuses it, naming the range, with the box selected.
        for (QLineEdit* edit : {m_pHScale, m_pVScale}) {
            double v = 0;
            // Returning before accept() keeps the dialog open. Stretching disables the scale
            // boxes, so their texts are then not checked.
            if (edit->isEnabled() && !ExchangeDoubleField(this, edit, 0.1, 10.0, &v))
                return;
        }
        UpdateData();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(scaleGroup);
    right->addWidget(posGroup);
    auto* zoom = new QHBoxLayout;
    zoom->addWidget(m_pZoomIn);
    zoom->addWidget(m_pZoomOut);
    right->addLayout(zoom);
    right->addStretch();
    right->addWidget(buttons);
    auto* top = new QHBoxLayout(this);
    top->addWidget(m_pFrame);
    top->addLayout(right);

    // valueChanged also fires when the code sets a spin, hence the m_bUpdating test in these
    // handlers. The edits use textEdited, which setText does not emit, so writing an edit from its
    // spin cannot loop back.
    connect(m_pHScaleSpin, &QSpinBox::valueChanged, this, [this] { OnScaleSpin(m_pHScaleSpin, m_pHScale); });
    connect(m_pVScaleSpin, &QSpinBox::valueChanged, this, [this] { OnScaleSpin(m_pVScaleSpin, m_pVScale); });
    connect(m_pHPosSpin, &QSpinBox::valueChanged, this, [this] { OnPositionSpin(m_pHPosSpin, m_pHPos); });
    connect(m_pVPosSpin, &QSpinBox::valueChanged, this, [this] { OnPositionSpin(m_pVPosSpin, m_pVPos); });
    connect(m_pHScale, &QLineEdit::textEdited, this, [this] { OnScaleEdited(m_pHScale, m_pHScaleSpin); });
    connect(m_pVScale, &QLineEdit::textEdited, this, [this] { OnScaleEdited(m_pVScale, m_pVScaleSpin); });
    connect(m_pHPos, &QLineEdit::textEdited, this, [this] { OnPositionEdited(m_pHPos, m_pHPosSpin); });
    connect(m_pVPos, &QLineEdit::textEdited, this, [this] { OnPositionEdited(m_pVPos, m_pVPosSpin); });
    connect(m_pUnit, &QComboBox::currentIndexChanged, this, [this](int i) { OnUnitChanged(i); });
    connect(m_pStretch, &QPushButton::clicked, this, [this] { OnStretch(); });
    connect(m_pKeepAspect, &QCheckBox::clicked, this, [this] { OnKeepAspect(); });
    connect(m_pZoomIn, &QPushButton::clicked, this, [this] { OnZoom(1); });
    connect(m_pZoomOut, &QPushButton::clicked, this, [this] { OnZoom(-1); });
    // Scrolling needs no more than a repaint, because SetPreviewMapping takes the origin from the
    // bars' values.
    connect(m_pHScroll, &QScrollBar::valueChanged, this, [this] { Repaint(); });
    connect(m_pVScroll, &QScrollBar::valueChanged, this, [this] { Repaint(); });
}

double CPrintPosDlg::Value(const QLineEdit* edit) const
{
    return TextValue(edit->text());
}

// The old flag is put back rather than cleared, so a call made inside a guarded stretch, as in
// OnInitDialog, does not end the guard early.
void CPrintPosDlg::SetSpin(QSpinBox* spin, int value)
{
    const BOOL old = m_bUpdating;
    m_bUpdating = TRUE;
    spin->setValue(value);
    m_bUpdating = old;
}

void CPrintPosDlg::Repaint()
{
    m_pPreview->update();
}

// Needs the text members, m_nUnit and m_nStretchFormat set beforehand. Without an image it stops
// after the texts, leaving the ranges, the preview and the stretch controls as constructed.
void CPrintPosDlg::OnInitDialog()
{
    m_bUpdating = TRUE;
    m_pHScale->setText(m_strHScale);
    m_pVScale->setText(m_strVScale);
    m_pHPos->setText(m_strHPos);
    m_pVPos->setText(m_strVPos);
    // Any unit value other than 1, including the initial -1, selects millimetres.
    m_pUnit->setCurrentIndex(m_nUnit == 1 ? 1 : 0);
    m_bUpdating = FALSE;
    m_strLastHPos = m_strHPos;
    m_strLastVPos = m_strVPos;
    if (!m_pDoc || !m_pDoc->GetImage())
        return;
    // Read before the position ranges and the preview mapping are worked out, as both depend on
    // it.
    m_sizePage = GetPhysicalPageSize(nullptr);
    // Setting the range already moves a spin from 0 to 100 and emits valueChanged; unguarded, that
    // would overwrite the loaded scale text.
    m_bUpdating = TRUE;
    for (auto [spin, edit] : {std::pair{m_pHScaleSpin, m_pHScale}, std::pair{m_pVScaleSpin, m_pVScale}}) {
        spin->setRange(100, 10000);
        // The text is rewritten from the rounded spin value so that both agree: 3.333333 gives
        // 3333 and then 3.333. An empty text reads as 0, falls below 100 and becomes 1000, a scale
        // of 1.
        int pos = RoundToInt(Value(edit) * 1000);
        if (pos < 100 || pos > 10000)
            pos = 1000;
        SetSpin(spin, pos);
        edit->setText(TrimZerosKeepDecimal(QString::asprintf("%f", pos / 1000.0)));
    }
    m_bUpdating = FALSE;
    // Comes after the scales are settled, because the limits of the offsets are multiplied by
    // them.
    UpdatePositionRanges(m_pUnit->currentIndex());
    // The preview has the printable area's proportions inside the frame.
    double w = 0, h = 0;
    GetPaperSizeInches(&w, &h);
    QRect r;
    if (w > 0 && h > 0 && h > w) {
        // The longer side takes 280 pixels. A page of 8.27 by 11.69 inches gives a width of 280 *
        // 8.27 / 11.69, rounded to 198, and a left edge of (300 - 198) / 2 = 51.
        const int ph = kFrameSize - 20, pw = RoundToInt(ph * w / h);
        r = QRect((kFrameSize - pw) / 2, 10, pw, ph);
    } else {
        // Wide and square pages fill the width instead; an unknown paper size gives a square of
        // 280.
        const int pw = kFrameSize - 20, ph = (w > 0 && h > 0) ? RoundToInt(pw * h / w) : pw;
        r = QRect(10, (kFrameSize - ph) / 2, pw, ph);
    }
    m_rcPreviewWindow = r;
    m_sizePreview = CSize(r.width(), r.height());
    m_pPreview->setGeometry(r);
    m_dZoom = 1.0;
    UpdateScrollBars();
    // Format 0 is no stretching, 1 stretching freely, 2 stretching with the aspect kept.
    // setChecked does not emit clicked, so OnStretch and OnKeepAspect do not run here and the
    // format stays as given.
    m_pKeepAspect->setChecked(m_nStretchFormat == 2);
    m_pStretch->setChecked(m_nStretchFormat != 0);
    UpdateStretchControls();
}

// m_nStretchFormat is not taken here, since the button handlers keep it current.
void CPrintPosDlg::UpdateData()
{
    m_strHScale = m_pHScale->text();
    m_strVScale = m_pVScale->text();
    m_strHPos = m_pHPos->text();
    m_strVPos = m_pVPos->text();
    m_nUnit = m_pUnit->currentIndex();
    m_bKeepAspect = m_pKeepAspect->isChecked();
}

void CPrintPosDlg::UpdateStretchControls()
{
    const bool scales = m_nStretchFormat == 0;
    for (QWidget* w : {static_cast<QWidget*>(m_pHScale), static_cast<QWidget*>(m_pHScaleSpin),
                       static_cast<QWidget*>(m_pVScale), static_cast<QWidget*>(m_pVScaleSpin)})
        w->setEnabled(scales);
    m_pKeepAspect->setEnabled(!scales);
}

// Derives each offset's limits in tenths of the unit: down to minus the scaled image size, up to
// the scaled page size. Must run again after a change of scale or unit. Does nothing without an
// image.
void CPrintPosDlg::UpdatePositionRanges(int nUnit)
{
    CImage* image = m_pDoc ? m_pDoc->GetImage() : nullptr;
    if (!image)
        return;
    int dpiX = 96, dpiY = 96;
    image->GetResolution(&dpiX, &dpiY);
    const struct {
        QSpinBox* spin;
        QLineEdit* pos;
        double scale;
        int dpi, size, page;
    } axes[] = {{m_pHPosSpin, m_pHPos, Value(m_pHScale), dpiX, image->GetWidth(), m_sizePage.cx},
                {m_pVPosSpin, m_pVPos, Value(m_pVScale), dpiY, image->GetHeight(), m_sizePage.cy}};
    for (const auto& a : axes) {
        const int lo = RoundToInt(a.scale * PixelsToUnit(nUnit, a.dpi, -a.size) * 10);
        const int hi = RoundToInt(a.scale * PixelsToUnit(nUnit, a.dpi, a.page) * 10);
        const BOOL old = m_bUpdating;
        m_bUpdating = TRUE;
        // The limits are put in order because a spin box given a minimum above its maximum drops
        // the maximum. Narrowing can also move the current value and emit a signal, so the guard
        // covers this line too.
        a.spin->setRange(std::min(lo, hi), std::max(lo, hi));
        // The spin takes the offset cut to whole image pixels, while the edit keeps its text. An
        // offset outside the new limits sets just the spin to 0.
        const int p = int(UnitToPixels(nUnit, a.dpi, Value(a.pos)));
        int v = RoundToInt(PixelsToUnit(nUnit, a.dpi, p) * 10);
        if (v < a.spin->minimum() || v > a.spin->maximum())
            v = 0;
        a.spin->setValue(v);
        m_bUpdating = old;
    }
}

void CPrintPosDlg::OnScaleSpin(QSpinBox* spin, QLineEdit* edit)
{
    if (m_bUpdating)
        return;
    // A spin value of 1250 is written as "1.250".
    edit->setText(QString::asprintf("%.3f", spin->value() / 1000.0));
    UpdatePositionRanges(m_pUnit->currentIndex());
    Repaint();
}

void CPrintPosDlg::OnPositionSpin(QSpinBox* spin, QLineEdit* edit)
{
    if (m_bUpdating)
        return;
    // A spin value of -35 is written as "-3.5". The spin's own range has already limited it, so
    // the text counts as accepted.
    edit->setText(QString::asprintf("%.1f", spin->value() / 10.0));
    (edit == m_pHPos ? m_strLastHPos : m_strLastVPos) = edit->text();
    Repaint();
}

void CPrintPosDlg::OnScaleEdited(QLineEdit* edit, QSpinBox* spin)
{
    const int v = RoundToInt(Value(edit) * 1000);
    // An out-of-range scale stays in the box, so that typing can go on: "0." reads as 0 on the way
    // to "0.5". The spin keeps its last value meanwhile, and OK checks the final text.
    if (v < spin->minimum() || v > spin->maximum())
        return;
    SetSpin(spin, v);
    UpdatePositionRanges(m_pUnit->currentIndex());
    Repaint();
}

void CPrintPosDlg::OnPositionEdited(QLineEdit* edit, QSpinBox* spin)
{
    QString& last = edit == m_pHPos ? m_strLastHPos : m_strLastVPos;
    const QString text = edit->text();
    // These beginnings of a number are let through but not remembered, so a later refusal goes
    // back to a complete value.
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("."))
        return;
    const int v = RoundToInt(Value(edit) * 10);
    if (v < spin->minimum() || v > spin->maximum()) {
        edit->setText(last);
        return;
    }
    last = text;
    // The guarded set keeps the typed digits: "12.34" puts 123 in the spin, and the edit is not
    // rewritten as "12.3".
    SetSpin(spin, v);
    Repaint();
}

void CPrintPosDlg::OnUnitChanged(int index)
{
    // During loading the texts are already in the selected unit and must not be converted.
    if (m_bUpdating)
        return;
    // With two units, the new index also tells the old one: choosing millimetres means the texts
    // were inches, so 2 becomes 50.8.
    const double factor = index == 0 ? 25.4 : 1 / 25.4;
    for (QLineEdit* e : {m_pHPos, m_pVPos})
        e->setText(Trimmed(Value(e) * factor));
    m_strLastHPos = m_pHPos->text();
    m_strLastVPos = m_pVPos->text();
    UpdatePositionRanges(index);
    Repaint();
}

void CPrintPosDlg::OnStretch()
{
    // The check box keeps its state while disabled, so switching stretching on again restores the
    // earlier choice.
    if (!m_pStretch->isChecked())
        m_nStretchFormat = 0;
    else
        m_nStretchFormat = m_pKeepAspect->isChecked() ? 2 : 1;
    UpdateStretchControls();
    Repaint();
}

void CPrintPosDlg::OnKeepAspect()
{
    // The box is enabled only while stretching is on, so format 0 needs no case here.
    m_nStretchFormat = m_pKeepAspect->isChecked() ? 2 : 1;
    Repaint();
}

void CPrintPosDlg::OnZoom(int delta)
{
    const int z = int(m_dZoom) + delta;
    if (z < 1 || z > 6)
        return;
    m_dZoom = z;
    m_pZoomIn->setEnabled(z < 6);
    m_pZoomOut->setEnabled(z > 1);
    UpdateScrollBars();
}

void CPrintPosDlg::UpdateScrollBars()
{
    // At zoom 1 the whole page fits, and the preview goes back to the rectangle OnInitDialog
    // computed.
    if (m_dZoom < 2) {
        m_pHScroll->hide();
        m_pVScroll->hide();
        m_pPreview->setGeometry(m_rcPreviewWindow);
        Repaint();
        return;
    }
    const int bar = 16;
    m_pHScroll->setGeometry(3, kFrameSize - bar - 3, kFrameSize - bar - 6, bar);
    m_pVScroll->setGeometry(kFrameSize - bar - 3, 3, bar, kFrameSize - bar - 6);
    // Zoomed in, the preview fills what the bars leave: 300 - 16 - 6 = 278 pixels each way.
    m_pPreview->setGeometry(3, 3, kFrameSize - bar - 6, kFrameSize - bar - 6);
    const int maxX = RoundToInt(m_sizePreview.cx * m_dZoom), maxY = RoundToInt(m_sizePreview.cy * m_dZoom);
    m_pHScroll->setRange(0, maxX);
    m_pVScroll->setRange(0, maxY);
    if (m_sizePreview.cx > 0 && m_sizePreview.cy > 0) {
        // The zoom cancels out, leaving about the visible width: for a page 198 wide at zoom 2,
        // 396 * 278 / 198 / 2 = 278.
        m_pHScroll->setPageStep(RoundToInt(double(maxX) * m_pPreview->width() / m_sizePreview.cx / m_dZoom));
        m_pVScroll->setPageStep(RoundToInt(double(maxY) * m_pPreview->height() / m_sizePreview.cy / m_dZoom));
    }
    m_pHScroll->setSingleStep(std::max(1, maxX / 100));
    m_pVScroll->setSingleStep(std::max(1, maxY / 100));
    m_pHScroll->show();
    m_pVScroll->show();
    Repaint();
}

// Called once for the background and once for the objects. The two mappings differ only when the
// background is not printed; then the background pass has scale 1 and no offset.
void CPrintPosDlg::SetPreviewMapping(CDC* pDC, BOOL bObjects)
{
    int s = 1;
    // The smaller result serves both axes, so the page fits and keeps its proportions. A preview
    // 198 wide, 96 dots per inch and a page width of 794 give 23.94, so 24; zoom 2 gives 48. At
    // least 1 is kept for very large pages.
    if (m_sizePage.cx > 0 && m_sizePage.cy > 0)
        s = std::max(1, std::min(RoundToInt(m_sizePreview.cx * pDC->GetDeviceCaps(LOGPIXELSX) * m_dZoom / m_sizePage.cx),
                                 RoundToInt(m_sizePreview.cy * pDC->GetDeviceCaps(LOGPIXELSY) * m_dZoom / m_sizePage.cy)));
    const BOOL background = m_pDoc->m_bPrintBackground;
    double wr = CLayboardDoc::CheckedPrintRate(Value(m_pHScale));
    double hr = CLayboardDoc::CheckedPrintRate(Value(m_pVScale));
    if (!background && !bObjects)
        wr = hr = 1.0;
    double px = Value(m_pHPos), py = Value(m_pVPos);
    // The offsets are brought to inches first, because the confirmed ones added below have a unit
    // of their own.
    if (m_pUnit->currentIndex() == 0) {
        px /= 25.4;
        py /= 25.4;
    }
    // The text has the opposite sign of the stored offset, so the sum is the confirmed offset less
    // the edited one. With 5 confirmed and "-5" in the box, in the same unit, nothing shifts.
    px += UnitToInches(m_pDoc->m_nConfirmedUnitMode, m_pDoc->m_dConfirmedHorMove);
    py += UnitToInches(m_pDoc->m_nConfirmedUnitMode, m_pDoc->m_dConfirmedVerMove);
    // The printer's mapping at the preview's pixels per inch, with the values
    // being edited.
    SetCalibratedMapping(pDC, m_pDoc->GetImage(), s, s, wr, hr, px, py, m_nStretchFormat);
    // Below zoom 2 the bars are hidden but may still hold values from an earlier zoom, which must
    // not move the page.
    if (m_dZoom >= 2)
        pDC->SetViewportOrg(-m_pHScroll->value(), -m_pVScroll->value());
    if (!bObjects && !background)
        pDC->SetWindowOrg(0, 0);
}

void CPrintPosDlg::DrawPreview(CDC* pDC)
{
    if (!m_pDoc || !m_pDoc->GetImage())
        return;
    const QRect client = m_pPreview->rect();
    pDC->FillSolidRect(CRect(0, 0, client.width(), client.height()), RGB(255, 255, 255));
    const int saved = pDC->SaveDC();
    SetPreviewMapping(pDC, FALSE);
    CRect rc(0, 0, client.width(), client.height());
    // Turns the preview's pixel rectangle into logical coordinates of the mapping just set;
    // normalizing orders the corners whichever way the axes run.
    pDC->DPtoLP(&rc);
    rc.NormalizeRect();
    const BOOL background = m_pDoc->m_bPrintBackground;
    // A background that is not printed is on the paper already, where the
    // form was printed: it shows unscaled, the objects land on it.
    if (!background)
        m_pDoc->GetImage()->Draw(pDC, rc, TRUE);
    SetPreviewMapping(pDC, TRUE);
    // DrawPage is told through bBackground whether to include the background. Without a view the
    // objects are left out.
    if (CLayboardView* view = m_pDoc->m_pView) {
        CPageOutput page;
        page.bBlankPaper = FALSE;
        page.bBackground = background;
        page.pArea = &rc;
        view->DrawPage(pDC, page);
    }
    pDC->RestoreDC(saved);
    pDC->SetMapMode(MM_TEXT);
    pDC->SetViewportOrg(0, 0);
    pDC->SetWindowOrg(0, 0);
}

// pDoc must not be null: it is read before the dialog's own null checks apply. Nothing is written
// to the document unless the result is IDOK.
int RunPrintPositionDialog(CLayboardDoc* pDoc, QWidget* parent)
{
    CPrintPosDlg dlg(pDoc, parent);
    const BOOL bg = pDoc->m_bPrintBackground;
    const double wr = CLayboardDoc::CheckedPrintRate(pDoc->m_dWidthRate);
    const double hr = CLayboardDoc::CheckedPrintRate(pDoc->m_dHeightRate);
    dlg.m_nStretchFormat = pDoc->m_nStretchFormat;
    dlg.m_strHPos = Trimmed(-pDoc->m_dHorMove);
    dlg.m_strVPos = Trimmed(-pDoc->m_dVerMove);
    // With the background off, a stored rate of 0.8 is shown as 1 / 0.8 = 1.25, and 1.25 turns
    // back into 0.8 after OK.
    dlg.m_strHScale = Trimmed(bg ? wr : 1 / wr);
    dlg.m_strVScale = Trimmed(bg ? hr : 1 / hr);
    dlg.m_nUnit = pDoc->m_nUnitMode;
    dlg.OnInitDialog();
    const int result = RunPrintDialog(&dlg);
    if (result != IDOK)
        return result;
    dlg.UpdateData();
    // OK has refused a scale outside 0.100 to 10.000; with stretching on the
    // scale boxes were not asked, and such a scale leaves the one kept.
    const double h = TextValue(dlg.m_strHScale), v = TextValue(dlg.m_strVScale);
    // A scale of 0, as from an empty box, gives a rate of 0 instead of a division by zero.
    const double newWr = bg ? h : (h != 0 ? 1 / h : 0), newHr = bg ? v : (v != 0 ? 1 / v : 0);
    pDoc->m_nStretchFormat = dlg.m_nStretchFormat;
    pDoc->m_dHorMove = -TextValue(dlg.m_strHPos);
    pDoc->m_dVerMove = -TextValue(dlg.m_strVPos);
    // The two rates are tested separately, so one that is refused does not hold back the other.
    if (CLayboardDoc::IsValidPrintRate(newWr))
        pDoc->m_dWidthRate = newWr;
    if (CLayboardDoc::IsValidPrintRate(newHr))
        pDoc->m_dHeightRate = newHr;
    pDoc->m_nUnitMode = dlg.m_nUnit;
    // Set on every OK, even when no value was changed.
    pDoc->m_bPrintPosPending = TRUE;
    pDoc->SetModifiedFlag();
    return result;
}
