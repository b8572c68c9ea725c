/*
 * Reads test switches from the environment and, when a background or a screenshot is asked for,
 * polls until the application has a visible main window and a document with a view. The tick that
 * finds them stops the polling, puts the background and a new object into the document, and then
 * schedules the screenshot, whose callback ends the program. The install call itself only reads
 * the variables and starts the timer, so the event loop has to run for the rest to happen.
 */
#include "view/screentest.h"
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "image/image.h"
#include "objects/drawrect.h"
#include "view/layboardview.h"

namespace {

void ShowBackground(CLayboardDoc* doc, const QString& path)
{
    auto* image = new CImage;
    if (!image->LoadFile(path)) {
        delete image;
        return;
    }
    // The old image goes only after the new file has loaded, so a failed load leaves the document
    // as it was.
    delete doc->m_pImage;
    doc->m_pImage = image;
    doc->m_bGridShown = TRUE;
    auto* text = new CDrawRect(CRect(120, 120, 520, 220), doc);
    if (!doc->AddObject(text)) {
        delete text;
        text = nullptr;
    }
    if (auto* view = dynamic_cast<CLayboardView*>(doc->m_pView)) {
        view->OnInitialUpdate();
        view->Select(text, FALSE);
    }
}

} // namespace

void InstallScreenTestSwitches()
{
    const QString background = qEnvironmentVariable("ORV_TEST_BACKGROUND");
    const QString screenshot = qEnvironmentVariable("ORV_TEST_SCREENSHOT");
    if (background.isEmpty() && screenshot.isEmpty())
        return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("ORV_TEST_DELAY", &ok);
    // Covers an unset or non-numeric variable as well as a negative one; 0 is kept as a valid
    // delay.
    if (!ok || delay < 0)
        delay = 1500;
    // Waits for start-up to have shown the main window with its document
    // (the splash lets events through before that).
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, background, screenshot, delay] {
        auto* app = dynamic_cast<CLayboardApp*>(AfxGetApp());
        CLayboardDoc* doc = app ? app->GetActiveDocument() : nullptr;
        if (!doc || !doc->m_pView || !app->m_pMainWnd || !app->m_pMainWnd->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        if (!background.isEmpty())
            ShowBackground(doc, background);
        if (!screenshot.isEmpty()) {
            QTimer::singleShot(delay, qApp, [screenshot] {
                if (QScreen* screen = QGuiApplication::primaryScreen())
                    screen->grabWindow(0).save(screenshot, "PNG");
                // Ends the loop without closing the window, so no question stops it.
                QCoreApplication::exit(0);
            });
        }
    });
    poll->start(100);
}
