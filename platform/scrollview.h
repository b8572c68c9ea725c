#pragma once
// A view that scrolls a logical area larger than its window: scroll sizes in
// device pixels (MM_TEXT), a scroll position clamped to the range, and a
// device context prepared so that the logical origin sits at minus the scroll
// position. Painting hands a device context over the window to OnDraw, clipped
// to the area that needs it; scrolling moves what is shown and repaints only
// what was uncovered.
#include <QAbstractScrollArea>
#include "platform/docview.h"
#include "platform/geometry.h"

class CDC;
class COverlay;

class CScrollView : public QAbstractScrollArea, public CView {
public:
    explicit CScrollView(QWidget* parent = nullptr);
    ~CScrollView() override;

    QWidget* GetWidget() override { return this; }
    COverlay* GetOverlay() const { return m_overlay; }

    // Page and line sizes of (0, 0) take a tenth of the total and a tenth of
    // the page, as the platform does.
    void SetScrollSizes(int nMapMode, CSize sizeTotal, CSize sizePage = CSize(0, 0), CSize sizeLine = CSize(0, 0));
    CSize GetTotalSize() const { return m_totalDev; }
    CPoint GetScrollPosition() const;
    // Clamped to the scroll range.
    void ScrollToPosition(CPoint pt);
    // The client area: (0, 0) to the window's size.
    CRect GetClientRect() const;

    // Screen: MM_TEXT with the viewport origin at minus the scroll position.
    virtual void OnPrepareDC(CDC* pDC, BOOL bPrinting = FALSE);

    // Repaints the whole client area or a client rectangle on the next paint.
    // Erasing makes no difference here: every paint covers its area.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const CRect& rect, BOOL bErase = TRUE);
    // Paints what is invalid now.
    void UpdateWindow();

protected:
    // After each scroll of either bar; bHorz tells which.
    virtual void OnScroll(BOOL bHorz) {}
    // When a scroll the user drove ends (the button or the thumb is let go).
    virtual void OnEndScroll(BOOL bHorz) {}
    // After the window's size changed; the scroll bars are already updated.
    virtual void OnSize(int cx, int cy) {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Keeps the scroll bars' ranges in step with the total and client sizes.
    void UpdateBars();
    int m_nMapMode = 1;
    CSize m_totalDev{0, 0};
    CSize m_pageDev{0, 0};
    CSize m_lineDev{0, 0};
    COverlay* m_overlay = nullptr;
};
