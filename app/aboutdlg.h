#pragma once
// The About box: the program's icon and title line, and the time the program
// file was last changed (static 1102).
#include <QDialog>

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
