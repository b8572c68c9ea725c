/*
 * Gives the attribute pages their shared helpers: lookups of the sheet, object list and document,
 * and the wiring of check boxes and direction buttons. A click writes the new value through a
 * pointer, sets the mark beside it and then calls the page's change function, which therefore sees
 * both.
 */
#include "sheets/drawproppage.h"
#include <QComboBox>
#include "sheets/numedits.h"
#include "app/layboarddoc.h"
#include "objects/drawobj.h"
#include "sheets/propsheets.h"

CDrawObjPtrList* CDrawPropPage::SheetObjects() const
{
    auto* sheet = dynamic_cast<CDrawPropSheet*>(GetParentSheet());
    return sheet ? sheet->GetObjectList() : nullptr;
}

CDrawTextPropSheet* CDrawPropPage::TextSheet() const
{
    return dynamic_cast<CDrawTextPropSheet*>(GetParentSheet());
}

CLayboardDoc* CDrawPropPage::Document() const
{
    if (!m_pObjects || m_pObjects->isEmpty())
        return nullptr;
    // The first object stands for the whole list; a document of another type gives NULL.
    return dynamic_cast<CLayboardDoc*>(m_pObjects->first()->m_pDocument);
}

void CDrawPropPage::ShowCheck(QCheckBox* box, int nValue)
{
    box->setCheckState(nValue == 1 ? Qt::Checked : nValue == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
}

void CDrawPropPage::ToggleCheck(QCheckBox* box, int* pValue, bool* pMark)
{
    *pValue = *pValue == 1 ? 0 : 1;
    // Qt has already moved the box by itself, and a three-state one goes from clear to
    // indeterminate, so the state is set again from the value.
    ShowCheck(box, *pValue);
    *pMark = true;
}

void CDrawPropPage::ConnectToggles(std::initializer_list<Toggle> toggles, const std::function<void()>& changed)
{
    // Each entry is captured by copy because the list ends with the call; the value and mark it
    // points to must outlive the connection.
    for (const Toggle& t : toggles)
        connect(t.box, &QCheckBox::clicked, this, [t, changed] {
            ToggleCheck(t.box, t.pValue, t.pMark);
            changed();
        });
}

void CDrawPropPage::ConnectDirection(QRadioButton* horiz, QRadioButton* vert, int* pDirection, bool* pMark,
                                     const std::function<void()>& changed)
{
    for (auto [button, direction] : {std::pair{horiz, 0}, std::pair{vert, 1}})
        connect(button, &QRadioButton::clicked, this, [pDirection, pMark, changed, direction = direction] {
            *pDirection = direction;
            *pMark = true;
            changed();
        });
}

QComboBox* HorAlignList(unsigned id, QWidget* parent)
{
    auto* list = named(new QComboBox(parent), id);
    list->addItems({QStringLiteral("左端"), QStringLiteral("中央"), QStringLiteral("右端")});
    return list;
}

QComboBox* VerAlignList(unsigned id, QWidget* parent)
{
    auto* list = named(new QComboBox(parent), id);
    list->addItems({QStringLiteral("上端"), QStringLiteral("中央"), QStringLiteral("下端")});
    return list;
}
