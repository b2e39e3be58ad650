#include "QtPrinters.h"
#include "ui/dialogs/DialogForm.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace {

// A dialog that counts its first-show hook and, like the message dialog, takes its final size
// there.
class TProbeForm final : public TDialogForm
{
public:
    TProbeForm()
        : TDialogForm(nullptr, Qt::Dialog)
    {
        setFixedSize(100, 50);
    }

    int FormShows = 0;

protected:
    void FormShow() override
    {
        ++FormShows;
        setFixedSize(300, 120);
    }
};

} // namespace

// The dialogs' own tests show each dialog once; hiding and showing one again must neither fill
// it anew nor pull it back from where the operator moved it.
TEST(DialogForm, FilledAndCentredOnTheFirstShowOnly)
{
    TProbeForm form;
    form.show();
    EXPECT_EQ(form.FormShows, 1);
    EXPECT_EQ(form.size(), QSize(300, 120));
    const QPoint centre = form.screen()->availableGeometry().center();
    EXPECT_LE((form.frameGeometry().center() - centre).manhattanLength(), 1)
            << "centred at the size FormShow left";

    form.move(form.pos() + QPoint(40, 30));
    const QPoint moved = form.pos();
    form.hide();
    form.show();
    EXPECT_EQ(form.FormShows, 1);
    EXPECT_EQ(form.pos(), moved);
}
