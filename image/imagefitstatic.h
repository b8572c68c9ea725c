#pragma once
// A static control that shows its own picture fitted into its client area on
// grey: stretched over the whole area, or keeping the picture's aspect ratio
// centred, clipped to an image clip shape and drawn with one colour left out
// when asked. The background image's open dialog previews its file in one;
// the image object's dialogs preview the object's settings in one.
#include <QWidget>
#include "objects/image.h"
#include "platform/geometry.h"
#include "platform/wintypes.h"

class CDC;

class CImageFitStatic : public QWidget {
public:
    explicit CImageFitStatic(QWidget* parent = nullptr);
    ~CImageFitStatic() override;

    // The picture; NULL while it has none.
    CImage* GetImage() { return m_image.GetDib() ? &m_image : nullptr; }
    // Loads the file into the picture; FALSE (the picture emptied) when it fails.
    BOOL LoadFile(const QString& path);
    void Clear();

    // The rectangle the picture is drawn into within the client area.
    CRect GetDrawRect(const CRect& client) const;
    // Paints the client area as the control shows it.
    void Draw(CDC* pDC, const CRect& client);

    CImage m_image;
    int m_nShape = 0;
    int m_nPoints = 5;
    BOOL m_bTrans = FALSE;
    COLORREF m_crTrans = RGB(255, 255, 255);
    BOOL m_bKeepAspect = FALSE;

protected:
    void paintEvent(QPaintEvent*) override;
};
