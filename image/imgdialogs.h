#pragma once
// The Save As dialog of documents with the choice of the background image's
// stored format, and the dialog that asks for a new background resolution.
#include <QDialog>
#include <QFileDialog>
#include <functional>

class QComboBox;

// A dialog filter of the form "text|patterns|...||" as Qt's file dialogs take
// it: one "text (patterns)" entry per pair, patterns separated by spaces.
QStringList DialogFilterList(const QString& filter);
// A file dialog of ours (extra controls need it) with the usual settings: open
// (the file must exist) or save (overwriting asked), extension, name, filter.
void SetUpFileDialog(QFileDialog& dlg, bool bOpen, const QString& defExt, const QString& fileName,
                     const QString& filter);

// Tells onChange the file a file dialog of ours now points at: the list's
// current entry as the list reports it, and a name typed into the name box as
// soon as it names an existing file (the list only selects a typed name and
// never reports it). The same path twice in a row is told once, until the
// folder changes.
void FollowFileChoice(QFileDialog& dlg, const std::function<void(const QString&)>& onChange);
// Puts a panel of extra controls into a file dialog of ours, right of the
// lists (Qt::RightEdge) or below them (Qt::BottomEdge), and keeps room for
// several rows in the file list, which the panel would otherwise squeeze.
void AddFileDialogPanel(QFileDialog& dlg, QWidget* panel, Qt::Edge edge);
// The rows a file list of these dialogs shows at least.
constexpr int kFileListRows = 10;

class QLineEdit;

// Save As with a format combo box (control 1033). The file-must-exist flag of
// an open dialog has no place in a save dialog and is not set: a new name must
// be possible. Overwriting an existing file is confirmed.
class CImgTypeDialog : public QFileDialog {
    Q_OBJECT
public:
    // (open or save, default extension, file name, filter "text|patterns|...||",
    // parent, initial format ImageType)
    CImgTypeDialog(bool bOpenFileDialog, const QString& defExt, const QString& fileName, const QString& filter,
                   QWidget* parent, int nFormat);
    ~CImgTypeDialog() override;

    // The format chosen, 0 BMP or 1 JPEG; follows the combo box at once.
    int m_nFormat = 0;

private:
    QComboBox* m_pCombo = nullptr;
};

// Dialog 265: a resolution of 1 to 3000 dpi.
class CImageDpiDlg : public QDialog {
    Q_OBJECT
public:
    explicit CImageDpiDlg(QWidget* parent = nullptr);
    int exec() override;
    void accept() override;

    int m_nDpi = 0;

private:
    QLineEdit* m_pEdit = nullptr;
};
