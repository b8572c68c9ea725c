#pragma once
// The framework's print preview: the pages of a job one at a time, drawn as
// they are shown through the page drawing that prints them, with buttons to
// print, to go to the next and the previous page, to zoom in and out and to
// close. "印刷" ends the preview with kPrintRequested; the caller then runs
// its print command.
#include <QDialog>
#include "platform/previewpane.h"

class QLabel;
class QPushButton;

class CPrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    CPrintPreviewDialog(int pageCount, QSizeF paperInches, CPreviewPane::PageDrawer draw, QWidget* parent = nullptr);

    static constexpr int kPrintRequested = 2;

    CPreviewPane* Pane() const { return m_pane; }
    void NextPage();
    void PrevPage();
    void ZoomIn();
    void ZoomOut();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void updateControls();

    CPreviewPane* m_pane;
    QPushButton* m_next;
    QPushButton* m_prev;
    QPushButton* m_zoomIn;
    QPushButton* m_zoomOut;
    QLabel* m_pageLabel;
    int m_zoom = 0;  // an index into the zoom steps: the whole page first
};
