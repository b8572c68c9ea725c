#pragma once
// The rows and columns of a new bulk-text grid, checked against the
// document's object limit.
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include "platform/propsheet.h"

class CLayboardDoc;
class CMainFrame;

class CBulkTextObjDlg : public QDialog, public CDataExchangeHost {
public:
    explicit CBulkTextObjDlg(QWidget* pParent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;
    int DoModal();

    int m_nRows = 1;
    int m_nCols = 1;
    // The document whose objects count against the limit, and the frame
    // whose status bar gives the next step (either may be NULL).
    CLayboardDoc* m_pDoc = nullptr;
    CMainFrame* m_pFrame = nullptr;

protected:
    void accept() override { OnOK(); }
    void OnOK();

private:
    void OnEditChanged();

    QLineEdit* m_pRows = nullptr;
    QLineEdit* m_pCols = nullptr;
    QSpinBox* m_pRowSpin = nullptr;
    QSpinBox* m_pColSpin = nullptr;
    QPushButton* m_pOk = nullptr;
    bool m_bFilling = false;
};
