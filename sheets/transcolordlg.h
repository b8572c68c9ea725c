#pragma once
// The transparent-colour picker: the picture at 1, 1.5 or 2 times with
// scroll bars where it does not fit, and the colour of the picture's pixel
// that the user clicks (taken from the picture itself, so it is exact on any
// display). It changes the picture in no way.
#include <QDialog>
#include "platform/wintypes.h"

class CColorStatic;
class CImage;
class CImageZoomStatic;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;

class CTransColorDlg : public QDialog {
public:
    // The picture stays the caller's (it may be NULL or empty).
    explicit CTransColorDlg(CImage* pImage, QWidget* parent = nullptr);
    ~CTransColorDlg() override;

    // IDOK or IDCANCEL.
    int DoModal();
    int exec() override;

    void LayoutView();
    void OnZoomIn();
    void OnZoomOut();

    // Preset by the caller, read after OK.
    COLORREF m_crColor = 0;
    double m_dZoom = 1.0;

private:
    void OnInitDialog();
    void OnScroll(QScrollBar* bar, int action);
    void OnViewClicked(QPoint at);
    void ShowColor();
    bool HasPicture() const;

    CImage* m_pImage;
    QFrame* m_pFrame = nullptr;
    CImageZoomStatic* m_pView = nullptr;
    QScrollBar* m_pVBar = nullptr;
    QScrollBar* m_pHBar = nullptr;
    CColorStatic* m_pSwatch = nullptr;
    QLabel* m_pRed = nullptr;
    QLabel* m_pGreen = nullptr;
    QLabel* m_pBlue = nullptr;
    QPushButton* m_pZoomIn = nullptr;
    QPushButton* m_pZoomOut = nullptr;
};
