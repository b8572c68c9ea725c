#pragma once
// Opening the files of the earlier editions (.ovd, .ovp, .ovb, and .ovm files
// below the current version): the announcements, and for files below 2.0 the
// named background image and table-data files, loaded before the document is
// read.
#include <QDialog>
#include <QString>
#include <functional>
#include "platform/wintypes.h"

class CLayboardDoc;

// "このファイルに指定された画像ファイルが見つかりません。..." with 開く (OK) and 中止.
class CMissingImageDlg : public QDialog {
public:
    static constexpr int IDD = 1079;
    explicit CMissingImageDlg(const QString& path, QWidget* parent = nullptr);
};

// "...新しい表データを開きますか？" with 開く (OK), ｷｬﾝｾﾙ (Cancel) and 中止 (3).
class CMissingTableDlg : public QDialog {
public:
    static constexpr int IDD = 1080;
    explicit CMissingTableDlg(const QString& path, QWidget* parent = nullptr);
    int m_nChoice = 1;  // IDOK, IDCANCEL or IDABORT
};

// The file choices of the missing-file answers; each returns the chosen
// path, empty when the user cancelled. Empty members use the program's own
// dialogs.
struct EarlierEditionDialogs {
    std::function<QString(const QString& folder)> image;
    std::function<QString(const QString& folder)> table;
};
void SetEarlierEditionDialogs(EarlierEditionDialogs dialogs);

// A path as the earlier editions stored it (Windows, backslashes) on this
// system: the path itself when it names a file here, else the file of that
// name beside the document. Empty when there is none.
QString MapEarlierEditionPath(const QString& folder, const QString& name, const QString& docPath);

// Whether what a file holds after its earlier edition's header (without a
// version: from its first string on) can be what an earlier edition wrote:
// the folders empty or absolute Windows paths, the names file names, all of
// them text without control characters, and a zoom of whole positive numbers.
// Bytes of any other kind are no earlier edition's file at all.
bool IsPlausibleEarlierEdition(const QString& tableFolder, const QString& tableName, const QString& imageFolder,
                               const QString& imageName, int zoomDen, int zoomNum);

// The pre-open step: FALSE when the user abandoned the open.
BOOL PrepareEarlierEdition(CLayboardDoc& doc, const QString& path);
