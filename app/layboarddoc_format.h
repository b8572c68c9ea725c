#pragma once
// The layout document's record, as far as others read it: object lists (the
// clipboard holds one) and the version a file starts with. The document's
// own Serialize is in layboarddoc_format.cpp.
#include <QList>
#include <QString>

class CArchive;
class CDrawObj;

// An object list as the document file stores it (count, then each object
// with its class tag), checked as a file is; throws CArchiveException.
QList<CDrawObj*> ReadDrawObjectList(CArchive& ar);

// The version of a document file from its first string (0 when it does not
// start with a number).
double LeadingDocVersion(const QString& text);
