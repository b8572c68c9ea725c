#pragma once
// The question before a bulk-text grid becomes text objects.
#include <QDialog>

class CTextObjCreateDlg : public QDialog {
public:
    explicit CTextObjCreateDlg(QWidget* pParent = nullptr);
    // 6 yes, 7 no, 2 cancel (the grid goes), 4 the attribute sheet; set by
    // the button that closed the dialog.
    int m_nAnswer = 7;
};
