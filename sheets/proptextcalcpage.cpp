/*
 * Edits the calculation expression and number format of text objects, and holds the dialog that
 * changes a field's number. Keypad handlers look at the last token of the expression, refuse or
 * rewrite it, and hand the result to SetExpression, which shows it and writes it into the objects.
 * LoadFromObjects fills the members from the object list, with -1 for a format setting on which
 * the objects differ. ApplyToObjects writes back the settings flagged as changed and then
 * recalculates the document. The sheet's m_nLastEdited decides whether this page's expression or
 * the plain text wins.
 */
#include "sheets/proptextcalcpage.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "sheets/propsheets.h"

namespace {
// Accepts ASCII digits only; QChar::isDigit would also take full-width and other Unicode digits.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Parentheses count as operators here, so each is a one-character token that Back removes on its
// own.
bool isOperator(QChar c)
{
    return c == u'*' || c == u'/' || c == u'+' || c == u'-' || c == u'(' || c == u')';
}

// The field numbers an expression refers to.
QSet<int> references(const QString& expression)
{
    // "n12+n3*2" gives 12 and 3; the bare 2 is a constant because no n precedes it.
    static const QRegularExpression ref(QStringLiteral("n(\\d+)"));
    QSet<int> numbers;
    for (auto it = ref.globalMatch(expression); it.hasNext();)
        numbers.insert(it.next().captured(1).toInt());
    return numbers;
}
}  // namespace

// Scans from the end and collects digits and points until an n or an operator stops it. "3*n12"
// gives "n12", "n1+2.5" gives "2.5" and "3*(" gives "(". A sign is never part of the number:
// "3*-5" gives "5". An empty expression gives an empty token.
QString GetLastToken(const QString& expression)
{
    QString digits;
    for (qsizetype i = expression.size() - 1; i >= 0; --i) {
        const QChar c = expression[i];
        if (isDigit(c) || c == u'.')
            digits.prepend(c);
        else if (c == u'n')
            return QStringLiteral("n") + digits;
        else if (isOperator(c))
            return digits.isEmpty() ? QString(c) : digits;
    }
    return digits;
}

// Classes the end of the expression for the keypad rules: 0 empty, 1 a number, 2 a field
// reference, 3 anything else. Type 3 covers operators, both parentheses and a number that still
// ends in a point, such as "12.", so callers look at the last character to tell these apart.
int GetLastTokenType(const QString& expression)
{
    if (expression.isEmpty())
        return 0;
    const QString token = GetLastToken(expression);
    if (token.isEmpty() || !isDigit(token.back()))
        return 3;
    return token.startsWith(u'n') ? 2 : 1;
}

// Removes a whole token, not one character: "n1+25" becomes "n1+", and a second call leaves "n1".
QString DropLastToken(const QString& expression)
{
    return expression.left(expression.size() - GetLastToken(expression).size());
}

CPropTextCalcPage::CPropTextCalcPage() : CDrawPropPage(1060, QStringLiteral("計算式")) {}

void CPropTextCalcPage::BuildControls()
{
    auto* box = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("計算式 (=) :"), this));
    m_pExpr = named(new CNumExprEdit(this), 1008);
    // Read-only, so the expression changes only through the handlers, which keep its tokens in a
    // valid order.
    m_pExpr->setReadOnly(true);
    top->addWidget(m_pExpr, 1);
    m_pLabel = named(new QLabel(this), 1344);
    top->addWidget(m_pLabel);
    m_pFieldButton = named(new QPushButton(QStringLiteral("..."), this), 1446);
    top->addWidget(m_pFieldButton);
    box->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("現在のﾌｨｰﾙﾄﾞ一覧"), this));
    m_pFields = named(new QListWidget(this), 1127);
    m_pFields->setFont(QFont(QStringLiteral("monospace")));
    left->addWidget(m_pFields);
    middle->addLayout(left, 1);
    auto* keys = new QGridLayout;
    keys->addWidget(new QLabel(QStringLiteral("数値"), this), 0, 0);
    m_pValue = named(new CSignedNumEdit(this), 1106);
    m_pValue->setAlignment(Qt::AlignRight);
    keys->addWidget(m_pValue, 0, 1, 1, 2);
    auto* enter = named(new QPushButton(QStringLiteral("入力"), this), 1217);
    keys->addWidget(enter, 0, 3);
    const QString ops = QStringLiteral("*/+-()");
    for (int i = 0; i < 6; ++i) {
        auto* b = named(new QPushButton(ops.mid(i, 1), this), 1218 + unsigned(i));
        keys->addWidget(b, 1 + i / 3, i % 3);
        const QChar op = ops[i];
        // op is captured by value, since it is gone once the loop body ends.
        connect(b, &QPushButton::clicked, this, [this, op] {
            if (op == u'(')
                OnOpenParen();
            else if (op == u')')
                OnCloseParen();
            else
                OnOperator(op);
        });
    }
    auto* back = named(new QPushButton(QStringLiteral("&Back"), this), 1224);
    auto* clear = named(new QPushButton(QStringLiteral("&Clear"), this), 1225);
    keys->addWidget(back, 1, 3);
    keys->addWidget(clear, 2, 3);
    middle->addLayout(keys);
    box->addLayout(middle);

    auto* format = new QGridLayout;
    m_pDecimals = named(new QComboBox(this), 1272);
    // The row index itself is stored as m_nDecimals: 0 to 3 digits, 4 for automatic. Reordering
    // the items would change what existing objects mean. The rounding list works the same way with
    // 0 to 2.
    m_pDecimals->addItems({QStringLiteral("0桁"), QStringLiteral("1桁"), QStringLiteral("2桁"), QStringLiteral("3桁"),
                           QStringLiteral("自動")});
    m_pRounding = named(new QComboBox(this), 1271);
    m_pRounding->addItems({QStringLiteral("四捨五入"), QStringLiteral("切り捨て"), QStringLiteral("切り上げ")});
    m_pThousands = named(new CThreeStateCheck(QStringLiteral("千単位分離記号"), this), 1352);
    m_pCurrency = named(new CThreeStateCheck(QStringLiteral("通貨記号"), this), 1355);
    m_pCurrencyKind = named(new QListWidget(this), 1354);
    m_pCurrencyKind->setMaximumHeight(60);
    format->addWidget(new QLabel(QStringLiteral("少数点以下ｹﾀ数"), this), 0, 0);
    format->addWidget(m_pDecimals, 0, 1);
    format->addWidget(new QLabel(QStringLiteral("端数処理"), this), 1, 0);
    format->addWidget(m_pRounding, 1, 1);
    format->addWidget(m_pThousands, 0, 2);
    format->addWidget(m_pCurrency, 1, 2);
    format->addWidget(m_pCurrencyKind, 0, 3, 2, 1);
    box->addLayout(format);

    connect(enter, &QPushButton::clicked, this, [this] { OnAddValue(); });
    connect(back, &QPushButton::clicked, this, [this] { OnBack(); });
    connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
    connect(m_pFieldButton, &QPushButton::clicked, this, [this] { OnFieldNumber(); });
    connect(m_pFields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnAddField(item->data(Qt::UserRole).toInt()); });
    // activated fires only on a user's choice, so the setCurrentIndex calls in ShowValues do not
    // flag a change.
    connect(m_pDecimals, &QComboBox::activated, this, [this](int i) {
        m_nDecimals = i;
        m_bDecimalsChanged = true;
        ApplyToObjects(m_pObjects);
    });
    connect(m_pRounding, &QComboBox::activated, this, [this](int i) {
        m_nRounding = i;
        m_bRoundingChanged = true;
        ApplyToObjects(m_pObjects);
    });
    // The state is toggled in the member and then shown, so the box's own click cycle does not
    // matter. A mixed -1 becomes 1, and from there clicks alternate between 0 and 1.
    connect(m_pThousands, &QCheckBox::clicked, this, [this] {
        m_nThousands = m_nThousands == 1 ? 0 : 1;
        ShowCheck(m_pThousands, m_nThousands);
        m_bThousandsChanged = true;
        ApplyToObjects(m_pObjects);
    });
    connect(m_pCurrency, &QCheckBox::clicked, this, [this] {
        m_nCurrencyShown = m_nCurrencyShown == 1 ? 0 : 1;
        ShowCheck(m_pCurrency, m_nCurrencyShown);
        m_pCurrencyKind->setEnabled(m_nCurrencyShown == 1);
        m_bCurrencyShownChanged = true;
        ApplyToObjects(m_pObjects);
    });
    // Unlike activated, currentRowChanged also fires when code moves the row. The m_bLoaded test
    // ignores that during the first load, and ShowValues blocks the signal.
    connect(m_pCurrencyKind, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_bLoaded)
            return;
        m_nCurrencyKind = row;
        m_bCurrencyKindChanged = true;
        ApplyToObjects(m_pObjects);
    });
}

// Objects are read only the first time. With values already loaded, the new controls are filled
// from the members, which keeps what the user has set.
BOOL CPropTextCalcPage::OnInitDialog()
{
    BuildControls();
    if (!m_bLoaded) {
        LoadFromObjects(SheetObjects());
        m_bLoaded = TRUE;
    } else {
        FillFieldList(m_pObjects);
        FillCurrencyList();
        ShowValues();
    }
    return TRUE;
}

void CPropTextCalcPage::FillCurrencyList()
{
    m_pCurrencyKind->clear();
    m_pCurrencyKind->addItems({QStringLiteral("¥1234"), QStringLiteral("$1234"), QStringLiteral("￡1234")});
}

void CPropTextCalcPage::FillFieldList(CDrawObjPtrList* pList)
{
    m_pFields->clear();
    CLayboardDoc* doc = Document();
    if (!doc || !pList)
        return;
    // Every field that refers to the page's objects, directly or through
    // other fields, is left out: choosing it would make a cycle.
    QSet<int> excluded;
    for (CDrawObj* o : *pList)
        excluded.insert(o->m_nFieldNo);
    // Repeats until a pass adds nothing, because a field may refer to one found later. If the page
    // edits n1, with n2 = n1+1 and n3 = n2*2, both n2 and n3 end up excluded, whatever their order
    // in the document.
    for (bool grew = true; grew;) {
        grew = false;
        for (CDrawObj* o : doc->GetObjects())
            if (o->m_nKind == kindText && !excluded.contains(o->m_nFieldNo) &&
                references(o->m_strExpression).intersects(excluded)) {
                excluded.insert(o->m_nFieldNo);
                grew = true;
            }
    }
    CObjectView* view = doc->GetView();
    for (CDrawObj* o : doc->GetObjects()) {
        auto* text = dynamic_cast<CDrawRect*>(o);
        if (!text || o->m_nKind != kindText || excluded.contains(o->m_nFieldNo) || (view && view->IsSelected(o, FALSE)))
            continue;
        const int k = o->m_nFieldNo;
        const QString digits = QString::number(k);
        // Pads so the names line up: field 7 gets four spaces, field 123 gets two, and longer
        // numbers keep at least one.
        const QString pad(qMax(1, 5 - int(digits.size())), u' ');
        auto* item = new QListWidgetItem(QStringLiteral("[%1]%2n%1 =%3").arg(digits, pad).arg(text->GetTextValue(), 0, 'f', 3));
        item->setData(Qt::UserRole, k);
        int row = 0;
        // Insertion sort by field number, as the document's object order need not follow it.
        while (row < m_pFields->count() && m_pFields->item(row)->data(Qt::UserRole).toInt() <= k)
            ++row;
        m_pFields->insertItem(row, item);
    }
}

// Takes the first object's values as the start and compares the whole list with them. The list is
// kept by pointer and not copied, so it must outlive the page's use of it.
void CPropTextCalcPage::LoadFromObjects(CDrawObjPtrList* pList)
{
    if (!pList || pList->isEmpty())
        return;
    m_pObjects = pList;
    m_pFieldButton->setEnabled(pList->size() == 1);
    FillFieldList(pList);
    FillCurrencyList();
    auto* first = dynamic_cast<CDrawRect*>(pList->first());
    if (!first)
        return;
    m_strExpression = first->m_strExpression;
    m_nDecimals = first->m_nDecimals;
    m_nRounding = first->m_nRoundMode;
    m_nThousands = first->m_bThousands ? 1 : 0;
    m_nCurrencyShown = first->m_bCurrency ? 1 : 0;
    m_nCurrencyKind = first->m_nCurrency;
    m_nFieldNo = first->m_nFieldNo;
    // A setting that differs becomes -1, which matches no valid value and so stays mixed for the
    // rest of the list. Differing expressions become empty; the comparison ignores case.
    for (CDrawObj* o : *pList) {
        auto* r = dynamic_cast<CDrawRect*>(o);
        if (!r)
            continue;
        if (r->m_strExpression.compare(m_strExpression, Qt::CaseInsensitive) != 0)
            m_strExpression.clear();
        if (r->m_nDecimals != m_nDecimals)
            m_nDecimals = -1;
        if (r->m_nRoundMode != m_nRounding)
            m_nRounding = -1;
        if ((r->m_bThousands ? 1 : 0) != m_nThousands)
            m_nThousands = -1;
        if ((r->m_bCurrency ? 1 : 0) != m_nCurrencyShown)
            m_nCurrencyShown = -1;
        if (r->m_nCurrency != m_nCurrencyKind)
            m_nCurrencyKind = -1;
    }
    m_pLabel->setText(pList->size() == 1 ? QStringLiteral("<n%1>").arg(m_nFieldNo) : QStringLiteral("<n#>"));
    m_pValue->clear();
    ShowValues();
    // Cleared last, so values that were merely loaded are not written back as edits.
    m_bFieldNoChanged = m_bExprChanged = m_bDecimalsChanged = m_bRoundingChanged = false;
    m_bThousandsChanged = m_bCurrencyShownChanged = m_bCurrencyKindChanged = false;
}

// Copies the members to the controls. Values out of range, including the mixed -1, leave a list
// with no choice.
void CPropTextCalcPage::ShowValues()
{
    m_pExpr->setText(m_strExpression);
    m_pDecimals->setCurrentIndex(m_nDecimals >= 0 && m_nDecimals <= 4 ? m_nDecimals : -1);
    m_pRounding->setCurrentIndex(m_nRounding >= 0 && m_nRounding <= 2 ? m_nRounding : -1);
    ShowCheck(m_pThousands, m_nThousands);
    ShowCheck(m_pCurrency, m_nCurrencyShown);
    {
        const QSignalBlocker block(m_pCurrencyKind);
        m_pCurrencyKind->setCurrentRow(m_nCurrencyKind >= 0 && m_nCurrencyKind <= 2 ? m_nCurrencyKind : -1);
    }
    // The kind can be picked only when the currency sign is on for the whole list; a mixed state
    // disables it too.
    m_pCurrencyKind->setEnabled(m_nCurrencyShown == 1);
}

// The common end of the keypad and field-list edits.
void CPropTextCalcPage::SetExpression(const QString& expression)
{
    m_strExpression = expression;
    ShowValues();
    OnExpressionChanged();
}

void CPropTextCalcPage::OnExpressionChanged()
{
    m_bExprChanged = true;
    // Must be set before ApplyToObjects, which skips the expression while the sheet says the text
    // was edited last.
    if (CDrawTextPropSheet* sheet = TextSheet())
        sheet->m_nLastEdited = 2;
    ApplyToObjects(m_pObjects);
}

void CPropTextCalcPage::OnAddValue()
{
    const QString value = m_pValue->text();
    const int type = GetLastTokenType(m_strExpression);
    // A value after ")" would make two operands in a row.
    if (value.isEmpty() || (type == 3 && m_strExpression.endsWith(u')')))
        return;
    // A new value replaces a number or field at the end: "n1+5" with 8 entered becomes "n1+8".
    // After an operator it is appended.
    QString e = type == 1 || type == 2 ? DropLastToken(m_strExpression) : m_strExpression;
    m_pValue->clear();
    SetExpression(e + value);
}

void CPropTextCalcPage::OnOperator(QChar op)
{
    const int type = GetLastTokenType(m_strExpression);
    // An operator needs a left operand, so it is refused at the start and straight after "(". This
    // includes a minus sign.
    if (type == 0 || (type == 3 && m_strExpression.endsWith(u'(')))
        return;
    QString e = m_strExpression;
    if (type == 3 && !e.endsWith(u')')) {
        // A number ending in a point keeps its digits; an operator is replaced.
        const QString token = GetLastToken(e);
        // "3+" followed by * becomes "3*", while "12." followed by + becomes "12+".
        e = token.size() > 1 && token.endsWith(u'.') ? e.left(e.size() - 1) : DropLastToken(e);
    }
    SetExpression(e + op);
}

void CPropTextCalcPage::OnOpenParen()
{
    const int type = GetLastTokenType(m_strExpression);
    // An opening parenthesis after a number, a field or ")" would lack an operator between the two
    // operands.
    if (type == 1 || type == 2 || (type == 3 && m_strExpression.endsWith(u')')))
        return;
    SetExpression(m_strExpression + u'(');
}

void CPropTextCalcPage::OnCloseParen()
{
    const int type = GetLastTokenType(m_strExpression);
    // Needs a complete operand before it and an unmatched "(". "(n1+2" may be closed; "(n1+" may
    // not, nor may "(n1+2)" a second time.
    if (type == 0 || (type == 3 && !m_strExpression.endsWith(u')')) ||
        m_strExpression.count(u')') >= m_strExpression.count(u'('))
        return;
    SetExpression(m_strExpression + u')');
}

void CPropTextCalcPage::OnAddField(int nFieldNo)
{
    const int type = GetLastTokenType(m_strExpression);
    if (type == 3 && m_strExpression.endsWith(u')'))
        return;
    // As with a typed value, the picked field replaces a trailing number or field: "n1+5" with
    // field 3 becomes "n1+n3".
    const QString e = type == 1 || type == 2 ? DropLastToken(m_strExpression) : m_strExpression;
    SetExpression(e + QStringLiteral("n%1").arg(nFieldNo));
}

void CPropTextCalcPage::OnBack()
{
    SetExpression(DropLastToken(m_strExpression));
}

void CPropTextCalcPage::OnClear()
{
    SetExpression(QString());
}

// A number identifies one field, so it can be changed only for a lone object. Cancelling or
// keeping the old number leaves everything as it was.
void CPropTextCalcPage::OnFieldNumber()
{
    if (!m_pObjects || m_pObjects->size() != 1)
        return;
    CFieldNumberDlg dlg(m_pObjects->first(), this);
    dlg.m_nOldNo = dlg.m_nNewNo = m_nFieldNo;
    if (dlg.DoModal() != IDOK || dlg.m_nNewNo == m_nFieldNo)
        return;
    m_nFieldNo = dlg.m_nNewNo;
    m_bFieldNoChanged = true;
    m_pLabel->setText(QStringLiteral("<n%1>").arg(m_nFieldNo));
    ShowValues();
    ApplyToObjects(m_pObjects);
}

// Coming here after the text was edited empties the page's expression, as an object takes its
// content from one or the other. The objects are not touched until the next apply.
BOOL CPropTextCalcPage::OnSetActive()
{
    CDrawTextPropSheet* sheet = TextSheet();
    if (sheet && (sheet->m_nLastEdited == 1 || sheet->m_nLastEdited == 0) && !m_strExpression.isEmpty()) {
        m_strExpression.clear();
        m_bExprChanged = true;
        ShowValues();
    }
    return TRUE;
}

// Writes only flagged settings, so objects in a mixed selection keep the values the user did not
// change. Before loading, or with an empty list, it returns with the flags intact.
void CPropTextCalcPage::ApplyToObjects(CDrawObjPtrList* pList)
{
    if (!m_bLoaded || !pList || pList->isEmpty())
        return;
    CLayboardDoc* doc = Document();
    // The document is told first, while the object still holds the old number. m_bFieldNoChanged
    // is not cleared afterwards; comparing the numbers stops a second renumbering.
    if (pList->size() == 1 && m_bFieldNoChanged && pList->first()->m_nFieldNo != m_nFieldNo) {
        if (doc)
            doc->RenumberField(pList->first()->m_nFieldNo, m_nFieldNo);
        pList->first()->m_nFieldNo = m_nFieldNo;
    }
    const int lastEdited = TextSheet() ? TextSheet()->m_nLastEdited : -1;
    for (CDrawObj* o : *pList) {
        auto* obj = dynamic_cast<CDrawRect*>(o);
        if (!obj)
            continue;
        obj->Invalidate();
        // An expression replaces the object's own text, which is therefore emptied. Without a text
        // sheet lastEdited is -1 and the expression is written.
        if (lastEdited != 1 && lastEdited != 0 && m_bExprChanged) {
            obj->m_strExpression = m_strExpression;
            obj->SetText(WString(), FALSE);
            obj->m_nColumn = 0;
        }
        if (m_bDecimalsChanged && m_nDecimals >= 0)
            obj->m_nDecimals = m_nDecimals;
        if (m_bRoundingChanged && m_nRounding >= 0)
            obj->m_nRoundMode = m_nRounding;
        if (m_bCurrencyShownChanged && m_nCurrencyShown >= 0)
            obj->m_bCurrency = m_nCurrencyShown == 1;
        // Needs no test for -1: the click handler has set 0 or 1 before it raises the flag.
        if (m_bThousandsChanged)
            obj->m_bThousands = m_nThousands == 1;
        if (m_bCurrencyKindChanged && m_nCurrencyKind >= 0)
            obj->m_nCurrency = m_nCurrencyKind;
        // The references steer the recalculation: kept in step with the
        // expression of every object, not only a lone one.
        obj->ParseExpression();
        obj->RecalcLayout();
    }
    // Runs once after the loop, when every object's references have been parsed; inside the loop,
    // fields could be computed from stale ones.
    if (doc)
        doc->Recalculate(FALSE);
    m_bExprChanged = m_bDecimalsChanged = m_bRoundingChanged = false;
    m_bThousandsChanged = m_bCurrencyShownChanged = m_bCurrencyKindChanged = false;
}

// Writes what is still flagged, then marks the objects for calculation. An empty expression, which
// also stands for differing ones, leaves the marks alone.
void CPropTextCalcPage::OnOK()
{
    ApplyToObjects(m_pObjects);
    if (m_strExpression.isEmpty() || !m_pObjects)
        return;
    for (CDrawObj* o : *m_pObjects) {
        o->m_bCalcPending = TRUE;
        o->m_bCalcPendingNext = TRUE;
        o->ParseExpression();
    }
}

// ---------------------------------------------------------------- field-number dialog

CFieldNumberDlg::CFieldNumberDlg(CDrawObj* pObj, QWidget* pParent) : QDialog(pParent), m_pObj(pObj)
{
    setObjectName(QStringLiteral("291"));
    setWindowTitle(QStringLiteral("ﾌｨｰﾙﾄﾞ情報の変更"));
    auto* grid = new QGridLayout(this);
    m_pOld = named(new QLabel(this), 1008);
    m_pNew = named(new QLineEdit(this), 1009);
    grid->addWidget(new QLabel(QStringLiteral("古い番号 :"), this), 0, 0);
    grid->addWidget(m_pOld, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("新い番号 :"), this), 1, 0);
    grid->addWidget(m_pNew, 1, 1);
    auto* ok = named(new QPushButton(QStringLiteral("変更"), this), 1);
    ok->setDefault(true);
    auto* cancel = named(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The old number is a label and is only ever filled, never read back. The new number is fetched
// before its range is checked.
void CFieldNumberDlg::DoDataExchange(CDataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate)
        m_pOld->setText(QString::number(m_nOldNo));
    DDX_Text(pDX, m_pNew, m_nNewNo);
    DDV_MinMaxInt(pDX, m_nNewNo, 1, kMaxFieldNo);
}

// The caller sets m_nOldNo and m_nNewNo beforehand, since they are copied to the controls here.
int CFieldNumberDlg::DoModal()
{
    UpdateData(this, FALSE);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Accepts the number only if it is in range and no other text object of the document has it;
// otherwise the dialog stays open for another try.
void CFieldNumberDlg::OnOK()
{
    UpdateData(this, TRUE);
    if (m_nNewNo < 1 || m_nNewNo > kMaxFieldNo)
        return;
    bool used = false;
    if (auto* doc = m_pObj ? dynamic_cast<CLayboardDoc*>(m_pObj->m_pDocument) : nullptr)
        for (CDrawObj* o : doc->GetObjects())
            used = used || (o != m_pObj && o->m_nKind == kindText && o->m_nFieldNo == m_nNewNo);
    // The object itself was left out of the search, so its current number is accepted and
    // OnFieldNumber then treats it as no change.
    if (!used) {
        QDialog::accept();
        return;
    }
    AfxMessageBox(IDS_FIELDNO_USED, MB_OK | MB_ICONEXCLAMATION);
    m_pNew->setFocus();
    m_pNew->selectAll();
}
