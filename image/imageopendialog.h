#pragma once
// The open dialog for background images (BMP, JPEG, PDF) with a panel that
// previews the chosen file and, for a PDF, asks for the page, the user password
// and the resolution of the conversion.
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include "platform/numberedit.h"
#include <memory>
#include "image/imagefitstatic.h"
#include "platform/wintypes.h"

class CImage;
class QGroupBox;
class QPushButton;
class QToolButton;

// A box of digits; Enter is told to the dialog.
class CEnterNumEdit : public CDigitEdit {
    Q_OBJECT
public:
    explicit CEnterNumEdit(QWidget* parent = nullptr) : CDigitEdit(parent) {}
signals:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The password, shown masked. The platform's own masked edit keeps the text
// as typed wherever the caret is (a change in the middle is kept too).
class CPasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CPasswordEdit(QWidget* parent = nullptr);
    QString m_strPassword;
    // Forgets the password (the text too).
    void Clear();
signals:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A small pair of arrow buttons stepping a number within a range.
class CUpDown : public QWidget {
    Q_OBJECT
public:
    explicit CUpDown(QWidget* parent = nullptr);
    void SetRange(int lo, int hi);
    int Lower() const { return m_nLo; }
    int Upper() const { return m_nHi; }
signals:
    void stepped(int delta);

private:
    int m_nLo = 1, m_nHi = 1;
};

class CImageOpenDialog : public QFileDialog {
    Q_OBJECT
public:
    // (open, default extension, file name, filter "text|patterns|...||", parent)
    CImageOpenDialog(bool bOpenFileDialog, const QString& defExt, const QString& fileName, const QString& filter,
                     QWidget* parent = nullptr);
    ~CImageOpenDialog() override;

    int exec() override;
    void accept() override;
    // The file the selection now shows (as the selection notice gives it).
    void OnSelChange(const QString& path);

    QString GetPathName() const;

    CPasswordEdit* m_editPassword = nullptr;
    CImageFitStatic* m_wndPreview = nullptr;
    CEnterNumEdit* m_editResolution = nullptr;
    CEnterNumEdit* m_editPage = nullptr;
    QString m_strInfo;
    int m_nPageCount = 0;
    int m_nPage = 1;
    int m_nResolution = 96;
    int m_nProbeResult = 0;
    BOOL m_bChanged = FALSE;
    QString m_strPreviewFile;

private:
    void OnFolderChange();
    void OnPreview();
    void OnEnter();
    void SetPdfControls(bool on);
    void ReadEdits();
    void ShowNumbers();
    bool CheckValues();
    void DeletePreviewFile();
    QString ConvertPreview(const QString& pdf);
    void ShowPreview(const QString& path, bool pdf);
    bool IsPdf(const QString& path) const;

    QString m_strSelected;
    // The size in points of the page the preview shows (empty without one).
    QWidget* m_pPanel = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QLabel* m_pCount = nullptr;
    QLabel* m_pStatus = nullptr;
    QLabel* m_pInfo = nullptr;
    QPushButton* m_pPreview = nullptr;
    CUpDown* m_pUpDown = nullptr;
    QList<QWidget*> m_pdfControls;
};
