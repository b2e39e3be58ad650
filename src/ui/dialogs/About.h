#pragma once

#include "ui/dialogs/DialogForm.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

class QFrame;
class QLabel;
class QPushButton;

// Opens a web address for the operator; the desktop's URL handler unless a test puts its own.
using TUrlOpener = std::function<void(const QUrl &)>;

// The maker's contact labels, shown as they are.
inline constexpr char AboutEMail[] = "support@seansor.test";
inline constexpr char AboutWww[] = "seansor.test";

// "О программе ...": the product name, version and copyright line from the executable's own
// version data, what the program is for, and the maker's contacts. The web address opens in
// the browser when clicked.
class TAboutForm final : public TDialogForm
{
    Q_OBJECT

public:
    static constexpr int ClientWidth = 302;
    static constexpr int ClientHeight = 309;
    static constexpr int PanelHeight = 33;

    explicit TAboutForm(QWidget *parent = nullptr);

    // Where FormShow reads the version data; the executable's own unless changed.
    void SetVersionInfoPath(const QString &path) { FVersionInfoPath = path; }
    void SetUrlOpener(TUrlOpener opener) { FOpenUrl = std::move(opener); }

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lwwwClick();

    QLabel *lProductName = nullptr;
    QLabel *lProdVersion = nullptr;
    QLabel *RxLabel1 = nullptr;
    QLabel *lCopyright = nullptr;
    QLabel *lEMail = nullptr;
    QLabel *lwww = nullptr;
    QFrame *Panel1 = nullptr;
    QPushButton *bClose = nullptr;

    QString FVersionInfoPath;
    TUrlOpener FOpenUrl;
};

// Shows the About dialog modally and destroys it when it closes.
void ShowAbout();
