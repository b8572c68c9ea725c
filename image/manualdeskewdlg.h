#pragma once
// The manual skew correction: the background in a preview with a fixed grid
// and a reference line through the centre whose ends the user drags (or whose
// angle is typed or stepped). With the preview box on, the picture is shown
// turned by the chosen angle. The working image is given back as it was found.
#include <QDialog>
#include <QImage>
#include <functional>
#include "platform/memblock.h"
#include "platform/shrunkpicture.h"
#include "platform/wintypes.h"

class CImage;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class CUpDown;

class CManualDeskewDlg : public QDialog {
    Q_OBJECT
public:
    explicit CManualDeskewDlg(QWidget* parent = nullptr);
    ~CManualDeskewDlg() override;

    int exec() override;
    void accept() override;
    void reject() override;

    CImage* m_pImage = nullptr;
    double m_dAngle = 0.0;
    // The grid dialog of the program (pitches in pixels, colour); none leaves
    // the grid settings button disabled.
    std::function<bool(QWidget*, int*, int*, COLORREF*)> m_gridDialog;

    HGLOBAL m_hOriginal = nullptr;
    int m_nTenths = 0;
    BOOL m_bHorizontal = TRUE;
    int m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    int m_nDrag = 0;
    int m_nZoom = 0;
    BOOL m_bGrid = TRUE;
    int m_nGridX = 30, m_nGridY = 30;
    COLORREF m_crGrid = RGB(0, 150, 0);
    BOOL m_bPreview = TRUE;
    BOOL m_bTyping = FALSE;

    // The angle text of tenths of a degree: -123 "-12.3", 5 "0.5".
    static QString TenthsText(int tenths);
    // The preview square (dialog pixels).
    QRect Square() const;
    QRect StartHandle() const;
    QRect EndHandle() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void Restore();
    void TurnWorkingImage();
    void SetZoom(int zoom);
    void ComputeLayout();
    void AngleFromEnds();
    void EndsFromTenths(int tenths);
    void OnStep(int delta);
    void OnAngleEdited(const QString& text);
    void OnDirection(bool horizontal);
    void ShowAngle();

    QRect m_rcPreview;
    int m_nScrollBars = 0;
    QImage m_picture;
    quint64 m_pictureChanges = 0;  // each new m_picture
    ShrunkPicture m_shown{m_pictureChanges};  // m_picture averaged to the preview's scale
    QScrollBar* m_pHScroll = nullptr;
    QScrollBar* m_pVScroll = nullptr;
    QLineEdit* m_pAngle = nullptr;
    CUpDown* m_pUpDown = nullptr;
    int m_nUpDownPos = 450;
    QCheckBox* m_pPreviewBox = nullptr;
    QCheckBox* m_pGridBox = nullptr;
    QRadioButton* m_pHorz = nullptr;
    QRadioButton* m_pVert = nullptr;
    QPushButton* m_zoomButtons[5] = {};
    QWidget* m_pFrame = nullptr;
    QWidget* m_pPicture = nullptr;
};
