#pragma once

#include "base/LayoutStore.h"

#include <QElapsedTimer>
#include <QWidget>

class QTimer;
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

    // A window shown again soon after it was hidden is mapped only once the window manager has
    // withdrawn it (or has kept it for WithdrawPatienceMs): mapped before, it would stay
    // without a frame. Until then the window is not visible yet; a hide meanwhile cancels the
    // show.
    void setVisible(bool visible) override;
    static constexpr int WithdrawPatienceMs = 1500;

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
    void ShowOnceWithdrawn();

    TMpvVideoWidget *FVideo;
    TWindowLayout *FLayout;
    TVideoBorderStyle FBorderStyle = TVideoBorderStyle::SizeToolWin;
    // Runs while a show waits for the window manager to withdraw the window.
    QTimer *FWithdrawWait;
    QElapsedTimer FWithdrawWaited;
};
