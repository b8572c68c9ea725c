#pragma once
// A table object over the first table columns, as its sheet leaves one.
#include "objects/drawbook.h"

// Columns 1 to `columns` of the table data, each `width` wide, `rows` records
// high, laid out over the rectangle; the caller adds it to the document.
inline CDrawBook* MakeTableObject(const CRect& rect, CObjectDoc* doc, int columns, double width, int rows,
                                  BOOL ruled = TRUE)
{
    auto* book = new CDrawBook(rect, doc);
    book->m_bPending = FALSE;
    book->m_columns.resize(size_t(columns));
    for (int i = 0; i < columns; ++i) {
        book->m_columns[size_t(i)].nColumn = i + 1;
        book->m_columns[size_t(i)].dWidth = width;
    }
    book->m_nRows = rows;
    book->m_bRuledLines = ruled;
    book->LayoutColumns(FALSE);
    return book;
}
