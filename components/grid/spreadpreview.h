#pragma once
// The grid's print preview: shows one page of a sheet as it prints, the
// whole page fitted into the window or the page at its real size with
// scroll bars. A click on the page switches between the two and reports the
// new state (event 2).
#include <QPointer>
#include <memory>
#include "components/grid/spreadsheet.h"
#include "platform/previewpane.h"

class SpreadPrintLayout;

class SpreadPreview : public CPreviewPane {
    Q_OBJECT
public:
    enum ZoomState { Zoomed = 1, WholePage = 2 };

    explicit SpreadPreview(QWidget* parent = nullptr);
    ~SpreadPreview() override;

    // 6: the sheet whose pages are shown; its print settings as they are now.
    void SetSheet(SpreadSheet* sheet);
    SpreadSheet* Sheet() const { return m_sheet; }
    // Lays the pages out again after the sheet's settings changed.
    void Refresh();

    int GetPageNumber() const { return Page(); }  // 22 (1-based)
    void SetPageNumber(int page) { SetPage(page); }
    int GetPageCount() const { return PageCount(); }
    int GetZoomState() const { return m_zoom; }   // 21
    void SetZoomState(int state);

signals:
    void ZoomStateChanged(int state);  // event 2

protected:
    void mousePressEvent(QMouseEvent*) override;

private:
    QPointer<SpreadSheet> m_sheet;
    std::unique_ptr<SpreadPrintLayout> m_layout;
    int m_zoom = WholePage;
};
