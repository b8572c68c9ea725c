#pragma once
// The picture dialog of an image object: the open dialog with a preview of
// the selected file and the object's clip shape, star points, transparent
// colour and keep-aspect flag beside it. The settings are the preview's own,
// so the preview always shows them.
#include <QFileDialog>
#include "image/imagefitstatic.h"
#include "platform/wintypes.h"

class CCharFilterEdit;
class CColorStatic;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// Open-dialog flags the callers pass.
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// The star points the dialogs offer.
constexpr int kMinDialogStarPoints = 5;
constexpr int kMaxDialogStarPoints = 10;

// The "形状" group that both image dialogs show: the shape combo, the points
// label and the points edit with its spin 1089 (5 to 10).
struct CImageShapeControls {
    // The group holding them: combo nShapeId, points edit nPointsId.
    QGroupBox* Build(QWidget* parent, int nShapeId, int nPointsId, const QString& pointsLabel);
    // The points are asked for the star only.
    void EnableForShape(int nShape);

    QComboBox* pShape = nullptr;
    QLabel* pPointsLabel = nullptr;
    CCharFilterEdit* pPoints = nullptr;
    QWidget* pPointsBox = nullptr;
};

class CImageObjFileDialog : public QFileDialog {
public:
    // (open, unused, default extension, initial file name, flags, filter
    // "text|patterns|...||", parent)
    CImageObjFileDialog(BOOL bOpenFileDialog, int nUnused, const QString& defExt, const QString& fileName, DWORD dwFlags,
                        const QString& filter, QWidget* parent = nullptr);
    ~CImageObjFileDialog() override;

    // IDOK or IDCANCEL.
    int DoModal();
    int exec() override;
    void accept() override;

    // The filter shown, from 1; selects one (out of range: the first).
    int GetFilterIndex() const;
    void SetFilterIndex(int nIndex);
    QString GetPathName() const;

    // The file the list now selects.
    void OnSelChange(const QString& path);

    CImageFitStatic* m_pPreview;
    int& m_nShape;
    int& m_nPoints;
    BOOL& m_bTrans;
    COLORREF& m_crTrans;
    BOOL& m_bKeepAspect;
    DWORD m_dwFlags;

private:
    void OnInitDialog();
    void UpdateControls();
    void OnPointsChanged();
    void OnColorClicked();
    void OnPickFromPicture();
    void TakeColor(COLORREF color);

    CImageShapeControls m_shape;
    QCheckBox* m_pTrans = nullptr;
    QLabel* m_pColorLabel = nullptr;
    CColorStatic* m_pSwatch = nullptr;
    QCheckBox* m_pKeepAspect = nullptr;
    QPushButton* m_pPick = nullptr;
};

// The names of the clip shapes, in their order.
QStringList ImageClipShapeNames();
// The picked colour of the colour dialog started at this one; FALSE when it
// was cancelled.
BOOL RunColorDialog(COLORREF* pColor, QWidget* parent);
