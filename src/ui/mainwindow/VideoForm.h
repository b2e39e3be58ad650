#pragma once

#include "base/LayoutStore.h"

#include <QWidget>

class TMpvGraph;
class TMpvVideoWidget;
class TWindowLayout;

// The always-on-top window that shows the playback graph's picture. It is created hidden and
// lives until the program ends; closing it only hides it. Its place, size and border are kept
// in the section "Video" of the settings file.
class TVideoForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVideoForm)
public:
    // The picture is the playback graph's, which may go before the window or after it; with no
    // graph the window stays black.
    TVideoForm(TMpvGraph *graph, const QString &iniFileName, QWidget *parent = nullptr);
    ~TVideoForm() override;

    TMpvVideoWidget &Video() { return *FVideo; }
    TWindowLayout &Layout() { return *FLayout; }

    TVideoBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TVideoBorderStyle style);
    // The double-click: framed becomes borderless and back, in the same place and size.
    void ToggleBorder();

signals:
    // The window was hidden, by its close box or otherwise: the action that shows it loses
    // its check mark.
    void FormHidden();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void UpdateCaption();

    TMpvVideoWidget *FVideo;
    TWindowLayout *FLayout;
    TVideoBorderStyle FBorderStyle = TVideoBorderStyle::SizeToolWin;
};
