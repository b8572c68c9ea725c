#pragma once
// The barcode object: a one-dimensional barcode of one of five symbologies
// with its readable text under the bars, an optional comment above and below
// and an optional frame. The barcode library renders the bars once into a
// bitmap 100 pixels high, which the object keeps and stretches into the bar
// band of its rectangle; the texts are the object's own, in its font.
#include <QString>
#include "objects/drawobj.h"

enum BarcodeType {
    barcodeCode39 = 0,
    barcodeJan13 = 1,
    barcodeJan8 = 2,
    barcodeNw7 = 3,
    barcodeItf = 4,
};

class CDrawBarcode : public CDrawObj {
    ORV_DECLARE_SERIAL(CDrawBarcode)
public:
    CDrawBarcode();
    CDrawBarcode(const CRect& rect, CObjectDoc* pDoc);
    ~CDrawBarcode() override;

    void Serialize(CArchive& ar) override;
    void Draw(CDC* pDC, BOOL bOutput) override;
    void OnEditProperties() override;
    CDrawObj* Clone(CObjectDoc* pDoc) override;

    // Renders the bars of the current data into pBitmap: the library's width
    // plus both side margins wide, 100 pixels high, white around the bars.
    BOOL RenderBitmap(CDC* pDC, CBitmap* pBitmap);
    // Whether the library gives the data of that symbology a positive width
    // (at this object's line width).
    BOOL IsValidData(int nType, const QString& strData);
    static QString MakeCommandString(const QString& strData, int nType, int nStartChar, int nStopChar);
    static QString MakeDisplayText(const QString& strData, int nType, int nStartChar, int nStopChar);
    QString MakeCommandString(const QString& strData, int nType) const
    {
        return MakeCommandString(strData, nType, m_nStartChar, m_nStopChar);
    }
    QString MakeDisplayText(const QString& strData, int nType) const
    {
        return MakeDisplayText(strData, nType, m_nStartChar, m_nStopChar);
    }
    BOOL HasData() const { return !GetData().isEmpty(); }
    // The data encoded: the bound column's cell of the current record while
    // the object is bound to a column of the table data, else its own.
    QString GetData() const;
    // Drops the cached rendering (the attribute page does after a change).
    void DropBitmap();

    // The bitmap height the library draws into.
    static constexpr int kBitmapHeight = 100;

    // --- state, in this order ---
    QString m_strData;
    int m_nType = barcodeCode39;
    BOOL m_bShowText = TRUE;
    int m_nStartChar = 0;
    int m_nStopChar = 0;
    QString m_strTopComment;
    QString m_strBottomComment;
    int m_nFrame = 0;
    int m_nSideMargin = 20;
    int m_nTopMargin = 20;
    int m_nBottomMargin = 20;
    int m_nBarHeight = 50;
    int m_nLineWidth = 2;
    CBitmap* m_pBitmap = nullptr;
    BOOL m_bTopComment = FALSE;
    BOOL m_bBottomComment = FALSE;

private:
    // What the cached bitmap was rendered from; another command string, line
    // width or margin renders it again.
    QString m_strRendered;
    int m_nRenderedWidth = 0;
    int m_nRenderedMargin = 0;
};
