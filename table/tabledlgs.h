#pragma once
// The small dialogs of the table data: the size of new table data, one cell
// size for the whole table, and the two progress windows of table loading
// and of fitting the cells to their texts.
#include <QDialog>
#include "platform/keyboardreturn.h"
#include "platform/wintypes.h"

class QLineEdit;
class QProgressBar;

// A dialog laid out in dialog units of its font, as its template gives it.
class CTableDialog : public QDialog {
public:
    CTableDialog(QWidget* parent, UINT id, const QString& caption, int cx, int cy);

protected:
    // Pixels of a rectangle in dialog units.
    QRect MapDialogRect(int x, int y, int cx, int cy) const;
    QLineEdit* AddEdit(UINT id, int x, int y, int cx, int cy);
    void AddLabel(const QString& text, int x, int y, int cx, int cy);
    // OK (1) and "ｷｬﾝｾﾙ" (2), Cancel ending the dialog without reading the fields.
    void AddButtons(int okX, int cancelX, int y, int cx, int cy);
    // Reads a whole number within [lo, hi] from the field; outside the range
    // (or not a number) the range message is shown, the field gets the focus
    // with its text selected, and FALSE is returned.
    BOOL ExchangeInt(QLineEdit* edit, int lo, int hi, int* value);

private:
    int m_baseX = 6, m_baseY = 13;
};

class CNewDataDlg : public CTableDialog {
public:
    explicit CNewDataDlg(QWidget* parent = nullptr);
    void accept() override;

    int m_nCols = 2;
    int m_nRows = 2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_editCols;
    QLineEdit* m_editRows;
};

class CCellSizeDlg : public CTableDialog {
public:
    explicit CCellSizeDlg(QWidget* parent = nullptr);
    void accept() override;

    int m_nHeight = 0;
    int m_nWidth = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_editHeight;
    QLineEdit* m_editWidth;
};

// What a long table operation reports while it runs: a percent from 1 to
// 100 shows the progress (the first call opens the window); any other value
// closes it. FALSE once the user cancelled: the operation stops and leaves
// what it was building unused.
class CTableProgress {
public:
    virtual ~CTableProgress() = default;
    virtual BOOL ShowProgress(int percent) = 0;
};

// The progress windows: a bar, held as m_progress. Both keep the rest of
// the program's window from input while they are shown, and let the user
// stop the work: the load window with its Cancel button (and Escape), the
// fitting window with its close box.
class CTableProgressDlg : public CTableDialog {
public:
    CTableProgressDlg(QWidget* parent, UINT id, const QString& caption, int cx, int cy, UINT barId, QRect bar);
    // Gone, the window gives the keyboard back to the widget that had it
    // before the work began.
    ~CTableProgressDlg() override;
    // Sets the bar and lets the window repaint and take the user's input.
    void SetPos(int pos);
    void SetRange(int lo, int hi);
    BOOL IsCancelled() const { return m_bCancelled; }
    void reject() override;

    QProgressBar* m_progress;

protected:
    void closeEvent(QCloseEvent* event) override;
    BOOL m_bCancelled = FALSE;

private:
    KeyboardReturn m_keyboard;
};

class CTableLoadProgressDlg : public CTableProgressDlg {
public:
    explicit CTableLoadProgressDlg(QWidget* parent = nullptr);
};

class CCellFitProgressDlg : public CTableProgressDlg {
public:
    explicit CCellFitProgressDlg(QWidget* parent = nullptr);
};
