#pragma once
// Document files for the runs of the real program, written by the document
// itself: one of each stored kind, or a background with a text object.
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/image.h"
#include "objects/imagelib.h"
#include "objects/drawrect.h"
#include "objects/guideline.h"
#include "objects/drawtemptexts.h"
#include "platform/gdiobj.h"
#include "table/table.h"
#include "tests/common/docfixture.h"

// A PDF of one page of 4 x 3 inches, its top-left quarter black: a picture
// of 384 x 288 at the picture dialog's first resolution, 96 dpi.
inline void WriteFormPdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(4, 3), QPageSize::Inch));
    writer.setPageMargins(QMarginsF());
    QPainter(&writer).fillRect(QRect(0, 0, writer.width() / 4, writer.height() / 4), Qt::black);
}

// The document's first object of the kind, or null.
inline CDrawObj* FirstOfKind(const CLayboardDoc& doc, int kind)
{
    for (CDrawObj* obj : const_cast<CLayboardDoc&>(doc).GetObjects())
        if (obj->m_nKind == kind)
            return obj;
    return nullptr;
}

// The colour of the square at the top-left corner of a MarkedForm: where it
// shows on the screen, the layout's picture begins.
inline const QRgb kFormCorner = qRgb(255, 0, 255);

// A light form with a square of kFormCorner, 40 pixels wide, at its corner.
inline QImage MarkedForm(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(235, 235, 220));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            img.setPixel(x, y, kFormCorner);
    return img;
}

// A one-line text in a fixed face 40 pixels high, written across or down
// (the face's vertical form); the caller adds it to the document.
inline CDrawRect* PlainText(CLayboardDoc& doc, const CRect& r, const char16_t* text, bool vertical = false)
{
    auto* t = new CDrawRect(r, &doc);
    t->m_text = WString(text);
    t->m_bAutoSize = FALSE;
    t->m_bSame = FALSE;
    t->m_nCharDis = 0;
    t->m_nLineDis = 0;
    t->m_nLine = 1;
    t->m_nHor = 1;
    t->m_nVer = vertical ? 0 : 1;
    t->m_bHoriz = vertical ? 1 : 0;
    t->m_color = RGB(0, 0, 0);
    t->m_logfont.lfHeight = 40;
    if (vertical)
        SetFaceName(t->m_logfont, QStringLiteral("@") + GetFaceName(t->m_logfont));
    return t;
}

enum class StoredKind { Text, BulkText, Guide, Background, Table };

struct StoredKindCase {
    StoredKind kind;
    const char* name;
};

inline const StoredKindCase kStoredKinds[] = {
    {StoredKind::Text, "text"},       {StoredKind::BulkText, "bulktext"}, {StoredKind::Guide, "guide"},
    {StoredKind::Background, "background"}, {StoredKind::Table, "table"},
};

// The document stores its image through the program's image library.
inline bool SetStoredBackground(CLayboardDoc& doc, const QImage& picture, int dpi = 200)
{
    return LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)) && SetBackground(doc, picture, dpi);
}

inline bool AddStoredKind(CLayboardDoc& doc, StoredKind kind)
{
    switch (kind) {
    case StoredKind::Text: {
        auto* text = new CDrawRect(CRect(120, 120, 520, 220), &doc);
        text->m_text = WString(u"文字");
        if (doc.AddObject(text))
            return true;
        delete text;
        return false;
    }
    case StoredKind::BulkText: {
        auto* grid = new CDrawTempTexts(CRect(100, 300, 500, 500), &doc);
        if (doc.AddObject(grid))
            return true;
        delete grid;
        return false;
    }
    case StoredKind::Guide:
        doc.GetGuides().append(new CGuideLine(TRUE, 150.0, &doc));
        return true;
    case StoredKind::Background: {
        return SetStoredBackground(doc, PlainPicture(300, 200));
    }
    case StoredKind::Table: {
        std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
        if (!table->NewTable(2, 3))
            return false;
        table->SetCellText(1, 1, QStringLiteral("表"));
        delete doc.m_pTable;
        doc.m_pTable = table.release();
        return true;
    }
    }
    return false;
}
