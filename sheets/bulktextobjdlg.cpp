/*
 * Asks how many rows and columns a grid of text objects should have, and closes with OK only when
 * the document's objects plus the new cells stay within the limit. Each number has an edit field
 * and a spin button that update each other through signals. A change in a field leads to
 * OnEditChanged, which reads the members and switches the OK button; m_bFilling stops that path
 * while the dialog fills its own controls.
 */
#include "sheets/bulktextobjdlg.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "platform/msgbox.h"
#include "platform/windowtitle.h"
#include "sheets/numedits.h"
#include "platform/stringtable.h"
#include "resources/resource.h"

namespace {
constexpr int kMaxObjects = 2000;
constexpr int kMaxCount = 9999;
}  // namespace

CBulkTextObjDlg::CBulkTextObjDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("293"));
    setWindowTitle(QStringLiteral("一括文字ｵﾌﾞｼﾞｪｸﾄ作成"));
    auto* grid = new QGridLayout(this);
    auto row = [&](int r, const QString& label, unsigned editId, unsigned spinId, QLineEdit** ppEdit,
                   QSpinBox** ppSpin) {
        *ppEdit = named(new CPlainNumEdit(this), editId);
        *ppSpin = NewSpinButton(spinId, 0, kMaxCount, this);
        (*ppSpin)->setValue(1);
        grid->addWidget(new QLabel(label, this), r, 0);
        grid->addWidget(*ppEdit, r, 1);
        grid->addWidget(*ppSpin, r, 2);
        QLineEdit* edit = *ppEdit;
        QSpinBox* spin = *ppSpin;
        connect(spin, &QSpinBox::valueChanged, this, [this, edit](int v) {
            if (!m_bFilling)
                edit->setText(QString::number(v));
        });
        connect(edit, &QLineEdit::textChanged, this, [this, edit, spin] {
            bool ok = false;
            const int v = edit->text().toInt(&ok);
            if (ok && v >= 0 && v <= kMaxCount) {
                // Without the blocker the spin button's signal would rewrite the text while the
                // user types: "05" would turn into "5".
                const QSignalBlocker block(spin);
                spin->setValue(v);
            }
            OnEditChanged();
        });
    };
    // Held until the first UpdateData is over, so that filling one field does not read the other,
    // still empty one back into the members.
    m_bFilling = true;
    row(0, QStringLiteral("行 :"), 1106, 1062, &m_pRows, &m_pRowSpin);
    row(1, QStringLiteral("列 :"), 1009, 1458, &m_pCols, &m_pColSpin);
    m_pOk = named(new QPushButton(QStringLiteral("OK"), this), 1);
    m_pOk->setDefault(true);
    auto* cancel = named(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateData(this, FALSE);
    m_bFilling = false;
    KeepTitleShown(this);
}

int CBulkTextObjDlg::DoModal()
{
    m_bFilling = true;
    UpdateData(this, FALSE);
    m_bFilling = false;
    // OnEditChanged was held off during the filling, so the button's state is set here.
    m_pOk->setEnabled(m_nRows > 0 && m_nCols > 0);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CBulkTextObjDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_pRows, m_nRows);
    DDV_MinMaxInt(pDX, m_nRows, 0, kMaxCount);
    DDX_Text(pDX, m_pCols, m_nCols);
    DDV_MinMaxInt(pDX, m_nCols, 0, kMaxCount);
}

void CBulkTextObjDlg::OnEditChanged()
{
    if (m_bFilling)
        return;
    UpdateData(this, TRUE);
    m_pOk->setEnabled(m_nRows > 0 && m_nCols > 0);
}

void CBulkTextObjDlg::OnOK()
{
    UpdateData(this, TRUE);
    const int counted = m_pDoc ? m_pDoc->GetObjectCount() : 0;
    // The limit itself is allowed: with 1900 objects, 10 by 10 makes 2000 and passes, while 10 by
    // 11 makes 2010 and brings the message, the dialog staying open. Without a document the count
    // is 0.
    if (m_nRows > 0 && m_nCols > 0 && qint64(counted) + qint64(m_nRows) * m_nCols <= kMaxObjects) {
        if (m_pFrame)
            m_pFrame->SetPaneText(0, LoadResString(IDS_BULKTEXT_PLACE_PROMPT));
        // Qualified, because this class's accept() calls OnOK and would come back here without
        // end.
        QDialog::accept();
        return;
    }
    AfxMessageBox(IDS_BULKTEXT_TOO_MANY, MB_OK | MB_ICONEXCLAMATION);
}
