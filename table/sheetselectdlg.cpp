/*
 * Offers a list of sheet names and keeps the chosen row in m_nSelected, filling the list when the
 * dialog is first shown, so that m_nCount and m_varSheets can still be changed after construction.
 */
#include "table/sheetselectdlg.h"
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include "platform/msgbox.h"
#include "resources/resource.h"

CSheetSelectDlg::CSheetSelectDlg(const QStringList& names, QWidget* parent) : QDialog(parent), m_varSheets(names)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral(u"ｼｰﾄ選択"));
    // 118 x 135 dialog units.
    setFixedSize(177, 220);
    m_nCount = int(names.size());

    m_listSheets = new QListWidget(this);
    m_listSheets->setObjectName(QString::number(IDC_SHEET_LIST));
    m_listSheets->setGeometry(10, 11, 156, 153);
    m_listSheets->setSortingEnabled(false);
    m_listSheets->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listSheets->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(IDOK));
    ok->setGeometry(52, 185, 75, 23);
    ok->setDefault(true);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The row is -1 when the list has no current item; the last real choice is kept then.
    connect(m_listSheets, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            m_nSelected = row;
    });
    connect(m_listSheets, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_nSelected = m_listSheets->row(item);
        accept();
    });
}

void CSheetSelectDlg::showEvent(QShowEvent* event)
{
    // A second showing keeps the list and the user's choice, because only an empty list is filled.
    if (m_listSheets->count() == 0)
        fill();
    QDialog::showEvent(event);
}

void CSheetSelectDlg::fill()
{
    // m_nCount is public and may exceed the number of names, so the smaller of the two limits the
    // loop.
    const int n = std::min(m_nCount, int(m_varSheets.size()));
    for (int i = 0; i < n; ++i)
        m_listSheets->addItem(m_varSheets[i]);
    if (n > 0) {
        m_listSheets->setCurrentRow(0);
        m_nSelected = 0;
    }
}
