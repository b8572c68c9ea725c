#pragma once
// The document's side of the file commands: the results of the saves and the
// file dialogs (replaceable in tests). The view's link: app/layoutviewlink.h.
#include <QList>
#include <QString>
#include <functional>
#include "app/layboarddoc_format.h"
#include "app/layoutviewlink.h"
#include "image/imgdialogs.h"
#include "platform/wintypes.h"
#include "resources/resource.h"

class QWidget;

// Results of DoFileSave and DoSaveAs.
constexpr int kSaveFailed = 0;
constexpr int kSaveDone = 1;
constexpr int kSaveCancelled = 2;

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
