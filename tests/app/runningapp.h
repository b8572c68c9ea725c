#pragma once
// The application started on its untitled document: with the frame the
// factory makes (the plain frame of AppTestEnv), or with the program's own
// frame (layout and table panes, bars), shown.
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include "apptestenv.h"
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "view/programframe.h"

class RunningAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CLayboardApp>();
        app->m_nUnlockDelayMs = 0;
        ASSERT_TRUE(app->InitApplication() && app->InitInstance());
        doc = app->GetActiveDocument();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
    }

    AppTestEnv env;
    std::unique_ptr<CLayboardApp> app;
    CLayboardDoc* doc = nullptr;
};

class ProgramAppTest : public RunningAppTest {
protected:
    void SetUp() override
    {
        CLayboardApp::SetFrameFactory(&CreateProgramFrame);
        RunningAppTest::SetUp();
        if (HasFatalFailure())
            return;
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        frame->resize(900, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }

    CMainFrame* frame = nullptr;
};
