/*
 * Scans the start of a document file for its version and the names of its picture and table files,
 * then loads those files into the document's preload members. PrepareEarlierEdition drives this:
 * readNames extracts the names, MapEarlierEditionPath finds them on this system, and a dialog asks
 * for a replacement when one cannot be loaded. The picture is settled before the table, and both
 * stay in local owners until the end, so an abandoned open hands nothing over. The file pickers
 * can be swapped through one shared set of callbacks.
 */
#include "app/earlier.h"
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include "app/docfile.h"
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "objects/image.h"
#include "platform/archive.h"
#include "platform/filepath.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "table/table.h"
#include "platform/stringtable.h"

namespace {
const QString kCaption = QStringLiteral(u"Orvanta Vista対応版");
const QString kTableFilter = QStringLiteral(
    u"全ての表ﾃﾞｰﾀﾌｧｲﾙ(*.ovt;*.csv;*.xls)|*.ovt;*.csv;*.xls|Orvantaﾃﾞｰﾀﾌｧｲﾙ(*.ovt)|*.ovt|"
    u"ｶﾝﾏ区切り形式のﾌｧｲﾙ(*.csv)|*.csv|ｴｸｾﾙﾜｰｸﾌﾞｯｸﾌｧｲﾙ(*.xls)|*.xls||");
const QString kImageFilter = QStringLiteral(
    u"全ての画像ﾌｧｲﾙ(*.bmp;*.jpg)|*.bmp;*.jpg|BITMAP ﾌｧｲﾙ (*.bmp)|*.bmp|JPEG ﾌｧｲﾙ(*.jpg)|*.jpg||");
// Named files are regular files of a sensible size, never devices or pipes.
constexpr qint64 kMaxNamedFile = qint64(1) << 30;

// The callbacks live in a function-local static, so they exist on first use whatever the order of
// static initialisation.
EarlierEditionDialogs& dialogs()
{
    static EarlierEditionDialogs d;
    return d;
}

QString pickFile(const QString& title, const QString& filter, const QString& folder)
{
    QFileDialog dlg(nullptr, title, folder);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(DialogFilterList(filter));
    dlg.setOption(QFileDialog::ReadOnly);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

QString pickImage(const QString& folder)
{
    return dialogs().image ? dialogs().image(folder)
                           : pickFile(QStringLiteral(u"背景画像の読み込み"), kImageFilter, folder);
}

QString pickTable(const QString& folder)
{
    return dialogs().table ? dialogs().table(folder)
                           : pickFile(QStringLiteral(u"表ﾃﾞｰﾀの読み込み"), kTableFilter, folder);
}

bool usableFile(const QString& path)
{
    const QFileInfo info(path);
    // The limit is inclusive: a file of exactly 1 << 30 = 1073741824 bytes still passes. A
    // directory fails isFile.
    return !path.isEmpty() && info.isFile() && info.size() <= kMaxNamedFile;
}

// The missing-file dialogs: the warning icon, the text and the buttons.
void buildMissingDialog(QDialog* dlg, int id, const QString& text, const QString& path,
                        const std::vector<std::pair<QString, int>>& buttons, int* choice)
{
    dlg->setObjectName(QString::number(id));
    dlg->setWindowTitle(kCaption);
    auto* icon = new QLabel(dlg);
    icon->setPixmap(dlg->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* label = new QLabel(path.isEmpty() ? text : text + QStringLiteral("\n\n") + path, dlg);
    label->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (const auto& [caption, buttonId] : buttons) {
        auto* b = new QPushButton(caption, dlg);
        b->setObjectName(QString::number(buttonId));
        const int answer = buttonId;
        QObject::connect(b, &QPushButton::clicked, dlg, [dlg, answer, choice] {
            // The pointer is kept by the button handlers, so it must outlive the dialog; the table
            // dialog passes its own member. It is null for the picture dialog, whose two answers
            // are told apart by the exec() result alone.
            if (choice)
                *choice = answer;
            // Every answer but Cancel closes through accept(), IDABORT included. Closing that one
            // with reject() would fire the rejected handler below and overwrite IDABORT with
            // IDCANCEL, so callers with three buttons must read the choice, not the dialog result.
            if (answer == IDCANCEL)
                dlg->reject();
            else
                dlg->accept();
        });
        buttonRow->addWidget(b);
    }
    // Esc and the title bar's close button answer as the Cancel button does.
    if (choice)
        QObject::connect(dlg, &QDialog::rejected, dlg, [choice] { *choice = IDCANCEL; });
    auto* all = new QVBoxLayout(dlg);
    all->addLayout(row);
    all->addLayout(buttonRow);
}

struct Names {
    double version = 0;
    int worksheet = -1;
    QString tableFolder, tableName, imageFolder, imageName;
};

// Text as a file dialog of the earlier editions gave it: code page 932 that
// converted cleanly, no control characters.
bool plausibleText(const QString& text)
{
    // An empty string passes, because none_of is true for an empty range; unnamed files depend on
    // this.
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c == QChar::ReplacementCharacter || c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Empty, a drive ("C:" or "C:\...") or a network share ("\\server...").
bool plausibleFolder(const QString& folder)
{
    if (folder.isEmpty())
        return true;
    if (!plausibleText(folder))
        return false;
    // "C:" and "C:\DATA" pass, but "C:DATA" fails because its third character is not a backslash.
    // The 0x80 bound is needed since isLetter also accepts letters outside ASCII, such as
    // full-width ones.
    const bool drive = folder.size() >= 2 && folder[0].isLetter() && folder[0].unicode() < 0x80 && folder[1] == u':'
        && (folder.size() == 2 || folder[2] == u'\\');
    return drive || folder.startsWith(QStringLiteral(u"\\\\"));
}

// Empty or a file name: none of the characters Windows refuses in one.
bool plausibleName(const QString& name)
{
    static const QString kRefused = QStringLiteral(u"\\/:*?\"<>|");
    return plausibleText(name) && std::none_of(name.begin(), name.end(), [](QChar c) { return kRefused.contains(c); });
}

// Reads only the names of an earlier edition's file; false when it is not
// one below 2.0 or its start is damaged.
bool readNames(const QString& path, Names& names, bool* announced)
{
    QFile file;
    if (OpenInputFile(file, path) != InputOpen::Opened)
        return false;
    try {
        CArchive ar(&file, CArchive::load);
        QString first;
        ar >> first;
        // The first string serves two purposes: it is examined for a version, and in files without
        // the 1.0 header it is itself the table folder, so it is kept for the branch below.
        names.version = LeadingDocVersion(first);
        const auto announce = [announced] {
            if (!*announced) {
                AfxMessageBox(IDS_OLD_VERSION, MB_ICONEXCLAMATION);
                *announced = true;
            }
        };
        // From 2.0 on there are no names to collect here. False then means only that nothing is to
        // be preloaded, and the announcement is made just for versions below the current one.
        if (names.version >= 2.0) {
            if (names.version < kCurrentDocVersion)
                announce();
            return false;
        }
        // The 1.0 header is read field by field merely to reach the table folder behind it. The
        // values dropped still move the archive forward, so the order and type of each read must
        // match the file layout.
        if (names.version == 1.0) {
            int next, worksheet, record, rows;
            ar >> next >> worksheet >> record >> rows;
            if (rows < 0)
                return false;
            // The size is computed in 64 bits because the row count comes from the file:
            // 1000000000 rows give 4000000036 bytes, which would overflow an int.
            ar.Require(qint64(rows) * 4 + 4 * 5 + 4 * 4);
            for (int i = 0; i < rows; ++i)
                ar >> next;
            int skip;
            ar >> skip >> skip;
            float f;
            ar >> f >> f >> f >> f;
            ar >> skip >> skip;
            QString printer;
            ar >> printer >> skip >> skip >> skip >> skip >> skip;
            for (int list = 0; list < 2; ++list) {
                int n;
                ar >> n;
                if (n < 0)
                    return false;
                // Asks for at least one byte per string before looping over a count taken from the
                // file.
                ar.Require(qint64(n));
                for (int i = 0; i < n; ++i) {
                    QString s;
                    ar >> s;
                }
            }
            ar >> names.tableFolder;
            names.worksheet = worksheet;
        } else {
            // Without the 1.0 header no worksheet was stored, so -1 goes to the table reader
            // instead.
            names.tableFolder = first;
            names.worksheet = -1;
        }
        ar >> names.tableName >> names.imageFolder >> names.imageName;
        int showInfo, zoomDen, zoomNum;
        ar >> showInfo >> zoomDen >> zoomNum;
        // Anything else is left to the read proper, which refuses it: no
        // announcement, no question for its pictures.
        if (!IsPlausibleEarlierEdition(names.tableFolder, names.tableName, names.imageFolder, names.imageName,
                                       zoomDen, zoomNum))
            return false;
        announce();
    } catch (const CArchiveException&) {
        // The read proper reports the damage.
        return false;
    }
    return true;
}
// A table file that holds no table (an edition's before 1.0): the document
// opens without table data.
void skipEmpty(std::unique_ptr<CTable>& table, CLayboardDoc& doc)
{
    // Leaves the table null and sets the skip flag; the pair tells the asking loop that this is a
    // finished answer and not a failed load.
    table.reset();
    doc.m_bSkipPreloadTable = TRUE;
}
} // namespace

CMissingImageDlg::CMissingImageDlg(const QString& path, QWidget* parent) : QDialog(parent)
{
    // The stop button carries IDCANCEL here, so it rejects the dialog just as Esc does, and the
    // caller abandons the open.
    buildMissingDialog(this, IDD,
                       LoadResString(IDS_EARLIER_IMAGE_MISSING),
                       path, {{QStringLiteral(u"開く"), IDOK}, {QStringLiteral(u"中止"), IDCANCEL}}, nullptr);
}

CMissingTableDlg::CMissingTableDlg(const QString& path, QWidget* parent) : QDialog(parent)
{
    buildMissingDialog(this, IDD,
                       LoadResString(IDS_EARLIER_TABLE_MISSING),
                       path,
                       {{QStringLiteral(u"開く"), IDOK}, {QStringLiteral(u"ｷｬﾝｾﾙ"), IDCANCEL},
                        {QStringLiteral(u"中止"), IDABORT}},
                       &m_nChoice);
}

bool IsPlausibleEarlierEdition(const QString& tableFolder, const QString& tableName, const QString& imageFolder,
                               const QString& imageName, int zoomDen, int zoomNum)
{
    // Both zoom parts must be at least 1, so 1 and 1 pass while a zero or negative part is
    // refused.
    return plausibleFolder(tableFolder) && plausibleName(tableName) && plausibleFolder(imageFolder)
        && plausibleName(imageName) && zoomDen >= 1 && zoomNum >= 1;
}

void SetEarlierEditionDialogs(EarlierEditionDialogs d)
{
    dialogs() = std::move(d);
}

QString MapEarlierEditionPath(const QString& folder, const QString& name, const QString& docPath)
{
    // A folder without a name, or a name without a folder, counts as no file, and the search
    // beside the document is not tried either.
    if (folder.isEmpty() || name.isEmpty())
        return QString();
    // Backslashes become slashes so that Qt can split the path: "C:\DATA" and "a.bmp" give
    // "C:/DATA/a.bmp".
    QString joined = folder + u'\\' + name;
    joined.replace(u'\\', u'/');
    if (usableFile(joined))
        return joined;
    // Moved along with the document: the same name beside it.
    const QString fileName = QFileInfo(QString(name).replace(u'\\', u'/')).fileName();
    // Only the last component of the name is used: for the document "/docs/plan.ovp" and the name
    // "a.bmp" this tries "/docs/a.bmp".
    const QString beside = QFileInfo(docPath).dir().filePath(fileName);
    return usableFile(beside) ? beside : QString();
}

BOOL PrepareEarlierEdition(CLayboardDoc& doc, const QString& path)
{
    // Cleared first, so a skip chosen during an earlier open of the same document object does not
    // carry over.
    doc.m_bSkipPreloadTable = FALSE;
    const QString ext = path.right(3).toLower();
    if (ext == u"ovd")
        AfxMessageBox(IDS_LITE_EDITION, MB_ICONEXCLAMATION);
    Names names;
    bool announced = false;
    // Having no names to resolve is no failure: the open goes on, and FALSE is kept for the user
    // giving up.
    if (!readNames(path, names, &announced))
        return TRUE;

    CLayboardApp* app = GetLayboardApp();
    // Image.
    std::unique_ptr<CImage> image;
    const bool imageNamed = !names.imageFolder.isEmpty() && !names.imageName.isEmpty();
    if (imageNamed) {
        const QString imagePath = MapEarlierEditionPath(names.imageFolder, names.imageName, path);
        image = std::make_unique<CImage>();
        if (imagePath.isEmpty() || !image->LoadFile(imagePath))
            image.reset();
        // Repeats until a picture loads or the user gives up; a picked file that fails to load
        // brings the question back. Unlike the table, a named picture cannot be skipped.
        while (!image) {
            CMissingImageDlg dlg(names.imageFolder + u'\\' + names.imageName);
            if (dlg.exec() != QDialog::Accepted)
                return FALSE;
            const QString picked = pickImage(app ? app->m_strImagePath : QString());
            if (picked.isEmpty())
                return FALSE;
            if (app) {
                app->m_strImagePath = QFileInfo(picked).absolutePath();
                // The remembered filter follows the last three characters: "jpg" gives 2, anything
                // else 1.
                app->m_nImageFilter = picked.right(3).toLower() == u"jpg" ? 2 : 1;
            }
            image = std::make_unique<CImage>();
            if (!image->LoadFile(picked)) {
                AfxMessageBox(LoadResString(IDS_CANNOT_LOAD, picked));
                image.reset();
            }
        }
    }

    // Table.
    std::unique_ptr<CTable> table;
    const bool tableNamed = !names.tableFolder.isEmpty() && !names.tableName.isEmpty();
    if (tableNamed) {
        const QString tablePath = MapEarlierEditionPath(names.tableFolder, names.tableName, path);
        if (!tablePath.isEmpty()) {
            table = CTable::CreateDetached(&doc);
            // The stored worksheet number belongs to the file the document named, so a file picked
            // by the user further down is read with -1.
            if (!table->ReadFile(tablePath, names.worksheet))
                table.reset();
            else if (table->LoadedNothing())
                skipEmpty(table, doc);
        }
        // The flag is part of the condition because an empty table file leaves the table null;
        // testing the table alone would ask again.
        while (!table && !doc.m_bSkipPreloadTable) {
            CMissingTableDlg dlg(names.tableFolder + u'\\' + names.tableName);
            dlg.exec();
            if (dlg.m_nChoice == IDABORT)
                return FALSE;  // the image loaded so far goes with it
            // Cancel, Esc and the close button go on without table data, whereas IDABORT has
            // already ended the whole open.
            if (dlg.m_nChoice != IDOK) {
                doc.m_bSkipPreloadTable = TRUE;
                break;
            }
            const QString picked = pickTable(app ? app->m_strDataPath : QString());
            // Backing out of the file choice also means opening without a table, while the same
            // step for the picture abandons the open.
            if (picked.isEmpty()) {
                doc.m_bSkipPreloadTable = TRUE;
                break;
            }
            if (app) {
                app->m_strDataPath = QFileInfo(picked).absolutePath();
                const QString e = picked.right(3).toLower();
                app->m_nDataFilter = e == u"csv" ? 2 : e == u"xls" ? 3 : 1;
            }
            table = CTable::CreateDetached(&doc);
            if (!table->ReadFile(picked, -1))
                table.reset();
            else if (table->LoadedNothing())
                skipEmpty(table, doc);
        }
    }
    // The document's preload pointers are replaced only here, after the last point where the user
    // can abandon the open. The old objects are deleted first because the document owns them by
    // raw pointer, and release() yields null where nothing was loaded.
    delete doc.m_pPreloadImage;
    delete doc.m_pPreloadTable;
    doc.m_pPreloadImage = image.release();
    doc.m_pPreloadTable = table.release();
    return TRUE;
}
