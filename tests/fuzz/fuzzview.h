#pragma once
// The view fuzzers' setting: the fuzzers' document with a plain picture,
// shown in an active layout view with the select tool.
#include <QImage>
#include <cstdlib>
#include <memory>
#include "tests/fuzz/fuzzdoc.h"
#include "objects/image.h"
#include "view/layboardview.h"
#include "view/toolnumber.h"

inline CLayboardView* MakeFuzzView(int imageW, int imageH, QRgb colour, QSize size)
{
    QImage picture(imageW, imageH, QImage::Format_RGB32);
    picture.fill(colour);
    auto image = std::make_unique<CImage>();
    if (!image->CreateFromBitmap(picture, 200, 200))
        abort();
    g_doc->m_pImage = image.release();
    auto* view = new CLayboardView;
    g_doc->AddView(view);
    view->resize(size);
    view->show();
    view->OnInitialUpdate();
    view->m_bActive = TRUE;
    SetCurrentTool(toolSelect);
    return view;
}
