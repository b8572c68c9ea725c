/*
 * Lets the user edit a caller-owned list of words through a list box that mirrors it row for row.
 * The constructor copies the words into the box; from then on OnAdd and OnDelete change the box
 * first and carry the result into the caller's list. That list must outlive the dialog, which
 * keeps only a pointer to it.
 */
#include "app/fixworddlg.h"
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "app/layboarddoc.h"
#include "platform/ctrlid.h"

void CDelKeyListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && m_onDeleteKey)
        m_onDeleteKey();
    QListWidget::keyPressEvent(event);
}

bool AppendUniqueEntry(QListWidget* pList, const QString& text, int nMax)
{
    if (text.isEmpty())
        return false;
    for (int i = 0; i < pList->count(); ++i)
        if (pList->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return false;
    pList->addItem(text);
    // New entries go to the end, so row 0 is the oldest: with nMax 3, adding D to A, B, C leaves
    // B, C, D. takeItem gives up ownership, hence the delete.
    while (pList->count() > nMax)
        delete pList->takeItem(0);
    return true;
}

QStringList ListEntries(const QListWidget* pList)
{
    QStringList entries;
    for (int i = 0; i < pList->count(); ++i)
        entries.append(pList->item(i)->text());
    return entries;
}

CFixWordDlg::CFixWordDlg(QStringList* pWords, QWidget* pParent) : QDialog(pParent), m_pWords(pWords)
{
    setObjectName(QStringLiteral("258"));
    setWindowTitle(QStringLiteral("固定文字"));
    m_editWord = WithCtrlId(new QLineEdit(this), 1008);
    m_listWords = WithCtrlId(new CDelKeyListBox(this), 1310);
    auto* add = WithCtrlId(new QPushButton(QStringLiteral("追加"), this), 1149);
    add->setDefault(true);
    auto* del = WithCtrlId(new QPushButton(QStringLiteral("削除"), this), 1312);
    auto* closeButton = WithCtrlId(new QPushButton(QStringLiteral("閉じる"), this), 1384);
    // Push buttons in a QDialog are auto-default, so one holding the focus would take Enter away
    // from the add button.
    for (QPushButton* b : {del, closeButton})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("追加文字 : "), this), 0, 0);
    grid->addWidget(m_editWord, 1, 0);
    grid->addWidget(add, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("固定文字一覧 : "), this), 2, 0);
    grid->addWidget(m_listWords, 3, 0, 3, 1);
    grid->addWidget(del, 3, 1);
    grid->addWidget(closeButton, 4, 1);

    m_listWords->addItems(*m_pWords);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    // done() is called directly because accept() is overridden to add a word.
    connect(closeButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    m_listWords->m_onDeleteKey = [this] { OnDelete(); };
    m_editWord->setFocus();
}

void CFixWordDlg::OnAdd()
{
    if (!AppendUniqueEntry(m_listWords, m_editWord->text(), kMaxFixWords))
        return;
    *m_pWords = ListEntries(m_listWords);
    m_editWord->clear();
    m_editWord->setFocus();
}

void CFixWordDlg::OnDelete()
{
    const int row = m_listWords->currentRow();
    // The current row can outlive its selection, and an unselected row is not deleted.
    if (row < 0 || !m_listWords->currentItem()->isSelected())
        return;
    delete m_listWords->takeItem(row);
    if (row < m_pWords->size())
        m_pWords->removeAt(row);
}
