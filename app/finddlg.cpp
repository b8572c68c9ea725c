/*
 * Searches and replaces words across the document's text objects and its table cells. The shared
 * base class builds the option boxes and performs one search step; the find dialog only triggers
 * that step, while the replace dialog also remembers which side the last match was on. The search
 * positions themselves live in the document and the table, not in the dialog. Each derived
 * constructor fills its word grid first and then calls BuildCommon, which creates the boxes that
 * the search code reads.
 */
#include "app/finddlg.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "app/layboarddoc.h"
#include "platform/ctrlid.h"
#include "components/grid/spreadgrid.h"
#include "platform/fontmap.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "table/table.h"
#include "table/tableview.h"

namespace {

WString wideText(const QLineEdit* edit)
{
    return edit->text().toStdU16String();
}

QLineEdit* wordEdit(QWidget* parent, int id)
{
    auto* edit = WithCtrlId(new QLineEdit(parent), id);
    QFont font(MapFaceName(QStringLiteral("ＭＳ Ｐゴシック")).family);
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    edit->setFont(font);
    return edit;
}

QPushButton* button(QWidget* parent, int id, const QString& text)
{
    auto* b = WithCtrlId(new QPushButton(text, parent), id);
    // Qt makes buttons in a dialog auto-default, so Enter would press whichever one has the focus.
    // With that off, Enter goes to the button marked default, the next-match one.
    b->setAutoDefault(false);
    return b;
}

} // namespace

CSearchDlg::CSearchDlg(CLayboardDoc* pDoc, int nWordId, QWidget* pParent) : QDialog(pParent), m_pDoc(pDoc)
{
    // Created here, before the derived constructor body runs, so that the derived dialog can place
    // it in its own grid.
    m_editWord = wordEdit(this, nWordId);
}

void CSearchDlg::BuildCommon(QGridLayout* words, const QString& caseText, const QList<QPushButton*>& buttons)
{
    auto* scope = new QGroupBox(QStringLiteral("検索領域"), this);
    m_checkText = WithCtrlId(new QCheckBox(QStringLiteral("文字ｵﾌﾞｼﾞｪｸﾄ"), scope), 1340);
    m_checkTable = WithCtrlId(new QCheckBox(QStringLiteral("表ﾃﾞｰﾀ"), scope), 1341);
    auto* scopeRow = new QHBoxLayout(scope);
    scopeRow->addWidget(m_checkText);
    scopeRow->addWidget(m_checkTable);
    m_checkCase = WithCtrlId(new QCheckBox(caseText, this), 1330);
    m_checkWhole = WithCtrlId(new QCheckBox(QStringLiteral("完全な同一ｵﾌﾞｼﾞｪｸﾄまたはｾﾙだけを検索する。"), this), 1331);
    m_checkWidth = WithCtrlId(new QCheckBox(QStringLiteral("全角/半角を区別する。"), this), 1333);

    auto* left = new QVBoxLayout;
    left->addLayout(words);
    left->addWidget(scope);
    left->addWidget(m_checkCase);
    left->addWidget(m_checkWhole);
    left->addWidget(m_checkWidth);
    auto* right = new QVBoxLayout;
    for (QPushButton* b : buttons)
        right->addWidget(b);
    right->addStretch();
    // Building the outer layout on the dialog installs it and gives the nested layouts and buttons
    // their place, so this may run only once per dialog.
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);

    // The scope follows what the document holds when the dialog opens.
    m_checkText->setChecked(m_pDoc->GetImage() != nullptr);
    m_checkTable->setChecked(m_pDoc->GetTable() != nullptr);
    // The boxes are enabled once, at construction; a table added later does not enable this one,
    // which is why the search step tests for a null table itself.
    m_checkTable->setEnabled(m_pDoc->GetTable() != nullptr);
    m_checkText->setEnabled(!m_pDoc->GetObjects().isEmpty());
}

void CSearchDlg::FocusWord()
{
    m_editWord->setFocus();
}

SEARCHOPTIONS CSearchDlg::Options() const
{
    SEARCHOPTIONS o;
    o.bMatchCase = m_checkCase->isChecked();
    o.bMatchWidth = m_checkWidth->isChecked();
    o.bWholeOnly = m_checkWhole->isChecked();
    return o;
}

CSearchDlg::Step CSearchDlg::FindNextStep()
{
    const WString word = wideText(m_editWord);
    // An empty word ends the step before any search position moves or any question appears.
    if (word.empty())
        return stepNone;
    const SEARCHOPTIONS options = Options();
    // Text objects are searched until they yield no match; only then, or with their box off, does
    // the step fall through to the table.
    if (m_checkText->isChecked() && !m_pDoc->IsSearchListEmpty() && m_pDoc->FindNext(word, &options))
        return stepInText;
    // Read at each step: the table data may have been replaced meanwhile.
    CTable* table = m_pDoc->GetTable();
    if (m_checkTable->isChecked() && table && !table->IsSearchFinished() && table->FindNext(word, &options)) {
        if (CTableView* view = m_pDoc->m_pTableView)
            if (SpreadGrid* grid = view->GetGrid())
                grid->ShowCell(table->m_search.nCurCol + 2, table->m_search.nCurRow + 1);
        return stepInTable;
    }
    // Yes rewinds both searches but looks for nothing yet, so the next press finds the first
    // match. No closes the dialog. Both answers return stepExhausted, and callers must not treat
    // that as a match.
    if (AfxMessageBox(IDS_SEARCH_AGAIN, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        m_pDoc->RestartSearch();
        if (table)
            table->RestartSearch();
    } else {
        close();
    }
    return stepExhausted;
}

// ---------------------------------------------------------------- find

CFindDlg::CFindDlg(CLayboardDoc* pDoc, QWidget* pParent) : CSearchDlg(pDoc, 1008, pParent)
{
    setObjectName(QStringLiteral("263"));
    setWindowTitle(QStringLiteral("検索"));
    auto* words = new QGridLayout;
    words->addWidget(new QLabel(QStringLiteral("検索単語 : "), this), 0, 0);
    words->addWidget(m_editWord, 0, 1);
    QPushButton* next = button(this, 1332, QStringLiteral("次を検索"));
    next->setDefault(true);
    QPushButton* closeButton = button(this, 2, QStringLiteral("閉じる"));
    BuildCommon(words, QStringLiteral("大文字と小文字を 区別する。"), {next, closeButton});
    connect(next, &QPushButton::clicked, this, [this] { FindNextStep(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// ---------------------------------------------------------------- replace

CReplaceDlg::CReplaceDlg(CLayboardDoc* pDoc, QWidget* pParent) : CSearchDlg(pDoc, 1009, pParent)
{
    setObjectName(QStringLiteral("1068"));
    setWindowTitle(QStringLiteral("置換"));
    m_editReplace = wordEdit(this, 1010);
    auto* words = new QGridLayout;
    words->addWidget(new QLabel(QStringLiteral("検索単語 : "), this), 0, 0);
    words->addWidget(m_editWord, 0, 1);
    words->addWidget(new QLabel(QStringLiteral("置換単語 : "), this), 1, 0);
    words->addWidget(m_editReplace, 1, 1);
    QPushButton* next = button(this, 1332, QStringLiteral("次を検索"));
    next->setDefault(true);
    QPushButton* closeButton = button(this, 2, QStringLiteral("閉じる"));
    QPushButton* replace = button(this, 1334, QStringLiteral("置換"));
    QPushButton* all = button(this, 1337, QStringLiteral("すべて 置換"));
    BuildCommon(words, QStringLiteral("大文字と小文字を区別する"), {next, closeButton, replace, all});
    connect(next, &QPushButton::clicked, this, [this] { OnFindNext(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(replace, &QPushButton::clicked, this, [this] { OnReplace(); });
    connect(all, &QPushButton::clicked, this, [this] { OnReplaceAll(); });
}

void CReplaceDlg::OnFindNext()
{
    const Step step = FindNextStep();
    // Records which side holds the match, so that the next replace changes the right one.
    if (step == stepInText || step == stepInTable) {
        m_bMatchPending = TRUE;
        m_bMatchInText = step == stepInText;
    }
}

BOOL CReplaceDlg::ReadWords(WString& word, WString& replacement, SEARCHOPTIONS& options) const
{
    word = wideText(m_editWord);
    replacement = wideText(m_editReplace);
    options = Options();
    // Only the search word must be non-empty; an empty replacement is passed on as it is.
    return !word.empty();
}

void CReplaceDlg::OnReplace()
{
    WString word, replacement;
    SEARCHOPTIONS options;
    if (!ReadWords(word, replacement, options))
        return;
    // Without a pending match the press only finds one; the following press replaces it and moves
    // to the next.
    if (m_bMatchPending) {
        CTable* table = m_pDoc->GetTable();
        // The scope box is tested again because it may have been cleared since the match was
        // found; the match is then dropped unchanged.
        if (m_bMatchInText && m_checkText->isChecked())
            m_pDoc->ReplaceCurrent(word, replacement, &options);
        else if (!m_bMatchInText && m_checkTable->isChecked() && table) {
            const int row = table->m_search.nCurRow, col = table->m_search.nCurCol;
            // The table can have been swapped for a smaller one since the match, so the position
            // is checked before the cell is read. With 5 rows, row 4 is inside and row 5 is not.
            const bool inTable = row >= 0 && row < table->GetRowCount() && col >= 0 && col < table->GetColCount();
            const WString before = inTable ? table->GetCell(row, col) : WString();
            table->ReplaceCurrent(word, replacement, &options);
            // The objects that show the cell follow it, as after an edit in the grid.
            if (inTable && table->GetCell(row, col) != before)
                m_pDoc->ApplyRecord(CRecordCells::Cell(row, col));
        }
        // Must be cleared before the next search, which sets it again on a new match; the other
        // way round that match would be lost.
        m_bMatchPending = FALSE;
    }
    OnFindNext();
}

void CReplaceDlg::OnReplaceAll()
{
    WString word, replacement;
    SEARCHOPTIONS options;
    if (!ReadWords(word, replacement, options))
        return;
    if (m_checkText->isChecked())
        m_pDoc->ReplaceAll(word, replacement, &options);
    // The bound texts and the table object show the replaced cells.
    if (CTable* table = m_pDoc->GetTable(); table && m_checkTable->isChecked())
        if (table->ReplaceAll(word, replacement, &options) > 0)
            m_pDoc->ApplyRecord(CRecordCells::All());
    // The match shown before is gone.
    m_bMatchPending = FALSE;
}
