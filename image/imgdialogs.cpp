/*
 * Builds and equips Qt file dialogs that carry extra controls, and asks for a resolution in a
 * small dialog. SetUpFileDialog comes first: it turns the native dialog off, which gives the other
 * helpers a Qt layout and child widgets to work on. AddFileDialogPanel then places the controls,
 * and FollowFileChoice reports the file pointed at. CImgTypeDialog adds its format box to the same
 * grid by itself.
 */
#include "image/imgdialogs.h"
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include "platform/numberedit.h"
#include <QPushButton>
#include <QVBoxLayout>
#include "objects/image.h"
#include "platform/msgbox.h"
#include "platform/propsheet.h"
#include "platform/windowtitle.h"

// "Images (*.bmp;*.jpg)|*.bmp;*.jpg||" is split into name, patterns and two empty parts. The pair
// gives "Images (*.bmp *.jpg)", and the empty name after it ends the list. A name left without
// patterns at the end is ignored.
QStringList DialogFilterList(const QString& filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The name's own list of patterns gives way to Qt's, which the
        // dialog reads (and shows once).
        QString name = parts[i];
        // Only a closing bracket group with a * in it is cut off, so "Files (old)" keeps its
        // bracket. A name that consists of nothing but the group is kept whole, as cutting would
        // leave it empty.
        if (name.endsWith(QLatin1Char(')')) && name.lastIndexOf(QLatin1Char('(')) > 0
            && name.mid(name.lastIndexOf(QLatin1Char('('))).contains(QLatin1Char('*')))
            name = name.left(name.lastIndexOf(QLatin1Char('('))).trimmed();
        out.append(QStringLiteral("%1 (%2)").arg(name, patterns));
    }
    return out;
}

void SetUpFileDialog(QFileDialog& dlg, bool bOpen, const QString& defExt, const QString& fileName,
                     const QString& filter)
{
    // Our own dialog: the platform's native one takes no extra controls.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!defExt.isEmpty())
        dlg.setDefaultSuffix(defExt);
    if (!filter.isEmpty())
        dlg.setNameFilters(DialogFilterList(filter));
    if (!fileName.isEmpty())
        dlg.selectFile(fileName);
}

void FollowFileChoice(QFileDialog& dlg, const std::function<void(const QString&)>& onChange)
{
    // Shared by the handlers below, which are copied into their connections. With a string for
    // each, the list and the name box would both report the same file.
    auto last = std::make_shared<QString>();
    auto tell = [last, onChange](const QString& path) {
        if (path == *last)
            return;
        *last = path;
        onChange(path);
    };
    QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg, tell);
    QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, [last] { last->clear(); });
    // The object name Qt gives its own name box. Without such a box the list is still followed,
    // but typed names are not.
    auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name)
        return;
    QObject::connect(name, &QLineEdit::textChanged, &dlg, [&dlg, tell](const QString& text) {
        const QString typed = text.trimmed();
        // A text starting with a quote is passed over, as it is not a plain path.
        if (typed.isEmpty() || typed.startsWith(QLatin1Char('"')))
            return;
        // A bare name is taken from the folder the dialog shows; a full path stays as it is.
        const QFileInfo file(QDir(dlg.directory()).absoluteFilePath(typed));
        if (file.isFile())
            tell(file.absoluteFilePath());
    });
}

// The panel gets a new last column over all rows, or a new last row over all columns. A dialog
// whose layout is not a grid is left as it is, without the panel.
void AddFileDialogPanel(QFileDialog& dlg, QWidget* panel, Qt::Edge edge)
{
    auto* grid = qobject_cast<QGridLayout*>(dlg.layout());
    if (!grid)
        return;
    if (edge == Qt::RightEdge)
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    else
        grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
    for (QAbstractItemView* list : {static_cast<QAbstractItemView*>(dlg.findChild<QListView*>(QStringLiteral("listView"))),
                                    static_cast<QAbstractItemView*>(dlg.findChild<QTreeView*>(QStringLiteral("treeView")))}) {
        if (!list)
            continue;
        // A row is the taller of an icon and a line of text, with its margins.
        const int row = std::max(list->iconSize().height(), list->fontMetrics().height()) + 4;
        const int header = qobject_cast<QTreeView*>(list) ? list->fontMetrics().height() + 8 : 0;
        // With 16-pixel icons, text 15 high and a frame of 1, a row is 20; ten rows, a header of
        // 23 and the frame make 225 for the tree, 202 for the plain list.
        list->setMinimumHeight(kFileListRows * row + header + 2 * list->frameWidth());
    }
    // Grows the dialog to its new size hint but does not shrink it.
    dlg.resize(dlg.size().expandedTo(dlg.sizeHint()));
}

// Any format other than imageJpeg starts as imageBmp. m_nFormat doubles as the index in the combo
// box, so the order of the items must match the values of the image types.
CImgTypeDialog::CImgTypeDialog(bool bOpenFileDialog, const QString& defExt, const QString& fileName,
                               const QString& filter, QWidget* parent, int nFormat)
    : QFileDialog(parent), m_nFormat(nFormat == imageJpeg ? imageJpeg : imageBmp)
{
    setObjectName(QStringLiteral("311"));
    SetUpFileDialog(*this, bOpenFileDialog, defExt, fileName, filter);

    m_pCombo = new QComboBox(this);
    m_pCombo->setObjectName(QStringLiteral("1033"));
    m_pCombo->addItems({QStringLiteral("BITMAP 形式"), QStringLiteral("JPEG 形式")});
    m_pCombo->setCurrentIndex(m_nFormat);
    connect(m_pCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The index is -1 when nothing is selected; the last format then stays.
        if (i >= 0)
            m_nFormat = i;
    });
    auto* label = new QLabel(QStringLiteral("背景画像形式(&E):"), this);
    label->setBuddy(m_pCombo);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(m_pCombo, row, 1);
    }
}

CImgTypeDialog::~CImgTypeDialog() = default;

CImageDpiDlg::CImageDpiDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("265"));
    setWindowTitle(QStringLiteral("背景画像の解像度(dpi)設定"));
    m_pEdit = new CPlainNumEdit(this);
    m_pEdit->setObjectName(QStringLiteral("1009"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("2"));
    connect(ok, &QPushButton::clicked, this, &CImageDpiDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("解像度(dpi)"), this));
    left->addWidget(m_pEdit);
    auto* right = new QVBoxLayout;
    right->addWidget(ok);
    right->addWidget(cancel);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right);
    KeepTitleShown(this);
}

// The box is filled here, so m_nDpi has to be set before exec.
int CImageDpiDlg::exec()
{
    m_pEdit->setText(QString::number(m_nDpi));
    m_pEdit->selectAll();
    m_pEdit->setFocus();
    return QDialog::exec();
}

// The number goes into a local first. If the field is refused, the dialog stays open and m_nDpi
// keeps its value.
void CImageDpiDlg::accept()
{
    int value = 0;
    if (!ExchangeIntField(this, m_pEdit, 1, 3000, &value))
        return;
    m_nDpi = value;
    QDialog::accept();
}
