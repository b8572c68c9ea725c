#pragma once
// One page of a print job on the screen, as the print previews show it: the
// paper on grey, fitted into the window or at a scale with scroll bars. A
// page is drawn when it is shown, and only the part of it that shows, so a
// job of any number of pages costs what the window shows. Page Down and Page
// Up go to the next and the previous page, Home and End to the first and the
// last.
#include <QAbstractScrollArea>
#include <QImage>
#include <QSizeF>
#include <functional>

class CPreviewPane : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Draws a page (1-based) with the paper's top-left corner at the
    // painter's origin, dpi pixels to the inch (the resolution of the
    // painter's image too). The painter clips to the paper and to the part
    // of it wanted; the paper is white already.
    using PageDrawer = std::function<void(QPainter& p, int page, int dpi)>;

    explicit CPreviewPane(QWidget* parent = nullptr);
    ~CPreviewPane() override;

    void SetPages(int count, QSizeF paperInches, PageDrawer draw);
    int PageCount() const { return m_count; }
    QSizeF PaperInches() const { return m_paper; }
    // 1-based, kept within the pages.
    int Page() const { return m_page; }
    void SetPage(int page);
    // 0 fits the whole page into the window; else the paper's size on the
    // screen over its real size (96 pixels to the inch at 1).
    double Scale() const { return m_scale; }
    void SetScale(double scale);
    // The pages changed: what was drawn is drawn again.
    void Redraw();
    // Page Down, Page Up, Home and End go to their page (PageChanged tells
    // when that is another one); false for other keys. The pane's own keys,
    // and those its dialog gets while a button has the focus.
    bool GoByKey(int key);

    // The page drawn whole at dpi, as the pane draws its parts.
    QImage RenderPage(int page, int dpi) const;
    // The paper in the viewport, and the resolution it is shown at.
    QRect PageRect() const;
    int ShownDpi() const;

signals:
    // A key of the pane went to another page.
    void PageChanged(int page);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void updateScrollBars();
    // The part of the page (in the page's pixels at dpi) drawn into an image.
    QImage drawPart(int page, int dpi, const QRect& part) const;

    int m_count = 0;
    QSizeF m_paper{210.0 / 25.4, 297.0 / 25.4};
    PageDrawer m_draw;
    int m_page = 1;
    double m_scale = 0;
    // What the window shows now: drawn again only when it changes.
    QImage m_shown;
    int m_shownPage = 0, m_shownDpi = 0;
    QRect m_shownPart;
};
