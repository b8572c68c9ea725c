#pragma once
// The text object: a rectangle showing a text (typed, today's date, a
// calculated value or the bound table cell of the current record) in the
// font, colour, alignment and spacing of the base. The table object's cells
// are text objects too.
//
// The lines are laid out in document pixels in a measuring context of their
// own, so they do not depend on the zoom or the printer; drawing then places
// them character by character in whatever mapping the caller prepared.
#include <QString>
#include <utility>
#include <vector>
#include "objects/calcexpr.h"
#include "objects/drawobj.h"
#include "objects/textsearch.h"
#include "objects/wstringcoll.h"

class CDrawRect : public CDrawObj {
    ORV_DECLARE_SERIAL(CDrawRect)
public:
    CDrawRect();
    CDrawRect(const CRect& rect, CObjectDoc* pDoc);
    ~CDrawRect() override = default;

    void Serialize(CArchive& ar) override;
    void Draw(CDC* pDC, BOOL bOutput) override;
    void MoveTo(const CRect& rcNew, CObjectView* pView, CPoint point, BOOL bScroll) override;
    CDrawObj* Clone(CObjectDoc* pDoc) override;

    // --- layout and rendering ---
    BOOL RecalcLayout() override;
    // Lays the given text out as this object's lines (the fitted font height,
    // the justified spacing), without the date or number formatting of its own
    // text: the in-place editor lays its text out by this very rule.
    BOOL LayoutText(WString d);
    WString GetDateText() const;
    CRect GetLayoutRect(CRect rc) const;
    int MeasureTextWidth(CDC* pDC, const WString& line) const;
    CRect MeasureTextBlock(const WString& text, CDC* pDC);
    // The lines MeasureTextBlock measures, and their count.
    static int SplitBlockLines(const WString& text, std::vector<WString>* lines);
    // The height of that many lines in a font of the height, with the line spacing.
    int BlockHeight(int lineCount, int fontHeight) const;
    void FitFontToRect(CDC* pDC, WString& text, CRect rc);
    std::pair<int, int> SearchFontHeight(int lo, int hi, WString& text, CDC* pDC, CRect rc);
    CRect GetTextOrigin() const;
    void DrawLines(CDC* pDC, BOOL bOutput, BOOL bDrawText);
    void DrawLine(CDC* pDC, const WString& line, CRect rc);
    // The same with the places of the units measured in pMeasure (null: in pDC).
    void DrawLine(CDC* pDC, const WString& line, CRect rc, CDC* pMeasure);
    // The box DrawLines gives line i, in the context's font for the lines.
    CRect LineBox(CDC* pDC, int i);
    // The boundaries of the units of a line from its start along the writing
    // direction, as DrawLines places them (length + 1 values), and the box of
    // line i, both as the layout measures them (document pixels, whatever
    // the context's mapping).
    std::vector<int> LineEdges(CDC* pDC, int i, CRect* pBox);
    // The font the lines are drawn in (turned in vertical writing).
    LOGFONT LineFont() const;

    // --- content ---
    int FindText(const WString& needle, const SEARCHOPTIONS* pOptions);
    void ReplaceText(const WString& find, const WString& replace, const SEARCHOPTIONS* pOptions);
    void SetText(const WString& text, BOOL bWriteBack) override;
    double GetTextValue();
    BOOL SetColumn(int nColumn);
    void SelectAndRedraw();
    void Redraw() { Invalidate(); }
    // The text formatted by the number format (unchanged when not a number).
    WString FormatValue() const;
    NumberFormatSpec GetNumberFormat() const
    {
        return {m_nDecimals, m_nRoundMode, m_bThousands, m_bCurrency, m_nCurrency};
    }

    // The fill colours on the screen.
    static constexpr COLORREF kSelectedFill = RGB(192, 192, 255);
    static constexpr COLORREF kFitsFill = RGB(192, 255, 192);
    static constexpr COLORREF kOverflowFill = RGB(255, 192, 192);

    // --- state, in this order ---
    int m_nCurrency = 0;
    BOOL m_bThousands = FALSE;
    BOOL m_bCurrency = FALSE;
    CWStringArray m_lines;
    int m_nLineSpacing = 0;
    BOOL m_bFits = TRUE;
    BOOL m_bNoDateView = FALSE;
    BOOL m_bAutoDateView = FALSE;
    QString m_strDateFormat;

private:
    void DrawFieldLabels(CDC* pDC);
    // The block extent of n lines.
    int BlockExtent(int n) const { return n <= 0 ? 0 : m_logfont.lfHeight * n + (n - 1) * m_nLineSpacing; }
};
