#pragma once
// The grid, new-guide and unit dialogs. Each returns its values in members
// that the command reads after OK.
#include <QDialog>
#include <vector>
#include "platform/msgbox.h"
#include "platform/propsheet.h"
#include "platform/wintypes.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListWidget;
class CColorStatic;

// The unit names, by unit code.
QString UnitName(int nUnit);

class CGridDlg : public QDialog, public CDataExchangeHost {
public:
    // Spacings in image pixels. The resolution is the active document's
    // image's, 96 x 96 without one.
    CGridDlg(int nUnit, double dPitchX, double dPitchY, COLORREF crGrid, QWidget* pParent = nullptr,
             int nDpiX = 96, int nDpiY = 96);

    double m_dPitchX;  // results, in image pixels
    double m_dPitchY;
    COLORREF m_crGrid;
    double m_dUnitPitchY = 0;  // shown and edited, in the unit
    double m_dUnitPitchX = 0;
    int m_nGridPosition = 1;  // 0 in front of the objects, 1 behind
    int m_nUnit;

    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;  // OK
    int DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

private:
    int m_nDpiX, m_nDpiY;
    QLineEdit* m_editX = nullptr;
    QLineEdit* m_editY = nullptr;
    CColorStatic* m_swatch = nullptr;
    std::vector<QAbstractButton*> m_position;
};

class CNewGuideDlg : public QDialog, public CDataExchangeHost {
public:
    explicit CNewGuideDlg(QWidget* pParent = nullptr);

    int m_nUnit = 4;
    QString m_strUnit;
    double m_dPosition = 0;
    int m_nOrientation = -1;  // 0 horizontal, 1 vertical

    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;
    // Fills the controls from the members (the caller sets them first).
    int DoModal();

private:
    QLabel* m_unitLabel = nullptr;
    QLineEdit* m_edit = nullptr;
    std::vector<QAbstractButton*> m_orientation;
};

class CUnitDlg : public QDialog {
public:
    explicit CUnitDlg(QWidget* pParent = nullptr);

    int m_nUnit = -1;

    void accept() override;
    int DoModal();

private:
    QListWidget* m_list = nullptr;
};
