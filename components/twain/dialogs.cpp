/*
 * Two windows are built here: a modal list that returns the chosen row, and a modeless dialog that
 * turns a device's capabilities into input fields. ScanDialog creates a field only for what the
 * capabilities offer, so a null member means the device lacks that option. Settings() later reads
 * the existing fields back over the settings the dialog was opened with. The dialog does not scan:
 * it emits scanRequested and closeRequested, and its owner answers through SetBusy and SetStatus.
 */
#include "components/twain/dialogs.h"
#include "platform/fullwidth.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace twain {

// The returned row indexes devices as passed in, since the list is filled in that order and not
// sorted. With no devices the accept button stays disabled, so the result is -1.
int RunSelectSourceDialog(QWidget* parent, const QStringList& devices, int current)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("selectSource"));
    dlg.setWindowTitle(QStringLiteral("ｽｷｬﾅの選択"));
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(devices.isEmpty() ? QStringLiteral("ｽｷｬﾅが見つかりません。")
                                                   : QStringLiteral("使用するｽｷｬﾅを選択してください。")));
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("devices"));
    list->addItems(devices);
    // A current outside the list, such as -1, selects nothing, and the user has to pick a row
    // before accepting.
    if (current >= 0 && current < devices.size())
        list->setCurrentRow(current);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("選択"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    // The accept button follows the selection: currentRow() is -1 while nothing is chosen. The
    // direct call to update sets the first state, because the row was set before the signal was
    // connected.
    auto update = [=] { ok->setEnabled(list->currentRow() >= 0); };
    update();
    QObject::connect(list, &QListWidget::currentRowChanged, &dlg, update);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return -1;
    return list->currentRow();
}

// The order of the calls matters for the fields: their range has to be set before their value, as
// Qt cuts a value to the range in force.
ScanDialog::ScanDialog(QWidget* parent, const QString& device, const DeviceCapabilities& caps,
                       const ScanSettings& settings)
    : QDialog(parent), m_base(settings)
{
    setObjectName(QStringLiteral("scanDialog"));
    setWindowTitle(QStringLiteral("ｽｷｬﾅから読み込み"));
    setModal(false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ｽｷｬﾅ :"), new QLabel(device));

    if (caps.hasResolution && !caps.resolution.list.empty()) {
        m_resolutionList = new QComboBox;
        m_resolutionList->setObjectName(QStringLiteral("resolution"));
        for (double v : caps.resolution.list)
            m_resolutionList->addItem(QStringLiteral("%1 dpi").arg(v), v);
        // Picks the entry nearest to the wanted resolution; on a tie the earlier one stays,
        // because the comparison is strict. For 300 with the entries 100, 200 and 400, the
        // distances are 200, 100 and 100, so 200 is chosen.
        int best = 0;
        for (int i = 0; i < m_resolutionList->count(); ++i)
            if (std::abs(m_resolutionList->itemData(i).toDouble() - settings.dpi)
                < std::abs(m_resolutionList->itemData(best).toDouble() - settings.dpi))
                best = i;
        m_resolutionList->setCurrentIndex(best);
        form->addRow(QStringLiteral("解像度 :"), m_resolutionList);
    } else if (caps.hasResolution) {
        m_resolutionSpin = new QSpinBox;
        m_resolutionSpin->setObjectName(QStringLiteral("resolution"));
        // Rounds inwards so that a whole number in the field cannot leave the device's range: 75.5
        // to 1200.7 becomes 76 to 1200.
        m_resolutionSpin->setRange(int(std::ceil(caps.resolution.min)), int(std::floor(caps.resolution.max)));
        m_resolutionSpin->setSuffix(QStringLiteral(" dpi"));
        m_resolutionSpin->setValue(int(std::lround(settings.dpi)));
        form->addRow(QStringLiteral("解像度 :"), m_resolutionSpin);
    }

    m_mode = new QComboBox;
    m_mode->setObjectName(QStringLiteral("mode"));
    if (caps.hasColor)
        m_mode->addItem(QStringLiteral("ｶﾗｰ"), true);
    if (caps.hasGray)
        m_mode->addItem(QStringLiteral("ｸﾞﾚｰ"), false);
    // The items carry true for colour and false for grey. findData gives -1 when the device lacks
    // the wanted mode, and max then falls back to the first item.
    m_mode->setCurrentIndex(std::max(0, m_mode->findData(settings.color)));
    m_mode->setEnabled(m_mode->count() > 1);
    form->addRow(QStringLiteral("色 :"), m_mode);

    if (caps.hasArea) {
        auto* grid = new QGridLayout;
        const char* names[4] = {"left", "top", "right", "bottom"};
        const char* labels[4] = {"左", "上", "右", "下"};
        const double values[4] = {settings.left, settings.top, settings.right, settings.bottom};
        for (int i = 0; i < 4; ++i) {
            // Even indexes are left and right and take the horizontal limits; odd ones are top and
            // bottom and take the vertical limits.
            const NumberChoice& c = i % 2 == 0 ? caps.areaX : caps.areaY;
            m_area[i] = new QDoubleSpinBox;
            m_area[i]->setObjectName(QString::fromLatin1(names[i]));
            m_area[i]->setDecimals(c.pixels ? 0 : 1);
            // Has to come before setValue: with Qt's default maximum of about 100, a right edge of
            // 210 would be cut.
            m_area[i]->setRange(c.min, c.max);
            m_area[i]->setSuffix(c.pixels ? QStringLiteral(" px") : QStringLiteral(" mm"));
            m_area[i]->setValue(values[i]);
            // Two label and field pairs to a row: left and top in row 0, right and bottom in row
            // 1. For bottom, i = 3 gives row 1, label column 2 and field column 3.
            grid->addWidget(new QLabel(QString::fromUtf8(labels[i])), i / 2, (i % 2) * 2);
            grid->addWidget(m_area[i], i / 2, (i % 2) * 2 + 1);
        }
        form->addRow(QStringLiteral("読み取り範囲 :"), grid);
    }

    if (!caps.sources.isEmpty()) {
        m_source = new QComboBox;
        m_source->setObjectName(QStringLiteral("source"));
        m_source->addItems(caps.sources);
        m_source->setCurrentIndex(std::max<qsizetype>(0, caps.sources.indexOf(settings.source)));
        form->addRow(QStringLiteral("原稿 :"), m_source);
    }

    if (caps.hasFile) {
        m_file = new QLineEdit(settings.file);
        m_file->setObjectName(QStringLiteral("file"));
        m_file->setMinimumWidth(240);
        form->addRow(QStringLiteral("ﾌｧｲﾙ :"), m_file);
    }

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_scan = new QPushButton(QStringLiteral("ｽｷｬﾝ"));
    m_scan->setObjectName(QStringLiteral("scan"));
    m_scan->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("閉じる"));
    close->setObjectName(QStringLiteral("close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_scan);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    // Adding the form to the dialog's layout has made the input fields children of this dialog, so
    // the dialog passed here already contains them.
    TakeFullWidthDigits(this);
    layout->addLayout(buttons);
    connect(m_scan, &QPushButton::clicked, this, &ScanDialog::scanRequested);
    connect(close, &QPushButton::clicked, this, &ScanDialog::reject);
}

// Starts from m_base, so a setting without a field keeps the value it came with. The mode box
// exists even when it is empty, hence the test of its count instead of its pointer.
ScanSettings ScanDialog::Settings() const
{
    ScanSettings s = m_base;
    if (m_resolutionList)
        s.dpi = m_resolutionList->currentData().toDouble();
    else if (m_resolutionSpin)
        s.dpi = m_resolutionSpin->value();
    if (m_mode->count() > 0)
        s.color = m_mode->currentData().toBool();
    if (m_area[0]) {
        s.left = m_area[0]->value();
        s.top = m_area[1]->value();
        s.right = m_area[2]->value();
        s.bottom = m_area[3]->value();
    }
    if (m_source)
        s.source = m_source->currentText();
    if (m_file)
        s.file = m_file->text();
    return s;
}

// Ending the busy state leaves the status text as it is; the owner sets the outcome through
// SetStatus afterwards.
void ScanDialog::SetBusy(bool busy)
{
    m_scan->setEnabled(!busy);
    if (busy)
        m_status->setText(LoadResString(IDS_SCAN_READING));
}

void ScanDialog::SetStatus(const QString& text)
{
    m_status->setText(text);
}

// Ignoring the event keeps Qt from closing the window itself, and reject() does the same work as
// for the close button and Escape.
void ScanDialog::closeEvent(QCloseEvent* e)
{
    e->ignore();
    reject();
}

void ScanDialog::reject()
{
    // The application closes the source; until then the window is only hidden.
    hide();
    emit closeRequested();
}

}  // namespace twain
