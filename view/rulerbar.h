#pragma once
// The rulers beside the layout view: a scale in the document's unit for the
// background image at the current zoom, scrolled with the view, with a red
// mark at the mouse and, while a guide is pulled out of the ruler, a dotted
// line at the mouse. The scale is drawn once into a cached picture whenever
// the zoom, the image or the unit changes; painting copies the visible part.
#include <QImage>
#include <QWidget>
#include <functional>
#include "objects/units.h"
#include "platform/wintypes.h"

class CRulerBar : public QWidget {
public:
    // Thickness of the bar across the ruler.
    static constexpr int kThickness = 16;

    explicit CRulerBar(bool vertical, QWidget* parent = nullptr);

    // Rebuilds the cached scale for an image nLength pixels long along the
    // ruler at zoom nZoomNum / nZoomDen in the unit; without an image
    // (resolution 0, see SetImageResolution) the old scale stays.
    virtual void BuildRuler(int nLength, int nZoomNum, int nZoomDen, int nUnit) = 0;

    // The background image's resolution along the ruler; 0 without an image.
    void SetImageResolution(int dpi) { m_nImageDpi = dpi; }
    void SetStart(int n) { m_nStart = n; }
    void SetEnd(int n) { m_nEnd = n; }
    void SetCursorPos(int n);
    void SetMargin(int n) { m_nMargin = n; }
    int GetMargin() const { return m_nMargin; }
    const QImage& Scale() const { return m_bitmap; }
    // The step of the scale last built: the unit's step for the zoom, or a
    // larger one where the numbers would not fit between the ticks.
    const RulerStep& Step() const { return m_step; }
    bool IsVertical() const { return m_vertical; }

    // Called when the left button goes down in the ruler: a new guide,
    // vertical from the vertical ruler.
    std::function<void(BOOL bVertical)> m_onStartGuide;

    int m_nDragPos = 0;
    BOOL m_bDragging = FALSE;
    QImage m_bitmap;
    int m_nStart = 0, m_nEnd = 0;
    int m_nMargin = 0;
    int m_nCursorPos = 0;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

    // The screen's dots per inch along the ruler.
    int screenDpi() const;
    // Draws the cached scale (both rulers: the same ticks, turned).
    void BuildScale(int nLength, int nZoomNum, int nZoomDen, int nUnit);
    int m_nImageDpi = 0;
    RulerStep m_step;

private:
    // The pointer stays with the ruler from the press to the release (the
    // toolkit grabs it); what happens outside the ruler belongs to the window
    // under the pointer, the layout view taking over the new guide.
    bool forwardOutside(QMouseEvent* e);

    bool m_vertical;
};

class CHorzRulerBar : public CRulerBar {
public:
    explicit CHorzRulerBar(QWidget* parent = nullptr);
    void BuildRuler(int nLength, int nZoomNum, int nZoomDen, int nUnit) override;
};

class CVertRulerBar : public CRulerBar {
public:
    explicit CVertRulerBar(QWidget* parent = nullptr);
    void BuildRuler(int nLength, int nZoomNum, int nZoomDen, int nUnit) override;
};
