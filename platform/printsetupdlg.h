#pragma once
// The printer setup dialog: printer, paper size and source, orientation and
// the printer's own properties. OK makes the choice the application's
// current printer and printer settings; nothing is printed. Controls carry
// the ids of the system's print setup dialog as their object names.
#include <QDialog>
#include <QList>
#include "platform/wintypes.h"

class QComboBox;
class QLabel;
class QRadioButton;

constexpr UINT IDC_PRINTSETUP_PRINTER = 1139;
constexpr UINT IDC_PRINTSETUP_PROPERTIES = 1025;
constexpr UINT IDC_PRINTSETUP_PAPER = 1137;
constexpr UINT IDC_PRINTSETUP_SOURCE = 1138;
constexpr UINT IDC_PRINTSETUP_PORTRAIT = 1056;
constexpr UINT IDC_PRINTSETUP_LANDSCAPE = 1057;
constexpr UINT IDC_PRINTSETUP_STATUS = 1093;

class CPrintSetupDialog : public QDialog {
public:
    // Starts from the application's current printer and its settings.
    explicit CPrintSetupDialog(QWidget* parent = nullptr);
    // On OK: the chosen printer, paper and orientation become current.
    void accept() override;

private:
    QString SelectedPrinter() const;
    short SelectedPaper() const;
    short SelectedOrientation() const;
    void FillPrinter(const QString& printer, short paper);
    void OnProperties();

    QComboBox* m_printer;
    QLabel* m_status;
    QComboBox* m_paper;
    QComboBox* m_source;
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
    QList<WORD> m_codes;
};
