#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>

// The words of a question or message for the operator: its kind, its buttons and the codes
// the answer comes back as. Plain values, so that core code can ask questions through an
// interface without knowing the dialog that shows them.

enum TMsgKind : std::uint8_t { mkWarning, mkError, mkInformation, mkConfirmation };

enum TMsgButton : std::uint8_t {
    mbNone,
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll
};

// The codes ShowMsg returns; callers compare its result with these numbers.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10
};

// A set of buttons, bit n standing for button n. Bits 0 and 11 to 15 may be set by a caller
// that builds the mask by hand; they never produce a button.
class TMsgButtons final
{
public:
    constexpr TMsgButtons() = default;
    constexpr TMsgButtons(std::initializer_list<TMsgButton> buttons)
    {
        for (TMsgButton b : buttons)
            FBits = std::uint16_t(FBits | (1u << b));
    }
    static constexpr TMsgButtons FromBits(std::uint16_t bits)
    {
        TMsgButtons set;
        set.FBits = bits;
        return set;
    }

    constexpr std::uint16_t Bits() const { return FBits; }
    constexpr bool Contains(TMsgButton b) const
    {
        return b >= mbYes && b <= mbYesToAll && (FBits & (1u << b)) != 0;
    }
    // Only the buttons that produce a button count.
    constexpr bool IsEmpty() const { return Count() == 0; }
    constexpr int Count() const
    {
        int n = 0;
        for (int b = mbYes; b <= mbYesToAll; ++b)
            n += Contains(TMsgButton(b)) ? 1 : 0;
        return n;
    }
    constexpr bool operator==(const TMsgButtons &) const = default;

private:
    std::uint16_t FBits = 0;
};

// A question or message for the operator, as the message dialog takes it.
struct TMsgRequest
{
    QString Text;
    TMsgKind Kind = mkInformation;
    TMsgButtons Buttons;
    TMsgButton DefaultButton = mbOK;
    TMsgButton CancelButton = mbOK;
    QString Caption; // empty: the kind's own caption
};
