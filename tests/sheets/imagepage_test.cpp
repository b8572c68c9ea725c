// The image page on a selection of image objects, its colour picker, the
// picture dialog of a new image object, and the preview statics' pixels.
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include "image/imagefitstatic.h"
#include "objects/imagelib.h"
#include "objects/kdrawimg.h"
#include "platform/archive.h"
#include "platform/colorstatic.h"
#include "platform/dc.h"
#include "sheets/imageobjfiledlg.h"
#include "sheets/imagezoomstatic.h"
#include "sheets/propimagepage.h"
#include "sheets/transcolordlg.h"
#include "sheettest.h"
#include "tests/common/modal.h"
#include "view/mousetool.h"

namespace {

// Follows image settings from the widgets into CKDrawImg objects, and pictures from files into
// previews and stored records. The fixture builds objects with known pictures and keeps its files
// in a temporary directory. Many pictures carry coordinates in their colours or differ in width,
// so a colour or a width read back tells which pixel or picture arrived. A modal dialog blocks its
// caller, so its handler is queued with OnNextModal before the call or click that opens it.
constexpr QRgb kGrey = 0xFFC8C8C8;  // the fit static's ground

// Every pixel its own colour: red by column, green by row.
QImage Gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Up to 256 x 256 the colour names the pixel: (33, 21) gives 33,21,90. Beyond that the values
    // wrap, so column 300 has the red of column 44.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    return img;
}

QImage Filled(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

class ImagePageTest : public SheetTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR))); }

    CKDrawImg* AddImage(const CRect& r, int shape, BOOL trans, COLORREF key, const QImage& picture = Gradient(40, 30))
    {
        auto* obj = new CKDrawImg(r, doc.get());
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return the object.
        EXPECT_TRUE(doc->AddObject(obj));
        obj->m_nClipShape = shape;
        obj->m_bTrans = trans;
        obj->m_crTransparent = key;
        EXPECT_TRUE(obj->m_image.CreateFromBitmap(picture, 96, 96));
        return obj;
    }
    void SelectInOrder(std::initializer_list<CDrawObj*> objects)
    {
        // Selecting null clears what earlier steps left; TRUE then adds each object to the
        // selection in the order given.
        view->Select(nullptr, FALSE);
        for (CDrawObj* o : objects)
            view->Select(o, TRUE);
    }
    QString SaveBmp(const QImage& img, const QString& name)
    {
        const QString path = files.filePath(name);
        EXPECT_TRUE(img.save(path, "BMP"));
        return path;
    }
    // Types the file's path into the open file dialog's name box, as a
    // person may, and confirms it.
    static void Choose(QWidget* w, const QString& path)
    {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        // This is the object name that Qt's own, non-native file dialog gives its name box.
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        // Setting the text from code does not count as an edit by the user, so the signal that a
        // preview listens to is sent by hand.
        emit dlg->currentChanged(path);
        // QFileDialog declares accept() protected while QDialog has it public. The call is
        // virtual, so the dialog's own override still runs.
        static_cast<QDialog*>(dlg)->accept();
    }
    static void Activate(QComboBox* combo, int index)
    {
        // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user,
        // so the signal is added here.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    QTemporaryDir files;
};

} // namespace

TEST_F(ImagePageTest, DifferingShapesSurviveOkAndTheMixedBoxIsSetByOneClickInOneUndoStep)
{
    CKDrawImg* a = AddImage(CRect(10, 10, 110, 80), clipHeart, TRUE, RGB(1, 2, 3));
    CKDrawImg* b = AddImage(CRect(200, 10, 300, 80), clipEllipse, FALSE, RGB(4, 5, 6));
    SelectInOrder({a, b});
    doc->SetModifiedFlag(FALSE);
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        // An index of -1 and a half-checked box stand for values that differ: heart against
        // ellipse, TRUE against FALSE. The colour stays disabled while the box is mixed.
        EXPECT_EQ(Find<QComboBox>(s, 1315)->currentIndex(), -1);
        EXPECT_EQ(Find<QCheckBox>(s, 1291)->checkState(), Qt::PartiallyChecked);
        EXPECT_FALSE(Find<QWidget>(s, 1318)->isEnabled());
        // Several objects show no picture.
        EXPECT_FALSE(Find<QWidget>(s, 1238)->isVisible());
        // The sheet's apply button serves as the 全般 button here and is enabled before anything has
        // changed.
        EXPECT_EQ(s->ApplyButton()->text(), QStringLiteral("全般"));
        EXPECT_TRUE(s->ApplyButton()->isEnabled());
        Click(s, 1291);
        EXPECT_EQ(Find<QCheckBox>(s, 1291)->checkState(), Qt::Checked);
        EXPECT_TRUE(Find<QWidget>(s, 1318)->isEnabled());
        Click(s, 1);
    });
    EXPECT_EQ(caption, QStringLiteral("画像ｵﾌﾞｼﾞｪｸﾄ属性設定"));
    // The shape box was left at -1, so OK writes no shape and each object keeps its own.
    EXPECT_EQ(a->m_nClipShape, clipHeart);
    EXPECT_EQ(b->m_nClipShape, clipEllipse);
    EXPECT_TRUE(a->m_bTrans);
    EXPECT_TRUE(b->m_bTrans);
    // The colours were not touched.
    EXPECT_EQ(a->m_crTransparent, RGB(1, 2, 3));
    EXPECT_EQ(b->m_crTransparent, RGB(4, 5, 6));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(UndoCount(), 1);
    // Cancel writes and records nothing.
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) { Click(s, 1291); });
    // Both objects are transparent by now, so the click took the box off its checked state; b
    // still being TRUE shows that nothing was written.
    EXPECT_TRUE(b->m_bTrans);
    EXPECT_EQ(UndoCount(), 1);
    doc->OnEditUndo();
    // Undo gives each object its own former value back, so b returns to FALSE while a stays TRUE.
    EXPECT_FALSE(b->m_bTrans);
    EXPECT_TRUE(a->m_bTrans);
}

TEST_F(ImagePageTest, ColourOnlyChangeReachesTheTransparentObjectsOnly)
{
    CKDrawImg* a = AddImage(CRect(10, 10, 110, 80), clipNone, TRUE, RGB(1, 2, 3));
    CKDrawImg* b = AddImage(CRect(200, 10, 300, 80), clipNone, FALSE, RGB(4, 5, 6));
    CKDrawImg* c = AddImage(CRect(10, 100, 110, 180), clipNone, TRUE, RGB(7, 8, 9));
    CDrawObjPtrList list;
    list << a << b << c;
    // The page works here without its sheet, so the test makes the calls itself, in order:
    // initialise, load, change, apply.
    CPropImagePage page;
    page.OnInitDialog();
    page.LoadFromObjects(&list);
    // -1 means mixed: a and c are transparent, b is not. The flag is left mixed, so whether an
    // object takes the new colour depends on its own flag.
    EXPECT_EQ(page.m_nTrans, -1);
    OnNextModal([](QWidget* w) {
        auto* colours = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(colours, nullptr);
        colours->setCurrentColor(QColor(250, 10, 20));
        colours->accept();
    });
    page.OnColorClicked();
    page.ApplyToObjects(&list);
    EXPECT_EQ(a->m_crTransparent, RGB(250, 10, 20));
    EXPECT_EQ(b->m_crTransparent, RGB(4, 5, 6));
    EXPECT_EQ(c->m_crTransparent, RGB(250, 10, 20));
    EXPECT_FALSE(b->m_bTrans);
}

TEST_F(ImagePageTest, StarPointsAreHeldToFiveToTen)
{
    CKDrawImg* a = AddImage(CRect(10, 10, 110, 80), clipDiamond, FALSE, RGB(1, 2, 3));
    SelectInOrder({a});
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        auto* points = Find<QLineEdit>(s, 1316);
        // The object starts as a diamond, which has no points to set; choosing the star enables
        // the box.
        EXPECT_FALSE(points->isEnabled());
        // One object previews its own picture.
        EXPECT_TRUE(Find<QWidget>(s, 1238)->isVisible());
        Activate(Find<QComboBox>(s, 1315), clipStar);
        EXPECT_TRUE(points->isEnabled());
        // Out-of-range input is moved to the nearer limit in the box itself: 12 becomes 10 and 3
        // becomes 5. The 7 comes last and is the value that OK stores.
        for (auto [typed, shown] : {std::pair{"12", "10"}, std::pair{"3", "5"}, std::pair{"7", "7"}}) {
            Type(points, QString::fromLatin1(typed));
            EXPECT_EQ(points->text(), QString::fromLatin1(shown)) << typed;
        }
        Click(s, 1);
    });
    EXPECT_EQ(a->m_nClipShape, clipStar);
    EXPECT_EQ(a->m_nStarPoints, 7);
}

// The colour picked in the picker is the picture's own pixel, and a BMP
// chosen as the new picture is stored as BMP.
TEST_F(ImagePageTest, PickedColourIsThePicturesPixelAndANewBmpStaysBmp)
{
    CKDrawImg* a = AddImage(CRect(10, 10, 110, 80), clipNone, FALSE, RGB(1, 2, 3));
    SelectInOrder({a});
    const QString bmp = SaveBmp(Gradient(60, 50), QStringLiteral("new.bmp"));
    QString rgb;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        OnNextModal([&](QWidget* w) { Choose(w, bmp); });
        Click(s, 1237);
        Click(s, 1291);
        OnNextModal([&](QWidget* w) {
            auto* view = ById<CImageZoomStatic>(w, 1325);
            ASSERT_NE(view, nullptr);
            // At the opening zoom and with no scrolling, a point in the view is the same point in
            // the picture, so (33, 21) has to give 33,21,90.
            QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(33, 21));
            // The label ids do not run in colour order: 1106 is red, 1108 green and 1107 blue.
            rgb = ById<QLabel>(w, 1106)->text() + u',' + ById<QLabel>(w, 1108)->text() + u',' +
                  ById<QLabel>(w, 1107)->text();
            ById<QPushButton>(w, IDOK)->click();
        });
        Click(s, 1329);
        EXPECT_EQ(Find<CColorStatic>(s, 1318)->m_color, RGB(33, 21, 90));
        Click(s, 1);
    });
    EXPECT_EQ(rgb, QStringLiteral("33,21,90"));
    EXPECT_TRUE(a->m_bTrans);
    EXPECT_EQ(a->m_crTransparent, RGB(33, 21, 90));
    // The new picture is 60 wide and the old one 40, so the width proves the exchange.
    EXPECT_EQ(a->m_image.GetWidth(), 60);
    EXPECT_EQ(a->m_image.GetType(), imageBmp);
}

TEST_F(ImagePageTest, PickerZoomButtonsScrollBarsAndPickAtEveryZoom)
{
    CImage small;
    ASSERT_TRUE(small.CreateFromBitmap(Gradient(50, 40), 96, 96));
    CTransColorDlg dlg(&small);
    OnNextModal([&](QWidget* w) {
        auto* in = ById<QPushButton>(w, 1439);
        auto* out = ById<QPushButton>(w, 1440);
        // The zoom goes through 1.0, 1.5 and 2.0. At either end the button leading further is
        // disabled, and the 50 x 40 picture needs no scroll bars.
        EXPECT_TRUE(in->isEnabled());
        EXPECT_FALSE(out->isEnabled());
        EXPECT_FALSE(ById<QScrollBar>(w, 1065)->isVisible());
        EXPECT_FALSE(ById<QScrollBar>(w, 1066)->isVisible());
        in->click();
        EXPECT_EQ(dlg.m_dZoom, 1.5);
        EXPECT_TRUE(in->isEnabled());
        EXPECT_TRUE(out->isEnabled());
        in->click();
        EXPECT_EQ(dlg.m_dZoom, 2.0);
        EXPECT_FALSE(in->isEnabled());
        out->click();
        out->click();
        EXPECT_EQ(dlg.m_dZoom, 1.0);
        EXPECT_FALSE(out->isEnabled());
        ById<QPushButton>(w, IDCANCEL)->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    // A picture larger than the frame scrolls; at each zoom the colour picked
    // under a point is the one shown there.
    CImage large;
    ASSERT_TRUE(large.CreateFromBitmap(Gradient(500, 450), 96, 96));
    CTransColorDlg big(&large);
    OnNextModal([&](QWidget* w) {
        auto* hbar = ById<QScrollBar>(w, 1066);
        auto* vbar = ById<QScrollBar>(w, 1065);
        EXPECT_TRUE(hbar->isVisible());
        EXPECT_TRUE(vbar->isVisible());
        auto* view = ById<CImageZoomStatic>(w, 1325);
        // The page step is the visible width, so at the maximum the view ends exactly at the
        // picture's right edge.
        EXPECT_EQ(hbar->maximum() + hbar->pageStep(), 500);
        // An arrow moves by a hundredth of the picture's width.
        hbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(hbar->value(), 5);
        EXPECT_EQ(view->m_ptScroll.x, 5);
        vbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // A page step moves by a tenth of the height: 450 / 10 = 45.
        EXPECT_EQ(vbar->value(), 45);
        for (int zoom = 0; zoom < 3; ++zoom) {
            // Grabbed anew at each zoom, before the clicks. Neighbouring columns of the gradient
            // differ in red, so a pick that lands one column off is noticed.
            const QImage shown = view->grab().toImage();
            for (QPoint p : {QPoint(1, 1), QPoint(7, 3), QPoint(101, 55), QPoint(150, 200)}) {
                QTest::mouseClick(view, Qt::LeftButton, {}, p);
                const QRgb c = shown.pixel(p);
                EXPECT_EQ(big.m_crColor, RGB(qRed(c), qGreen(c), qBlue(c))) << zoom << " " << p.x() << "," << p.y();
            }
            // The third click comes at zoom 2.0, where the button is disabled, and does nothing.
            ById<QPushButton>(w, 1439)->click();
        }
        ById<QPushButton>(w, IDOK)->click();
    });
    EXPECT_EQ(big.DoModal(), IDOK);
}

TEST_F(ImagePageTest, FitStaticStretchesOrKeepsTheAspectClipsAndLeavesTheKeyOut)
{
    CImageFitStatic fit;
    // Red with a blue band at the right: 40 x 20.
    QImage picture = Filled(40, 20, qRgb(255, 0, 0));
    // The band covers columns 30 to 39 of 40, so stretched to 100 pixels it begins at x = 75.
    for (int y = 0; y < 20; ++y)
        for (int x = 30; x < 40; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(fit.m_image.CreateFromBitmap(picture, 96, 96));
    auto draw = [&] {
        QImage img(100, 100, QImage::Format_RGB32);
        // White is neither the ground nor a picture colour, so a spot that Draw leaves unpainted
        // fails its case.
        img.fill(Qt::white);
        CImageDC dc(&img);
        fit.Draw(&dc, CRect(0, 0, 100, 100));
        return img;
    };
    // The diamond holds the points whose distances from the middle in x and y add up to 50 at
    // most: (5, 50) gives 45 and is picture, (20, 80) gives 60 and is ground.
    struct Case {
        BOOL keep, trans;
        int shape;
        QPoint at;
        QRgb expected;
    } cases[] = {
        {FALSE, FALSE, clipNone, {50, 5}, qRgb(255, 0, 0)},
        {FALSE, FALSE, clipNone, {95, 95}, qRgb(0, 0, 255)},
        // 40 x 20 keeps its aspect in 100 x 50, 25 pixels from the top.
        {TRUE, FALSE, clipNone, {50, 20}, kGrey},
        {TRUE, FALSE, clipNone, {50, 27}, qRgb(255, 0, 0)},
        {TRUE, FALSE, clipNone, {50, 80}, kGrey},
        // The key colour lets the ground through.
        {FALSE, TRUE, clipNone, {95, 50}, kGrey},
        {FALSE, TRUE, clipNone, {20, 50}, qRgb(255, 0, 0)},
        // A diamond: the corners are ground, the middle and the edges'
        // midpoints are picture.
        {FALSE, FALSE, clipDiamond, {5, 5}, kGrey},
        {FALSE, FALSE, clipDiamond, {5, 50}, qRgb(255, 0, 0)},
        {FALSE, FALSE, clipDiamond, {50, 50}, qRgb(255, 0, 0)},
        {FALSE, FALSE, clipDiamond, {20, 80}, kGrey},
        // A five-point star: the top tip, not the top corners.
        {FALSE, FALSE, clipStar, {50, 8}, qRgb(255, 0, 0)},
        {FALSE, FALSE, clipStar, {20, 10}, kGrey},
    };
    for (const Case& c : cases) {
        fit.m_bKeepAspect = c.keep;
        fit.m_bTrans = c.trans;
        // The key is blue in all cases but counts only with trans set; without it the blue at (95,
        // 95) is drawn.
        fit.m_crTrans = RGB(0, 0, 255);
        fit.m_nShape = c.shape;
        fit.m_nPoints = 5;
        EXPECT_EQ(draw().pixel(c.at), c.expected) << c.keep << c.trans << c.shape << " " << c.at.x() << "," << c.at.y();
    }
    // The star of the last case is still set and covers the middle, so grey there means that the
    // picture itself is gone.
    fit.Clear();
    EXPECT_EQ(draw().pixel(50, 50), kGrey);
}

// An image object drawn with the mouse asks for its picture; confirmed, the
// object stays with its BMP picture and its creation is one undo step.
TEST_F(ImagePageTest, ImageDrawnWithTheMouseKeepsItsPictureAfterTheFileDialog)
{
    // The widths 30 and 40 tell the preview checks which of the two files is loaded.
    const QString bmp = SaveBmp(Filled(30, 20, qRgb(0, 200, 0)), QStringLiteral("drawn.bmp"));
    const QString other = SaveBmp(Filled(40, 10, qRgb(0, 0, 200)), QStringLiteral("typed.bmp"));
    // The new object asks for its picture through these services, so they are in place before the
    // drag begins.
    SetObjectServices(GetSheetServices());
    view->m_bActive = TRUE;
    SetCurrentTool(toolImage);
    OnNextModal([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("画像"));
        EXPECT_EQ(ById<QComboBox>(w, 1087)->currentText(), QStringLiteral("なし"));
        EXPECT_FALSE(ById<QWidget>(w, 1088)->isEnabled());
        EXPECT_FALSE(ById<QWidget>(w, 1155)->isEnabled());
        // The preview follows the selection; the star asks for its points.
        auto* dlg = dynamic_cast<CImageObjFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        // The name box starts empty; the preview follows the list, and a path
        // typed into the name box as a click on the file would.
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QString());
        emit dlg->currentChanged(other);
        EXPECT_EQ(dlg->m_pPreview->m_image.GetWidth(), 40);
        // Only the bare file name is typed below, so the dialog must already be in the file's
        // directory to find it.
        dlg->setDirectory(QFileInfo(bmp).absolutePath());
        name->setFocus();
        QTest::keyClicks(name, QFileInfo(bmp).fileName());
        EXPECT_EQ(dlg->m_pPreview->m_image.GetWidth(), 30);
        // (The name box's completion list may have opened meanwhile.)
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        Activate(ById<QComboBox>(w, 1087), clipStar);
        EXPECT_TRUE(ById<QWidget>(w, 1088)->isEnabled());
        Type(ById<QLineEdit>(w, 1088), QStringLiteral("8"));
        Click(w, 1154);
        EXPECT_TRUE(ById<QWidget>(w, 1155)->isEnabled());
        Choose(w, bmp);
    });
    QWidget* vp = view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(vp, QPoint(100, 90));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(150, 120));
    // Taken back before the first ASSERT, since a failing one leaves the function and would skip
    // this.
    SetObjectServices(nullptr);
    // Fatal on purpose: first() must not be called on an empty list.
    ASSERT_EQ(doc->GetObjects().size(), 1);
    auto* obj = dynamic_cast<CKDrawImg*>(doc->GetObjects().first());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->m_image.GetWidth(), 30);
    EXPECT_EQ(obj->m_image.GetType(), imageBmp);
    EXPECT_EQ(obj->m_nClipShape, clipStar);
    EXPECT_EQ(obj->m_nStarPoints, 8);
    EXPECT_TRUE(obj->m_bTrans);
    EXPECT_EQ(UndoCount(), 1);
}

// An object whose JPEG picture came from the document keeps the file's bytes
// only while unchanged: a new picture from the page is what is stored.
TEST_F(ImagePageTest, NewPictureReplacesTheBytesKeptFromTheDocument)
{
    // Returns the bytes an image writes into an archive. Flush comes before the return, so that
    // whatever the archive still holds is in the array.
    auto record = [](CImage& image) {
        QByteArray data;
        CArchive ar(&data, CArchive::store);
        image.Serialize(ar);
        ar.Flush();
        return data;
    };
    CImage original;
    ASSERT_TRUE(original.CreateFromBitmap(Gradient(40, 30), 96, 96));
    // The type is set before the record is made, so the object below loads a JPEG record just as
    // it would from a document.
    original.SetType(imageJpeg);
    QByteArray bytes = record(original);
    CKDrawImg* a = AddImage(CRect(10, 10, 110, 80), clipNone, FALSE, RGB(1, 2, 3));
    {
        CArchive ar(&bytes, CArchive::load);
        a->m_image.Serialize(ar);
    }
    ASSERT_EQ(a->m_image.GetType(), imageJpeg);
    const QString jpeg = files.filePath(QStringLiteral("new.jpg"));
    ASSERT_TRUE(Filled(60, 50, qRgb(0, 160, 0)).save(jpeg, "JPG"));
    SelectInOrder({a});
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        OnNextModal([&](QWidget* w) { Choose(w, jpeg); });
        Click(s, 1237);
        Click(s, 1);
    });
    // Storing and reading back is the real check: had the kept bytes been written again, the width
    // would come out as 40, not 60.
    QByteArray stored = record(a->m_image);
    CImage reread;
    CArchive ar(&stored, CArchive::load);
    reread.Serialize(ar);
    EXPECT_EQ(reread.GetType(), imageJpeg);
    EXPECT_EQ(reread.GetWidth(), 60);
}

// The picture dialog holds the star points to 5..10 on OK and keeps its
// settings on Cancel.
TEST_F(ImagePageTest, PictureDialogRefusesPointsOutOfRange)
{
    // Unlike the property page, which corrects 12 to 10, this dialog refuses the value with a
    // message and stays open.
    CImageObjDialogValues v;
    v.nClipShape = clipStar;
    v.nStarPoints = 6;
    OnNextModal([&](QWidget* w) {
        auto* points = ById<QLineEdit>(w, 1088);
        EXPECT_EQ(points->text(), QStringLiteral("6"));
        points->setText(QStringLiteral("12"));
        Choose(w, SaveBmp(Filled(10, 10, qRgb(1, 2, 3)), QStringLiteral("p.bmp")));
        EXPECT_TRUE(w->isVisible());
        // The refused OK left the dialog running, so it has to be closed here for the call below
        // to return.
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_FALSE(GetSheetServices()->RunImageObjDialog(&v));
    EXPECT_EQ(messages, QStringList{QStringLiteral("5 から 10 までの整数を入力してください。")});
    // The caller's value is still the 6 it passed in, not the 12 that was typed.
    EXPECT_EQ(v.nStarPoints, 6);
}
