/*
 * Puts a row of buttons over a preview pane. The buttons change the pane's page or scale, and
 * updateControls then brings the buttons and the label into line. The pane owns the current page,
 * while the dialog keeps only an index into the zoom steps. Nothing is printed here: the print
 * button ends the dialog with kPrintRequested for the caller to act on.
 */
#include "platform/printpreview.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

namespace {
// The whole page, its real size, twice that.
constexpr double kZoomSteps[] = {0.0, 1.0, 2.0};
constexpr int kLastZoom = int(std::size(kZoomSteps)) - 1;
}  // namespace

CPrintPreviewDialog::CPrintPreviewDialog(int pageCount, QSizeF paperInches, CPreviewPane::PageDrawer draw,
                                         QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    auto button = [&](const char16_t* text) {
        auto* b = new QPushButton(QString::fromUtf16(text), this);
        // Otherwise Enter could press one of these buttons as the dialog's default.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    QPushButton* print = button(u"印刷(&P)...");
    m_next = button(u"次ﾍﾟｰｼﾞ(&N)");
    m_prev = button(u"前ﾍﾟｰｼﾞ(&V)");
    m_zoomIn = button(u"拡大(&I)");
    m_zoomOut = button(u"縮小(&O)");
    QPushButton* close = button(u"閉じる(&C)");
    m_pageLabel = new QLabel(this);
    bar->addSpacing(12);
    bar->addWidget(m_pageLabel);
    bar->addStretch();
    box->addLayout(bar);
    m_pane = new CPreviewPane(this);
    m_pane->SetPages(pageCount, paperInches, std::move(draw));
    box->addWidget(m_pane, 1);
    connect(print, &QPushButton::clicked, this, [this] { done(kPrintRequested); });
    connect(m_next, &QPushButton::clicked, this, [this] { NextPage(); });
    connect(m_prev, &QPushButton::clicked, this, [this] { PrevPage(); });
    connect(m_zoomIn, &QPushButton::clicked, this, [this] { ZoomIn(); });
    connect(m_zoomOut, &QPushButton::clicked, this, [this] { ZoomOut(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pane, &CPreviewPane::PageChanged, this, [this] { updateControls(); });
    // The page keys work at once, without a click into the pane.
    m_pane->setFocus();
    setWindowState(windowState() | Qt::WindowMaximized);
    // Comes after SetPages and the creation of the controls, since it reads the one and sets the
    // others. A job of one page starts with both page buttons off.
    updateControls();
}

void CPrintPreviewDialog::NextPage()
{
    // SetPage stops at the last page and emits no signal, so the controls are updated here.
    m_pane->SetPage(m_pane->Page() + 1);
    updateControls();
}

void CPrintPreviewDialog::PrevPage()
{
    m_pane->SetPage(m_pane->Page() - 1);
    updateControls();
}

void CPrintPreviewDialog::ZoomIn()
{
    // The index stops at the last step: from 1 it goes to 2, a scale of 2.0, and stays there.
    m_zoom = std::min(m_zoom + 1, kLastZoom);
    m_pane->SetScale(kZoomSteps[m_zoom]);
    updateControls();
}

void CPrintPreviewDialog::ZoomOut()
{
    m_zoom = std::max(m_zoom - 1, 0);
    m_pane->SetScale(kZoomSteps[m_zoom]);
    updateControls();
}

void CPrintPreviewDialog::keyPressEvent(QKeyEvent* e)
{
    // Reached by keys that the focused child left unhandled. A page change updates the controls
    // through PageChanged; other keys, such as Escape, keep their usual effect in a dialog.
    if (!m_pane->GoByKey(e->key()))
        QDialog::keyPressEvent(e);
}

void CPrintPreviewDialog::updateControls()
{
    const int page = m_pane->Page(), count = m_pane->PageCount();
    m_next->setEnabled(page < count);
    m_prev->setEnabled(page > 1);
    m_zoomIn->setEnabled(m_zoom < kLastZoom);
    m_zoomOut->setEnabled(m_zoom > 0);
    m_pageLabel->setText(QStringLiteral("ﾍﾟｰｼﾞ %1 / %2").arg(page).arg(count));
}
