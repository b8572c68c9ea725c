/*
 * Shows a sheet's printed pages in a preview pane: Refresh builds a fresh SpreadPrintLayout from
 * the current sheet, and the callback given to SetPages draws single pages from it on demand.
 */
#include "components/grid/spreadpreview.h"
#include <QMouseEvent>
#include <QPainter>
#include "components/grid/spreadprint.h"

SpreadPreview::SpreadPreview(QWidget* parent) : CPreviewPane(parent) {}

SpreadPreview::~SpreadPreview() = default;

void SpreadPreview::SetSheet(SpreadSheet* sheet)
{
    m_sheet = sheet;
    Refresh();
}

void SpreadPreview::Refresh()
{
    m_layout = m_sheet ? std::make_unique<SpreadPrintLayout>(*m_sheet) : nullptr;
    if (!m_layout) {
        SetPages(0, QSizeF(), {});
        return;
    }
    // The pane counts pages from 1 and Render from 0, hence page - 1. The callback tests m_sheet,
    // which turns null when the sheet is destroyed.
    SetPages(m_layout->PageCount(), m_layout->PaperInches(), [this](QPainter& p, int page, int dpi) {
        if (m_layout && m_sheet)
            m_layout->Render(p, *m_sheet, page - 1, dpi);
    });
}

void SpreadPreview::SetZoomState(int state)
{
    state = state == Zoomed ? Zoomed : WholePage;
    if (state == m_zoom)
        return;
    m_zoom = state;
    SetScale(m_zoom == Zoomed ? 1.0 : 0.0);
}

void SpreadPreview::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !PageRect().contains(e->position().toPoint()))
        return;
    SetZoomState(m_zoom == Zoomed ? WholePage : Zoomed);
    emit ZoomStateChanged(m_zoom);
}
