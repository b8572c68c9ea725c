#pragma once
// The font toolbar (face and size of the selected text objects) and the
// background-image toolbar (the layout view's zoom), each with its boxes.
#include <QList>
#include <QToolBar>
#include <functional>
#include "table/zoomtoolbar.h"

class CFrameLayoutView;
class CLayboardDoc;
class QTimer;

// One face of the face box.
struct CFontEntry {
    QString strFaceName;
    QString strScript;
    BYTE nCharSet = 128;
    BYTE nPitchAndFamily = 0;
    DWORD dwFlags = 0;  // 0x200: scalable
};

// The face box: the faces that can show Japanese, without their vertical
// forms (a vertical object takes the "@" form of the face chosen).
class CFontNameCombo : public CBarComboBox {
public:
    explicit CFontNameCombo(QWidget* parent = nullptr);
    // Refills the list for a character set (1 = any), keeping the text.
    void FillFontList(BYTE nCharSet = 1);
    // Selects the entry of that face and set (1 = any); else shows the name.
    void SelectFont(const QString& name, BYTE nCharSet);
    // The entry whose text is exactly the text, else NULL.
    const CFontEntry* EntryNamed(const QString& text) const;

private:
    QList<CFontEntry> m_entries;
};

// The size box: 24 sizes for any face named.
class CFontSizeCombo : public CBarComboBox {
public:
    explicit CFontSizeCombo(QWidget* parent = nullptr);
    void FillSizeList(const QString& face);
    // Shows the size when it differs from the box's (a negative one as the
    // empty text); always remembers it.
    void SetSize(int nSize);
    // The box's text as a size: -1 nothing, -2 not a number, 0 for a
    // negative number, else its integer part.
    int GetSize() const;

    void showPopup() override;
    // The list is about to open.
    std::function<void()> m_onDropDown;

    int m_nLogPixY = 96;
    int m_nSize = 0;
    static constexpr int s_sizes[24] = {8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                        20, 21, 22, 23, 24, 25, 26, 27, 28, 36, 48, 72};
};

class CFontBar : public QToolBar {
public:
    explicit CFontBar(QWidget* parent = nullptr);
    void SetDocumentSource(std::function<CLayboardDoc*()> source) { m_docSource = std::move(source); }
    void SetViewSource(std::function<CFrameLayoutView*()> source) { m_viewSource = std::move(source); }
    // Puts the boxes into their separator slots (0 and 2).
    void CenterCombos();
    // The face and size shared by the selected text objects.
    void UpdateFaceFromSelection();
    void UpdateSizeFromSelection();
    // Gives the selected text objects the boxes' face or size, one undo step.
    void ApplyFontName();
    void ApplyFontSize();
    void OnSizeDropDown();
    void OnUpdateCmdUI();

    CFontNameCombo* m_wndFontName;  // 59406
    CFontSizeCombo* m_wndFontSize;  // 59407
    // The frame's flag set when a refused entry was answered by a message.
    BOOL* m_pComboMessageShown = nullptr;

private:
    // -1 when the size was refused (the message shown), else the size.
    int CheckedSize(bool bFlagMessage);
    CLayboardDoc* Document() const { return m_docSource ? m_docSource() : nullptr; }
    void RefreshEditor();
    std::function<CLayboardDoc*()> m_docSource;
    std::function<CFrameLayoutView*()> m_viewSource;
    QTimer* m_idle;
};

// The background-image toolbar: the layout view's zoom, typed or chosen
// from the presets, and stepped from preset to preset.
class CImageToolBar : public QToolBar {
public:
    explicit CImageToolBar(QWidget* parent = nullptr);
    void SetDocumentSource(std::function<CLayboardDoc*()> source) { m_docSource = std::move(source); }
    void SetViewSource(std::function<CFrameLayoutView*()> source) { m_viewSource = std::move(source); }
    // Puts the box into slot 5.
    void PositionCombo();
    void UpdateZoomText();
    void ZoomIn();
    void ZoomOut();
    void OnZoomChosen();
    void OnUpdateCmdUI();

    CBarComboBox* m_wndZoom;  // 116
    BOOL* m_pComboMessageShown = nullptr;
    static constexpr int s_zoomPresets[7] = {200, 150, 100, 50, 25, 12, 5};

private:
    // The view's zoom in percent; FALSE without a background image or view.
    BOOL Percent(int* pPercent, BOOL* pFitPage = nullptr) const;
    void SetPercent(int nPercent);
    std::function<CLayboardDoc*()> m_docSource;
    std::function<CFrameLayoutView*()> m_viewSource;
    bool m_bApplying = false;
    QTimer* m_idle;
};
