#pragma once
// The dialogs of the automatic print-position adjustment, all titled
// "自動印刷位置調整": 220 before the test sheet is printed, 221 before it is
// scanned, 226 with the result, 227 on failure.
#include <QDialog>
#include <QString>

class CAutoPrintPosMessageDlg : public QDialog {
public:
    // nId: 220, 221, 226 or 227; strResult: the result line of 226.
    CAutoPrintPosMessageDlg(int nId, const QString& strResult = QString(), QWidget* parent = nullptr);
    int GetId() const { return m_nId; }

private:
    int m_nId;
};

class CAutoPrintPosDlg : public CAutoPrintPosMessageDlg {
public:
    explicit CAutoPrintPosDlg(QWidget* parent = nullptr) : CAutoPrintPosMessageDlg(220, QString(), parent) {}
};

class CAutoPrintPosDoneDlg : public CAutoPrintPosMessageDlg {
public:
    CAutoPrintPosDoneDlg(const QString& strResult, QWidget* parent = nullptr)
        : CAutoPrintPosMessageDlg(226, strResult, parent), m_strResult(strResult)
    {
    }
    QString m_strResult;
};

// The result line of a finished adjustment: dx, dy in millimetres by which
// the rectangle lay right of and below its printed place.
QString AutoPrintPosResultLine(double dx, double dy);
