#pragma once
// A colour swatch: filled with its colour, or with the dialog face colour
// while disabled; a click is reported.
#include <QWidget>
#include <functional>
#include "platform/wintypes.h"

class CColorStatic : public QWidget {
public:
    explicit CColorStatic(QWidget* parent = nullptr);
    COLORREF m_color = 0;
    std::function<void()> m_onClicked;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
};
