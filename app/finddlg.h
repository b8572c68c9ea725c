#pragma once
// The find and replace dialogs: modeless, over the document's text objects
// and the cells of its table data, text objects first.
#include <QDialog>
#include "objects/textsearch.h"

class CLayboardDoc;
class QCheckBox;
class QLineEdit;
class QPushButton;

// What the two dialogs share: the scope and option boxes and the search step.
class CSearchDlg : public QDialog {
public:
    // Where the step ended.
    enum Step { stepNone = -2, stepExhausted = -1, stepInText = 0, stepInTable = 1 };

    CSearchDlg(CLayboardDoc* pDoc, int nWordId, QWidget* pParent);
    // A new command: no match is current.
    virtual void ResetMatch() {}
    void FocusWord();
    // Find Next: the next match, text objects first, then the table's cells;
    // when both are exhausted the user is asked whether to start again.
    Step FindNextStep();

    QLineEdit* m_editWord = nullptr;
    QCheckBox* m_checkText = nullptr;   // 1340
    QCheckBox* m_checkTable = nullptr;  // 1341
    QCheckBox* m_checkCase = nullptr;   // 1330
    QCheckBox* m_checkWhole = nullptr;  // 1331
    QCheckBox* m_checkWidth = nullptr;  // 1333

protected:
    SEARCHOPTIONS Options() const;
    // Builds the controls after the word row(s) the dialog put in the grid.
    void BuildCommon(class QGridLayout* words, const QString& caseText, const QList<QPushButton*>& buttons);
    CLayboardDoc* m_pDoc;
};

class CFindDlg : public CSearchDlg {
public:
    CFindDlg(CLayboardDoc* pDoc, QWidget* pParent = nullptr);
};

class CReplaceDlg : public CSearchDlg {
public:
    CReplaceDlg(CLayboardDoc* pDoc, QWidget* pParent = nullptr);
    void ResetMatch() override { m_bMatchPending = FALSE; }
    void OnFindNext();
    void OnReplace();
    void OnReplaceAll();

    QLineEdit* m_editReplace = nullptr;  // 1010
    BOOL m_bMatchPending = FALSE;
    BOOL m_bMatchInText = FALSE;

private:
    // The words and options as the dialog shows them; FALSE for an empty word.
    BOOL ReadWords(WString& word, WString& replacement, SEARCHOPTIONS& options) const;
};
