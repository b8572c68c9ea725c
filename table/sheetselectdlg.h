#pragma once
// The choice of a workbook's worksheet when a workbook of two or more
// sheets is imported as table data.
#include <QDialog>
#include <QStringList>

class QListWidget;

class CSheetSelectDlg : public QDialog {
public:
    static constexpr int IDD = 240;

    // The names in workbook order; m_nCount of them are listed.
    CSheetSelectDlg(const QStringList& names, QWidget* parent = nullptr);

    int m_nCount = 0;
    int m_nSelected = 0;
    QStringList m_varSheets;
    QListWidget* m_listSheets = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();
};
