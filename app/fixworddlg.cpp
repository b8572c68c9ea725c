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
    connect(closeButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    m_listWords->m_onDeleteKey = [this] { OnDelete(); };
    m_editWord->setFocus();
}

void CFixWordDlg::OnAdd()
{
    const QString text = m_editWord->text();
    if (text.isEmpty())
        return;
    for (int i = 0; i < m_listWords->count(); ++i)
        if (m_listWords->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return;
    m_listWords->addItem(text);
    m_pWords->append(text);
    while (m_pWords->size() > kMaxFixWords) {
        m_pWords->removeFirst();
        delete m_listWords->takeItem(0);
    }
    m_editWord->clear();
    m_editWord->setFocus();
}

void CFixWordDlg::OnDelete()
{
    const int row = m_listWords->currentRow();
    if (row < 0 || !m_listWords->currentItem()->isSelected())
        return;
    delete m_listWords->takeItem(row);
    if (row < m_pWords->size())
        m_pWords->removeAt(row);
}
