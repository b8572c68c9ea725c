#pragma once
// The document's side of the file commands: what the document file needs of
// the layout view, and the file dialogs (replaceable in tests).
#include <QList>
#include <QString>
#include <functional>
#include "image/imgdialogs.h"
#include "platform/wintypes.h"
#include "resources/resource.h"

class QWidget;
class CArchive;
class CDrawObj;

// Results of DoFileSave and DoSaveAs.
constexpr int kSaveFailed = 0;
constexpr int kSaveDone = 1;
constexpr int kSaveCancelled = 2;

// The layout view as the document file sees it (the view registers itself);
// without one the document keeps the view's stored settings itself.
class CLayoutViewLink {
public:
    virtual ~CLayoutViewLink() = default;
    virtual BOOL IsFitPage() const = 0;
    virtual void SetFitPage(BOOL bFit) = 0;
    virtual int GetZoomNum() const = 0;
    virtual int GetZoomDen() const = 0;
    virtual void SetZoom(int nNum, int nDen) = 0;
    virtual void ResetDisplayModes() = 0;
    virtual BOOL IsDirectEditing() const = 0;
    virtual void EndDirectEdit() = 0;
};

// An object list as the document file stores it (count, then each object
// with its class tag), checked as a file is; throws CArchiveException.
QList<CDrawObj*> ReadDrawObjectList(CArchive& ar);

// The file dialogs of Open and Save As. Each returns the chosen path, empty
// when the user cancelled.
struct DocFileDialogs {
    // (owner, initial folder, filter index counted from 1)
    std::function<QString(QWidget*, const QString&, int)> open;
    // (owner, proposed path, initial folder, in/out: image format 0 BMP, 1 JPEG)
    std::function<QString(QWidget*, const QString&, const QString&, int*)> saveAs;
};
// Empty members use the program's own dialogs.
void SetDocFileDialogs(DocFileDialogs dialogs);

// Tests: the saves that follow fail after this many bytes of the file were
// written (as on a full disk); -1 writes normally.
void SetDocWriteLimitForTest(qint64 bytes);

// DialogFilterList: image/imgdialogs.h.

// The version of a document file from its first string (0 when it does not
// start with a number).
double LeadingDocVersion(const QString& text);
