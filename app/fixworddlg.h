#pragma once
// The fixed-word dialog and the list box whose Delete key deletes.
#include <QDialog>
#include <QListWidget>
#include <QStringList>
#include <functional>

class QLineEdit;

// Appends the text to the list unless it is empty or the list holds it
// already (without regard to case); the oldest entries go while more than
// nMax remain. TRUE when it was appended.
bool AppendUniqueEntry(QListWidget* pList, const QString& text, int nMax);
// The list's texts in list order.
QStringList ListEntries(const QListWidget* pList);

// A list box whose Delete key runs its owner's delete command (id 1312)
// before the key's normal handling.
class CDelKeyListBox : public QListWidget {
public:
    explicit CDelKeyListBox(QWidget* pParent = nullptr) : QListWidget(pParent) {}
    std::function<void()> m_onDeleteKey;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Edits the fixed words in place: every change goes into the list at once,
// however the dialog is closed.
class CFixWordDlg : public QDialog {
public:
    CFixWordDlg(QStringList* pWords, QWidget* pParent = nullptr);
    void OnAdd();
    void OnDelete();
    // Enter adds the word instead of closing.
    void accept() override { OnAdd(); }

    QLineEdit* m_editWord = nullptr;     // 1008
    CDelKeyListBox* m_listWords = nullptr;  // 1310

private:
    QStringList* m_pWords;
};
