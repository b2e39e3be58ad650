#pragma once

#include <clocale>
#include <string>

// Runs the process in ru_RU.UTF-8, the locale of the operators' desktops, whose decimal
// separator is a comma, until the object goes; then the previous locale comes back. A test
// asserts Active() first: without the locale the process would stay in C, where no comma can
// show, and the test would pass for nothing.
class TCommaLocale final
{
public:
    static constexpr const char *Name = "ru_RU.UTF-8";
    static constexpr const char *Missing
            = "the ru_RU.UTF-8 locale is missing: generate it with `localedef -i ru_RU -f UTF-8 "
              "ru_RU.UTF-8` (bash tools/setup.sh test does)";

    TCommaLocale()
        : FPrevious(std::setlocale(LC_ALL, nullptr))
    {
        FActive = std::setlocale(LC_ALL, Name) != nullptr
                  && std::localeconv()->decimal_point == std::string(",");
    }
    ~TCommaLocale() { std::setlocale(LC_ALL, FPrevious.c_str()); }
    TCommaLocale(const TCommaLocale &) = delete;
    TCommaLocale &operator=(const TCommaLocale &) = delete;

    bool Active() const { return FActive; }

private:
    std::string FPrevious;
    bool FActive = false;
};
