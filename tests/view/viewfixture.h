#pragma once
// A layout document with a background image of coloured 20-pixel squares,
// shown in the layout view, either alone (a widget of a fixed client size,
// no scroll bars) or inside the whole main frame.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "objects/image.h"
#include "objects/drawrect.h"
#include "objects/kdrawrect.h"
#include "platform/cmdtarget.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "resources/resource.h"
#include "view/layboardview.h"
#include "view/programframe.h"
#include "view/toolnumber.h"
#include "tests/common/docfixture.h"

// The colour of image pixel (x, y): one colour per 20 x 20 square.
inline QRgb SquareColor(int x, int y)
{
    const int i = x / 20, j = y / 20;
    return qRgb((i * 37) % 200 + 40, (j * 53) % 200 + 40, ((i + j) * 29) % 200 + 40);
}

inline QImage SquaresImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    for (int y = 0; y < h; y += 20)
        for (int x = 0; x < w; x += 20)
            p.fillRect(x, y, 20, 20, QColor(SquareColor(x, y)));
    return img;
}

inline void GiveImage(CLayboardDoc* doc, int w, int h)
{
    ASSERT_TRUE(SetBackground(*doc, SquaresImage(w, h)));
}

inline CDrawRect* AddText(CLayboardDoc* doc, const CRect& r)
{
    auto* obj = new CDrawRect(r, doc);
    EXPECT_TRUE(doc->AddObject(obj));
    return obj;
}

// Records the areas the view's window paints.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_widget && e->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    // Paints what is pending and returns it.
    QRegion Flush()
    {
        region = QRegion();
        QApplication::processEvents();
        m_widget->repaint(QRegion());  // nothing more than what is pending
        QApplication::processEvents();
        return region;
    }
    QRegion region;

private:
    QWidget* m_widget;
};

class ProfileFixture : public ::testing::Test {
protected:
    void SetUp() override { SetProfileFile(m_dir.filePath(QStringLiteral("profile.ini"))); }
    void TearDown() override { SetProfileFile(QString()); }
    QTemporaryDir m_dir;
};

// The view alone, client area of a fixed size.
class LoneViewTest : public ProfileFixture {
protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        doc = std::make_unique<CLayboardDoc>();
        view = std::make_unique<CLayboardView>();
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        doc->AddView(view.get());
    }
    void TearDown() override
    {
        view.reset();
        doc.reset();
        ProfileFixture::TearDown();
    }
    void Show(int cw, int ch)
    {
        view->resize(cw, ch);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_EQ(view->GetClientRect(), CRect(0, 0, cw, ch));
        view->OnInitialUpdate();
    }
    std::unique_ptr<CLayboardDoc> doc;
    std::unique_ptr<CLayboardView> view;
};

// The active view alone over an 800 x 600 image, the select tool current;
// messages are noted and answered with `answer`.
class ActiveViewTest : public LoneViewTest {
protected:
    void SetUp() override
    {
        LoneViewTest::SetUp();
        GiveImage(doc.get(), 800, 600);
        Show(400, 300);
        view->m_bActive = TRUE;
        SetCurrentTool(toolSelect);
        SetMessageBoxHook([this](const QString& text, UINT) {
            messages.append(text);
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        SetCurrentTool(toolSelect);
        LoneViewTest::TearDown();
    }
    // The selection becomes the objects, selected in this order.
    void SelectInOrder(std::initializer_list<CDrawObj*> objects)
    {
        view->Select(nullptr, FALSE);
        for (CDrawObj* o : objects)
            view->Select(o, TRUE);
    }
    // Commands go the way a menu sends them: the view, then the document.
    void Run(UINT id)
    {
        CCmdUI ui(id);
        if (!view->OnCmdMsg(id, &ui))
            doc->OnCmdMsg(id, &ui);
        ASSERT_TRUE(ui.m_bEnabled) << id;
        if (!view->OnCmdMsg(id, nullptr)) {
            ASSERT_TRUE(doc->OnCmdMsg(id, nullptr)) << id;
        }
    }
    CKDrawRect* AddShape(const CRect& r)
    {
        auto* shape = new CKDrawRect(r, doc.get());
        EXPECT_TRUE(doc->AddObject(shape));
        return shape;
    }
    // Mouse events on the view's client area.
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods)
    {
        QWidget* w = view->viewport();
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
        QApplication::sendEvent(w, &e);
    }
    void Press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void MoveTo(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
    }
    void Release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }
    // Press, a few moves on the way, release.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Press(from, mods);
        for (int i = 1; i <= 4; ++i)
            MoveTo(from + (to - from) * i / 4, mods);
        Release(to, mods);
    }
    QStringList messages;
    int answer = IDOK;
};

// The whole main frame with its two panes.
class FrameTest : public ProfileFixture {
protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        doc = std::make_unique<CLayboardDoc>();
        frame.reset(static_cast<CMainFrame*>(CreateProgramFrame()));
        ASSERT_TRUE(frame->LoadFrame(doc.get()));
        view = dynamic_cast<CLayboardView*>(frame->GetLayoutView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        frame.reset();
        doc.reset();
        ProfileFixture::TearDown();
    }
    void Show(int w = 1000, int h = 760)
    {
        frame->resize(w, h);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->InitialUpdateFrame(doc.get(), TRUE);
        frame->SendCommand(ID_INIT_BARS);
        frame->SendCommand(ID_LAYOUT_WINDOW);
        QApplication::processEvents();
    }
    std::unique_ptr<CLayboardDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    CLayboardView* view = nullptr;
};
