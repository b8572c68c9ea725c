#pragma once
// A static control that shows a picture 1:1 scaled by a zoom fraction from a
// scroll origin (device pixels of the zoomed picture). The picture is the
// caller's.
#include <QWidget>
#include <functional>
#include "platform/geometry.h"

class CImage;

class CImageZoomStatic : public QWidget {
public:
    explicit CImageZoomStatic(QWidget* parent = nullptr);

    // The picture pixel shown at a point of the client area; FALSE off the
    // picture or without one.
    BOOL PicturePointAt(QPoint client, CPoint* pPixel) const;

    CImage* m_pImage = nullptr;
    int m_nNum = 1;
    int m_nDen = 1;
    CPoint m_ptScroll{0, 0};
    // A left button press inside the control, in client pixels.
    std::function<void(QPoint)> m_onLeftButton;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
};
