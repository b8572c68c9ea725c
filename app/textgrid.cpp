// The bulk-text grid turned into one text object per cell, kept, removed or
// handed to its attribute sheet, as the user answers.
#include "app/textgrid.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "objects/drawrect.h"
#include "objects/drawtemptexts.h"
#include "platform/cmdtarget.h"
#include "platform/stringtable.h"
#include "resources/resource.h"

CTextObjCreateDlg::CTextObjCreateDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("1078"));
    setWindowTitle(QStringLiteral("文字ｵﾌﾞｼﾞｪｸﾄ作成"));
    auto* text = new QLabel(QStringLiteral("この配置で文字ｵﾌﾞｼﾞｪｸﾄを作成します。よろしいですか？"), this);
    auto* buttons = new QHBoxLayout;
    // The id becomes the button's object name and the answer is what the caller switches on. They
    // differ for the third button, which is named 3 but answers 2.
    const struct {
        int id;
        const char16_t* label;
        int answer;
    } kinds[] = {{6, u"はい", 6}, {7, u"いいえ", 7}, {3, u"中止", 2}, {4, u"属性設定", 4}};
    for (const auto& k : kinds) {
        auto* b = new QPushButton(QString::fromUtf16(k.label), this);
        b->setObjectName(QString::number(k.id));
        // With autoDefault off on every button, Enter goes to the yes button even when another has
        // the focus.
        b->setAutoDefault(false);
        if (k.id == 6)
            b->setDefault(true);
        const int answer = k.answer;
        connect(b, &QPushButton::clicked, this, [this, answer] {
            m_nAnswer = answer;
            accept();
        });
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
}

namespace {

// 0, the valid inner lines in ascending order (equal offsets side by side),
// then the extent.
std::vector<int> boundaries(const std::vector<DWORD>& lines, int extent, const std::function<BOOL(int)>& valid)
{
    std::vector<int> b{0};
    for (int i = 0; i < int(lines.size()); ++i)
        if (valid(i))
            b.insert(std::upper_bound(b.begin() + 1, b.end(), int(lines[i])), int(lines[i]));
    b.push_back(extent);
    return b;
}

} // namespace

void CLayboardDoc::DestroyTextGrid(CDrawObj* pGrid)
{
    // The undo records, the selection and the object list let go of the grid before it is deleted,
    // and Invalidate needs it still alive.
    PurgeObjectUndo(pGrid);
    if (m_pObjectView)
        m_pObjectView->RemoveFromSelection(pGrid);
    m_objects.removeOne(pGrid);
    pGrid->Invalidate();
    delete pGrid;
    TextGridGone();
}

void CLayboardDoc::TextGridGone()
{
    // The prompt to place the grid's lines holds while there is a grid.
    auto* view = dynamic_cast<CView*>(m_pObjectView);
    QWidget* widget = view ? view->GetWidget() : nullptr;
    if (auto* frame = widget ? dynamic_cast<CMainFrame*>(widget->window()) : nullptr)
        frame->SetPaneText(0, LoadResString(IDS_IDLE_PROMPT));
}

// Returns 2 when there is no grid or it was discarded, 4 or 7 when the grid stays, and 6 when
// texts have replaced it.
int CLayboardDoc::ConvertTextGrid(BOOL /*bOnGrid*/)
{
    auto* grid = dynamic_cast<CDrawTempTexts*>(GetTextGrid());
    if (!grid)
        return 2;
    // This stands when the dialog is dismissed without a button, so the grid is then kept.
    int answer = 7;
    {
        auto* view = dynamic_cast<CView*>(m_pObjectView);
        CTextObjCreateDlg dlg(view ? view->GetWidget() : nullptr);
        if (dlg.exec() == QDialog::Accepted)
            answer = dlg.m_nAnswer;
    }
    switch (answer) {
    case 2:
        DestroyTextGrid(grid);
        return 2;
    case 4:
        if (m_pLayoutCommands)
            m_pLayoutCommands->OnCmdMsg(ID_OBJECT_PROPERTIES, nullptr);
        return 4;
    case 6:
        break;
    default:
        if (m_pObjectView)
            m_pObjectView->Select(grid, FALSE);
        return 7;
    }

    // The boundaries are offsets from the rectangle's corner. With left 100 and columns 0, 30, 80
    // the cells run from 100 to 130 and from 130 to 180.
    const CRect r = grid->GetNormalizedRect();
    const std::vector<int> rows = boundaries(grid->m_rowLines, r.Height(), [grid](int i) { return grid->IsRowLineValid(i); });
    const std::vector<int> cols =
        boundaries(grid->m_colLines, r.Width(), [grid](int i) { return grid->IsColumnLineValid(i); });
    auto* made = new CDrawObjList;
    bool full = false;
    for (size_t y = 0; y + 1 < rows.size() && !full; ++y) {
        for (size_t x = 0; x + 1 < cols.size(); ++x) {
            const CRect cell(r.left + cols[x], r.top + rows[y], r.left + cols[x + 1], r.top + rows[y + 1]);
            auto* text = new CDrawRect(cell, this);
            // A refused text is still owned here and is deleted. The break leaves only the inner
            // loop, so the flag ends the outer one; the texts added before it stay.
            if (!AddObject(text)) {
                delete text;
                full = true;
                break;
            }
            if (m_pObjectView)
                m_pObjectView->Select(text, TRUE);
            made->append(text);
        }
    }
    PurgeObjectUndo(grid);
    // An empty list leaves no undo entry. Otherwise all the texts share one undoCreate record in
    // one group, and the list must outlive this call because the record holds its address.
    if (made->isEmpty()) {
        delete made;
    } else {
        RecordAction(undoCreate, reinterpret_cast<std::uintptr_t>(made));
        auto* group = new CUndoGroup;
        group->append(this);
        AddUndoGroup(group);
    }
    DestroyTextGrid(grid);
    return 6;
}
