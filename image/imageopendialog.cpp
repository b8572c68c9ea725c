/*
 * Follows the file pointed at in a Qt file dialog and shows it beside the controls for a PDF. A
 * new choice runs through OnSelChange, which loads an image directly or has ConvertPreview turn
 * one PDF page into a temporary image; ShowPreview then displays the result. Page and resolution
 * live both in members and in edit boxes: ReadEdits copies them in, ShowNumbers writes them back.
 * m_bChanged notes edits made since the last preview and decides whether Enter previews or
 * accepts. The temporary image is deleted before another replaces it, and in the destructor.
 */
#include "image/imageopendialog.h"
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include "objects/image.h"
#include "image/imgdialogs.h"
#include "image/pdfpage.h"
#include "components/pdfconv/pdfconv.h"
#include "platform/dib.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "resources/resource.h"

namespace {
// The preview of a PDF page is converted at a low resolution, whatever is chosen.
constexpr int kPreviewDpi = 50;
constexpr int kMinPdfDpi = 50, kMaxPdfDpi = 600;

QLabel* label(const QString& text, int id, QWidget* parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::number(id));
    l->setAlignment(align);
    return l;
}
} // namespace

// Enter is reported and kept from the base class. The event stays accepted, so it does not travel
// on to the dialog and press a default button; OnEnter decides what happens instead.
void CEnterNumEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    CDigitEdit::keyPressEvent(e);
}

CPasswordEdit::CPasswordEdit(QWidget* parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    // Input methods stay away from the password.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // textChanged also comes for text set by the program, so the member follows the box however
    // the box was changed.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { m_strPassword = t; });
}

void CPasswordEdit::Clear()
{
    m_strPassword.fill(QLatin1Char('\0'));
    m_strPassword.clear();
    clear();
}

void CPasswordEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// Holds no current number: a click just emits +1 or -1. Whoever receives it adds the step and
// compares the result with Lower and Upper.
CUpDown::CUpDown(QWidget* parent) : QWidget(parent)
{
    auto* up = new QToolButton(this);
    up->setObjectName(QStringLiteral("up"));
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(this);
    down->setObjectName(QStringLiteral("down"));
    down->setArrowType(Qt::DownArrow);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(up);
    l->addWidget(down);
    connect(up, &QToolButton::clicked, this, [this] { emit stepped(1); });
    connect(down, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

void CUpDown::SetRange(int lo, int hi)
{
    m_nLo = lo;
    m_nHi = hi;
}

CImageOpenDialog::CImageOpenDialog(bool bOpenFileDialog, const QString& defExt, const QString& fileName,
                                   const QString& filter, QWidget* parent)
    : QFileDialog(parent)
{
    setObjectName(QStringLiteral("101"));
    SetUpFileDialog(*this, true, defExt, fileName, filter);

    m_pPanel = new QWidget(this);
    m_wndPreview = new CImageFitStatic(m_pPanel);
    m_wndPreview->setObjectName(QStringLiteral("1417"));
    m_wndPreview->setMinimumSize(190, 220);
    m_wndPreview->m_bKeepAspect = TRUE;
    m_pGroup = new QGroupBox(QStringLiteral("PDF文書のﾍﾟｰｼﾞ選択"), m_pPanel);
    m_pGroup->setObjectName(QStringLiteral("1425"));
    QLabel* l1426 = label(QStringLiteral("全ﾍﾟｰｼﾞ数 :"), 1426, m_pGroup, Qt::AlignRight | Qt::AlignVCenter);
    m_pCount = label(QString(), 1008, m_pGroup);
    QLabel* l1427 = label(QStringLiteral("表示ﾍﾟｰｼﾞ :"), 1427, m_pGroup, Qt::AlignRight | Qt::AlignVCenter);
    m_editPage = new CEnterNumEdit(m_pGroup);
    m_editPage->setObjectName(QStringLiteral("1009"));
    m_pUpDown = new CUpDown(m_pGroup);
    m_pUpDown->setObjectName(QStringLiteral("1450"));
    QLabel* l1428 = label(QStringLiteral("ﾕｰｻﾞﾊﾟｽﾜｰﾄﾞ :"), 1428, m_pGroup, Qt::AlignRight | Qt::AlignVCenter);
    m_editPassword = new CPasswordEdit(m_pGroup);
    m_editPassword->setObjectName(QStringLiteral("1010"));
    QLabel* l1429 = label(QStringLiteral("解像度 :"), 1429, m_pGroup, Qt::AlignRight | Qt::AlignVCenter);
    m_editResolution = new CEnterNumEdit(m_pGroup);
    m_editResolution->setObjectName(QStringLiteral("1106"));
    m_pStatus = label(QString(), 1455, m_pGroup);
    m_pPreview = new QPushButton(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ"), m_pGroup);
    m_pPreview->setObjectName(QStringLiteral("1431"));
    m_pPreview->setAutoDefault(false);
    m_pInfo = label(QString(), 1418, m_pPanel, Qt::AlignLeft | Qt::AlignTop);

    auto* g = new QGridLayout(m_pGroup);
    g->addWidget(l1426, 0, 0);
    g->addWidget(m_pCount, 0, 1);
    g->addWidget(l1427, 1, 0);
    g->addWidget(m_editPage, 1, 1);
    g->addWidget(m_pUpDown, 1, 2);
    g->addWidget(l1428, 2, 0);
    g->addWidget(m_editPassword, 2, 1);
    g->addWidget(l1429, 3, 0);
    g->addWidget(m_editResolution, 3, 1);
    g->addWidget(m_pStatus, 4, 0);
    g->addWidget(m_pPreview, 4, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pGroup);
    right->addWidget(m_pInfo, 1);
    auto* panel = new QHBoxLayout(m_pPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(m_wndPreview);
    panel->addLayout(right, 1);
    AddFileDialogPanel(*this, m_pPanel, Qt::BottomEdge);

    // The password box is left out of this list. It is enabled on its own, when a file turns out
    // to need a password, while these go on and off with the choice of a PDF.
    m_pdfControls = {m_pGroup, l1426, m_pCount, l1427, m_editPage, l1428, m_pPreview, l1429, m_editResolution, m_pUpDown};

    FollowFileChoice(*this, [this](const QString& path) { OnSelChange(path); });
    connect(this, &QFileDialog::directoryEntered, this, [this] { OnFolderChange(); });
    connect(m_pPreview, &QPushButton::clicked, this, [this] {
        if (IsPdf(m_strSelected))
            OnPreview();
    });
    // textEdited comes from the user's typing but not from setText, so ShowNumbers can rewrite the
    // boxes without marking them as changed.
    const auto changed = [this] { m_bChanged = TRUE; };
    connect(m_editPage, &QLineEdit::textEdited, this, changed);
    connect(m_editResolution, &QLineEdit::textEdited, this, changed);
    connect(m_editPassword, &QLineEdit::textEdited, this, changed);
    connect(m_pUpDown, &CUpDown::stepped, this, [this](int delta) {
        bool ok = false;
        const int page = m_editPage->text().toInt(&ok);
        // Steps from the number in the box, or from the last page taken over when the box holds no
        // number. A step outside the range is dropped: with 3 pages, up from 3 leaves 3.
        const int next = (ok ? page : m_nPage) + delta;
        if (next >= m_pUpDown->Lower() && next <= m_pUpDown->Upper()) {
            m_editPage->setText(QString::number(next));
            // Set by hand, since setText does not emit textEdited.
            m_bChanged = TRUE;
        }
    });
    connect(m_editPage, &CEnterNumEdit::enterPressed, this, &CImageOpenDialog::OnEnter);
    connect(m_editResolution, &CEnterNumEdit::enterPressed, this, &CImageOpenDialog::OnEnter);
    connect(m_editPassword, &CPasswordEdit::enterPressed, this, &CImageOpenDialog::OnEnter);
}

CImageOpenDialog::~CImageOpenDialog()
{
    DeletePreviewFile();
    m_editPassword->Clear();
}

// The PDF controls start disabled and come on when a PDF is chosen. The numbers are written here
// rather than in the constructor, so values put into the members before exec are the ones shown.
int CImageOpenDialog::exec()
{
    SetPdfControls(false);
    m_editPassword->setEnabled(false);
    ShowNumbers();
    return QFileDialog::exec();
}

QString CImageOpenDialog::GetPathName() const
{
    // The file the selection last showed, when the name box has lost it. A
    // pipe or a device named is handed on, to be refused with its reason.
    const auto named = [](const QString& path) {
        const QFileInfo info(path);
        return !path.isEmpty() && info.exists() && !info.isDir();
    };
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && named(files.first()))
        return files.first();
    return named(m_strSelected) ? m_strSelected : QString();
}

// Goes by the last three letters of the name, in either case, and by the path being a regular
// file. The contents are not looked at; an unreadable PDF is found by CountPdfPages later.
bool CImageOpenDialog::IsPdf(const QString& path) const
{
    return path.endsWith(QLatin1String("pdf"), Qt::CaseInsensitive) && QFileInfo(path).isFile();
}

void CImageOpenDialog::SetPdfControls(bool on)
{
    for (QWidget* w : m_pdfControls)
        w->setEnabled(on);
}

void CImageOpenDialog::ShowNumbers()
{
    m_editPage->setText(QString::number(m_nPage));
    m_editResolution->setText(QString::number(m_nResolution));
}

// A box without a whole number leaves its member as it was. Ranges are not checked here, so
// callers keep the old values and put them back when the new ones do not fit.
void CImageOpenDialog::ReadEdits()
{
    bool ok = false;
    const int page = m_editPage->text().toInt(&ok);
    if (ok)
        m_nPage = page;
    const int dpi = m_editResolution->text().toInt(&ok);
    if (ok)
        m_nResolution = dpi;
}

// The path is cleared along with the file, so a second call does nothing. Call it before storing a
// new path, or the former file stays behind on disk.
void CImageOpenDialog::DeletePreviewFile()
{
    if (!m_strPreviewFile.isEmpty())
        QFile::remove(m_strPreviewFile);
    m_strPreviewFile.clear();
}

void CImageOpenDialog::OnFolderChange()
{
    SetPdfControls(false);
    m_editPassword->setEnabled(false);
    m_pStatus->clear();
    m_pCount->clear();
    DeletePreviewFile();
}

// Brings the whole panel in line with a newly chosen file. For a PDF the numbers in the boxes are
// carried over, the file is probed for a password, and one page is converted and shown. m_bChanged
// ends FALSE on both paths, since the preview then matches the boxes.
void CImageOpenDialog::OnSelChange(const QString& path)
{
    m_strSelected = path;
    DeletePreviewFile();
    if (!IsPdf(path)) {
        SetPdfControls(false);
        m_editPassword->setEnabled(false);
        m_pStatus->clear();
        m_pCount->clear();
        // An empty path makes the load fail, which empties the picture: a folder or a missing file
        // shows as no preview.
        ShowPreview(QFileInfo(path).isFile() ? path : QString(), false);
        m_bChanged = FALSE;
        return;
    }
    SetPdfControls(true);
    // The probes and the preview are one read of the file, under one limit.
    PdfConvReadScope read;
    // Numbers out of range are put back without a message, unlike in CheckValues, because the user
    // is choosing a file here and not confirming the numbers. The page is compared with the count
    // of the file shown before; ConvertPreview fits it to the new one.
    const int oldDpi = m_nResolution, oldPage = m_nPage;
    ReadEdits();
    if (m_nResolution < kMinPdfDpi || m_nResolution > kMaxPdfDpi)
        m_nResolution = oldDpi;
    if (m_nPage < 1 || (m_nPageCount > 0 && m_nPage > m_nPageCount))
        m_nPage = oldPage;

    // Probed without a password first: -1 means that the file asks for one. The password box is
    // then enabled and the page box shut until ConvertPreview gets a page count with the password
    // held in the box.
    m_nProbeResult = CountPdfPages(path, QString());
    if (m_nProbeResult == -1) {
        m_editPassword->setEnabled(true);
        m_editPassword->setFocus();
        m_pStatus->clear();
        m_nPageCount = 0;
        m_editPage->setEnabled(false);
    } else {
        m_editPassword->setEnabled(false);
        m_nPageCount = m_nProbeResult;
    }
    ShowNumbers();
    m_strPreviewFile = ConvertPreview(path);
    ShowPreview(m_strPreviewFile, true);
    m_bChanged = FALSE;
}

// Returns the path of the temporary image, or an empty string with the reason in the status label.
// The count steers it: above 0 the page is converted, 0 ends at once as unreadable, and -1 leads
// to the request for a password.
QString CImageOpenDialog::ConvertPreview(const QString& pdf)
{
    const QString password = m_editPassword->m_strPassword;
    // A password over the limit is dropped before use, so the count and the conversion below run
    // without one.
    if (password.size() > kMaxPdfPassword)
        m_editPassword->Clear();
    const int count = CountPdfPages(pdf, m_editPassword->m_strPassword);
    if (count <= 0) {
        m_pCount->clear();
        m_nPageCount = 0;
    } else {
        m_pCount->setText(QString::asprintf("%d", count));
        m_nPageCount = count;
        m_editPage->setEnabled(true);
        m_pUpDown->SetRange(1, count);
        // A page kept from a longer file falls back to the first: page 7 chosen earlier becomes 1
        // in a file of 3 pages.
        if (m_nPage > count)
            m_nPage = 1;
    }
    ShowNumbers();
    if (count == 0) {
        m_pStatus->setText(LoadResString(IDS_PDF_UNREADABLE));
        return QString();
    }
    m_pStatus->setText(LoadResString(IDS_PDF_CONVERTING));
    // Painted at once, because the conversion runs within this call and an ordinary update would
    // wait until it is over.
    m_pStatus->repaint();
    int error = kPdfConvOk;
    const QString out =
        count > 0 ? ConvertPdfPage(pdf, m_nPage, kPreviewDpi, m_editPassword->m_strPassword, &error) : QString();
    m_pStatus->clear();
    if (out.isEmpty()) {
        // Only a password that does not open the file is cleared; other
        // failures say what they are.
        if (count == -1 || error == kPdfConvPassword) {
            m_pStatus->setText(LoadResString(IDS_PDF_PROTECTED));
            m_editPassword->Clear();
            m_editPassword->setEnabled(true);
            m_editPassword->setFocus();
        } else {
            m_pStatus->setText(LoadResString(IDS_PDF_UNREADABLE));
        }
    }
    return out;
}

// Gives the loaded picture its resolution first and builds the text afterwards, so the text shows
// the adjusted value. A failed load shows zeros, with the size of a PDF left blank.
void CImageOpenDialog::ShowPreview(const QString& path, bool pdf)
{
    const BOOL loaded = m_wndPreview->LoadFile(path);
    CImage* img = m_wndPreview->GetImage();
    if (loaded && img) {
        if (pdf) {
            // The file was converted at the preview's own resolution; the picture is given the
            // chosen one instead, which the info text also shows.
            img->SetResolution(m_nResolution, m_nResolution);
        } else {
            int x = 0, y = 0;
            img->GetResolution(&x, &y);
            // A horizontal resolution of 1 is replaced by 300 in both directions. This changes the
            // preview's picture in memory, not the file.
            if (x == 1)
                img->SetResolution(300, 300);
        }
    }
    int dpiX = 0, dpiY = 0;
    if (loaded && img)
        img->GetResolution(&dpiX, &dpiY);
    // A PDF's preview is taken at a resolution of its own: its size is not
    // the page's, which is left blank.
    if (pdf)
        m_strInfo = QString::asprintf("ｻｲｽﾞ :        \n\n解像度(dpi) : %d", loaded ? m_nResolution : 0);
    else
        m_strInfo = QString::asprintf("ｻｲｽﾞ : %d x %d\n\n解像度(dpi) : %d", loaded && img ? img->GetWidth() : 0,
                                      loaded && img ? img->GetHeight() : 0, loaded ? dpiX : 0);
    m_pInfo->setText(m_strInfo);
    m_wndPreview->update();
}

// Takes the boxes over if both numbers fit; otherwise it tells the user, restores both members and
// boxes, and returns false. With a page count of 0 the page has no upper limit here.
bool CImageOpenDialog::CheckValues()
{
    const int oldDpi = m_nResolution, oldPage = m_nPage;
    ReadEdits();
    if (m_nResolution < kMinPdfDpi || m_nResolution > kMaxPdfDpi) {
        AfxMessageBox(IDS_PDF_DPI_RANGE, MB_OK);
        m_nResolution = oldDpi;
        ShowNumbers();
        return false;
    }
    if (m_nPage < 1 || (m_nPageCount > 0 && m_nPage > m_nPageCount)) {
        AfxMessageBox(QString::asprintf(LoadResString(IDS_PDF_PAGE_RANGE).toUtf8().constData(), m_nPageCount), MB_OK);
        m_nPage = oldPage;
        ShowNumbers();
        return false;
    }
    return true;
}

void CImageOpenDialog::OnPreview()
{
    // Checked before anything is deleted, so a refused number leaves the present preview standing.
    if (!CheckValues())
        return;
    DeletePreviewFile();
    PdfConvReadScope read;
    m_strPreviewFile = ConvertPreview(m_strSelected);
    ShowPreview(m_strPreviewFile, true);
    m_bChanged = FALSE;
}

// After an edit, the first Enter previews and a second one accepts, since OnPreview clears
// m_bChanged. A number that is refused leaves the flag set, and the next Enter tries the preview
// again.
void CImageOpenDialog::OnEnter()
{
    if (m_bChanged && IsPdf(m_strSelected))
        OnPreview();
    else
        accept();
}

// Numbers edited since the last preview must pass CheckValues, or the dialog stays open. ReadEdits
// then leaves the final values in the members.
void CImageOpenDialog::accept()
{
    const QString path = GetPathName();
    if (IsPdf(path)) {
        if (m_bChanged && !CheckValues())
            return;
        ReadEdits();
    }
    const QStringList files = selectedFiles();
    // The base class works from its own selection, so a path that came from m_strSelected has to
    // be selected again before it accepts.
    if (!path.isEmpty() && (files.isEmpty() || files.first() != path))
        selectFile(path);
    QFileDialog::accept();
}
