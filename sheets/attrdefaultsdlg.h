#pragma once
// The attributes that new text objects start with (the profile's "Environ"
// values), and the open document's fixed texts beside them.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVariant>
#include "platform/propsheet.h"
#include "platform/wintypes.h"

class CCharFilterEdit;
class CColorButton;
class CDelKeyListBox;
class CFontNameCombo;
class CFontSizeCombo;
class CLayboardApp;
class CLayboardDoc;
class QLineEdit;

class CAttrDefaultsDlg : public QDialog, public CDataExchangeHost {
public:
    explicit CAttrDefaultsDlg(QWidget* pParent = nullptr);

    // The members from the profile, with the defaults of a new text object.
    void LoadDefaults();
    // One "Environ" value as the dialog writes it: an int or a string.
    struct Entry {
        const char* key;
        QVariant value;
    };
    // The values in the order they are written.
    QList<Entry> GetEntries() const;
    // Every value back to the profile, in that order.
    void SaveDefaults() const;
    // IDOK or IDCANCEL.
    int DoModal();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog();
    void OnOK();

    // The colour menu's command, or a colour chosen otherwise.
    void SetColorFromMenu(UINT nId);
    void SetColor(COLORREF color);
    COLORREF GetColor() const;

    // The enabling rules over the members.
    void UpdateControlStates();

    int m_nHoriz = -1, m_nHor = -1, m_nVer = -1;
    int m_nLine = 0, m_nCharDis = 0, m_nLineDis = 0;
    BOOL m_bSame = FALSE, m_bTrans = FALSE, m_bFix = FALSE;
    QString m_strFontName, m_strFontSize;
    BOOL m_bBold = FALSE, m_bItalic = FALSE, m_bUnderline = FALSE;
    BOOL m_bAutoSize = FALSE, m_bReplace = FALSE, m_bAutoDateView = FALSE;
    int m_nDateFormat = -1;
    QString m_strFixWord;
    // The "DB項目" list stays empty and disabled.
    int m_nColumn = -1;
    BOOL m_bInitialized = FALSE;
    // Whose fixed texts the dialog edits (NULL: none).
    CLayboardDoc* m_pDoc = nullptr;

    // The controls, by their ids.
    QRadioButton *m_pHoriz = nullptr, *m_pVert = nullptr;                  // 1411, 1412
    QComboBox *m_pHor = nullptr, *m_pVer = nullptr, *m_pColumn = nullptr;  // 1407, 1408, 1036
    QComboBox* m_pDateFormat = nullptr;                                    // 1033
    CColorButton* m_pColor = nullptr;                                      // 1396
    CCharFilterEdit *m_pLine = nullptr, *m_pCharDis = nullptr, *m_pLineDis = nullptr;  // 1401, 1403, 1405
    QCheckBox *m_pSame = nullptr, *m_pTrans = nullptr, *m_pFix = nullptr;               // 1413, 1291, 1090
    QCheckBox *m_pBold = nullptr, *m_pItalic = nullptr, *m_pUnderline = nullptr;        // 1397-1399
    QCheckBox *m_pAutoSize = nullptr, *m_pReplace = nullptr, *m_pAutoDate = nullptr;    // 1414, 1142, 1437
    CFontNameCombo* m_pFace = nullptr;                                                  // 1394
    CFontSizeCombo* m_pSize = nullptr;                                                  // 1395
    QLineEdit* m_pFixWord = nullptr;                                                    // 1106
    CDelKeyListBox* m_pFixWords = nullptr;                                              // 1152
    QPushButton *m_pOk = nullptr, *m_pAdd = nullptr;                                    // 1, 1149

protected:
    void accept() override { OnOK(); }

private:
    // The controls into the members without messages: a number box that
    // holds no number in its range keeps the member's value.
    void ReadControls();
    // The members into the controls; a number box keeps its text while it
    // holds no number (the user is typing a new one).
    void ShowMembers();
    void OnAutoSizeClicked();
    void OnLineChanged();
    void OnAutoDateClicked();
    void OnStateChanged();
    void OnAdd();
    void OnDeleteKey();
    void OnColorButton();
    QStringList DateFormats() const;

    bool m_bShowing = false;  // the dialog itself fills the controls
};

// Command 33057 after in-place editing has ended: the dialog loaded from
// the profile, registered with the application while it runs, and its
// values written back on OK; it edits the fixed texts of the document.
void RunAttrDefaultsDialog(CLayboardApp* pApp, CLayboardDoc* pDoc);
