#pragma once
// The source manager's own windows: the choice of the scanner, and the scan
// dialog that stands for a source's user interface.
#include <QDialog>
#include <QStringList>
#include "components/twain/sanescan.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace twain {

// Modal list of the devices; the chosen row, or -1 when cancelled.
int RunSelectSourceDialog(QWidget* parent, const QStringList& devices, int current);

// Modeless: resolution, colour or grey, area, document source (or the file
// that a file-reading device reads) and the scan button. A device without
// area options scans its whole page.
// Closing it in any way asks for the source to be closed.
class ScanDialog : public QDialog {
    Q_OBJECT
public:
    ScanDialog(QWidget* parent, const QString& device, const DeviceCapabilities& caps,
               const ScanSettings& settings);
    ScanSettings Settings() const;
    // Whether the settings name an area to scan (the device has area options).
    bool HasArea() const { return m_area[0] != nullptr; }
    void SetBusy(bool busy);
    void SetStatus(const QString& text);

signals:
    void scanRequested();
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    ScanSettings m_base;
    QComboBox* m_resolutionList = nullptr;
    QSpinBox* m_resolutionSpin = nullptr;
    QComboBox* m_mode = nullptr;
    QDoubleSpinBox* m_area[4] = {};
    QComboBox* m_source = nullptr;
    QLineEdit* m_file = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_scan = nullptr;
};

}  // namespace twain
