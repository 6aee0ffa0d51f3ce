#pragma once

// For the life of the object, the settings of a Turkish user: Qt's default
// locale, which writes 10600 as "10.600", and the C library's, which Qt sets
// from the environment at start-up, where the system has it. Widgets made
// while it lives take the Turkish locale.

#include <QLocale>

#include <clocale>
#include <string>

class TurkishLocale {
public:
    TurkishLocale() : qtBefore_(QLocale()), cBefore_(std::setlocale(LC_ALL, nullptr))
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        for (const char *name : {"tr_TR.UTF-8", "tr_TR.utf8", "Turkish_Turkey.1254"}) {
            if (std::setlocale(LC_ALL, name) != nullptr)
                break;
        }
    }

    TurkishLocale(const TurkishLocale &) = delete;
    TurkishLocale &operator=(const TurkishLocale &) = delete;

    ~TurkishLocale()
    {
        QLocale::setDefault(qtBefore_);
        std::setlocale(LC_ALL, cBefore_.c_str());
    }

private:
    QLocale qtBefore_;
    std::string cBefore_;
};
