#pragma once
// The print-position dialog (1067 "印刷位置調整"): print scales, offsets
// with their unit and stretching, with a preview of the printed page. The
// dialog's texts are not the stored values: the offsets are shown with the
// opposite sign and, when the background image is not printed, the scales
// as reciprocals (the command converts both ways).
#include <QDialog>
#include <QString>
#include <QWidget>
#include "platform/geometry.h"
#include "platform/wintypes.h"

class CDC;
class CLayboardDoc;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class CPrintPosDlg;

class CPrintPosPreviewStatic : public QWidget {
public:
    CPrintPosPreviewStatic(CPrintPosDlg* dlg, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CPrintPosDlg* m_pDlg;
};

class CPrintPosDlg : public QDialog {
public:
    CPrintPosDlg(CLayboardDoc* pDoc, QWidget* parent = nullptr);

    // Fills the controls from the members (call before the run).
    void OnInitDialog();
    // Takes the controls' texts into the members (after OK).
    void UpdateData();

    void DrawPreview(CDC* pDC);
    void SetPreviewMapping(CDC* pDC, BOOL bObjects);
    void UpdatePositionRanges(int nUnit);

    QString m_strHScale, m_strVScale, m_strHPos, m_strVPos;
    int m_nUnit = -1;
    BOOL m_bKeepAspect = FALSE;
    int m_nStretchFormat = 0;
    double m_dZoom = 1.0;
    CSize m_sizePage;

private:
    void OnScaleSpin(QSpinBox* spin, QLineEdit* edit);
    void OnPositionSpin(QSpinBox* spin, QLineEdit* edit);
    void OnScaleEdited(QLineEdit* edit, QSpinBox* spin);
    void OnPositionEdited(QLineEdit* edit, QSpinBox* spin);
    void OnUnitChanged(int index);
    void OnStretch();
    void OnKeepAspect();
    void OnZoom(int delta);
    void UpdateStretchControls();
    void UpdateScrollBars();
    void SetSpin(QSpinBox* spin, int value);
    double Value(const QLineEdit* edit) const;
    void Repaint();

    CLayboardDoc* m_pDoc;
    QLineEdit *m_pHScale, *m_pVScale, *m_pHPos, *m_pVPos;
    QSpinBox *m_pHScaleSpin, *m_pVScaleSpin, *m_pHPosSpin, *m_pVPosSpin;
    QComboBox* m_pUnit;
    QCheckBox* m_pKeepAspect;
    QPushButton *m_pStretch, *m_pZoomIn, *m_pZoomOut;
    QScrollBar *m_pHScroll, *m_pVScroll;
    QWidget* m_pFrame;
    CPrintPosPreviewStatic* m_pPreview;
    QRect m_rcPreviewWindow;
    CSize m_sizePreview;
    BOOL m_bUpdating = FALSE;
    // The position texts as last accepted (a typed value out of range goes
    // back to it).
    QString m_strLastHPos, m_strLastVPos;
};

// Fills the dialog from the document's calibration and, on OK, writes it
// back; the body of the print-position command.
int RunPrintPositionDialog(CLayboardDoc* pDoc, QWidget* parent);
