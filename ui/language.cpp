/*
 * Switches the program's language by installing and removing a pair of translators, and runs the
 * menu that picks it. A choice is resolved to a language code, against the system's UI languages
 * when it is System, and apply changes translators only when that code differs from the one in
 * effect. The menu's actions carry their choice as data, so captions and check marks can be redone
 * from it at any time.
 */
#include "ui/language.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QLocale>
#include <QMenu>
#include <QTranslator>

#include <array>
#include <functional>
#include <utility>

namespace ui {

namespace {

// The languages the program has besides English, by code.
const QStringList kTranslated{QStringLiteral("tr")};

}  // namespace

Language::Language(QObject *parent) : QObject(parent) {}

// The list holds references, since a unique_ptr cannot be copied into an initializer list.
Language::~Language()
{
    // The program speaks English again once no window speaks another language.
    for (const std::unique_ptr<QTranslator> &translator : {std::cref(own_), std::cref(qt_)}) {
        if (translator)
            QCoreApplication::removeTranslator(translator.get());
    }
}

Language::Choice Language::fromKey(const std::string &key)
{
    if (key == "en")
        return Choice::English;
    if (key == "tr")
        return Choice::Turkish;
    return Choice::System;
}

// The reverse of fromKey, except that an unknown key such as "de" reads as System and so comes
// back as "system".
std::string Language::key(Choice choice)
{
    switch (choice) {
    case Choice::English: return "en";
    case Choice::Turkish: return "tr";
    case Choice::System: break;
    }
    return "system";
}

QString Language::codeFor(Choice choice, const QStringList &uiLanguages)
{
    switch (choice) {
    case Choice::English: return QStringLiteral("en");
    case Choice::Turkish: return QStringLiteral("tr");
    case Choice::System: break;
    }
    // "tr-TR", "tr_TR" and "tr" all name Turkish; English ends the search
    // as any language the program has does.
    for (const QString &name : uiLanguages) {
        // The list is in order of preference: "de-DE", "tr-TR", "en-US" gives "tr", since "de" is
        // passed over and the search ends before "en".
        const QString code = name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (code == QLatin1String("en") || kTranslated.contains(code))
            return code;
    }
    return QStringLiteral("en");
}

void Language::apply(Choice choice)
{
    // The choice is stored and marked in the menu before the early return. Going from System to
    // Turkish on a Turkish system changes the choice but not the code, and the mark must still
    // move.
    choice_ = choice;
    const QString code = codeFor(choice, QLocale::system().uiLanguages());
    checkChoice();
    if (code == inEffect_)
        return;
    // The old pair is taken out before the new one is loaded, and English is recorded, so a return
    // further down leaves the state consistent.
    for (std::unique_ptr<QTranslator> *translator : {&own_, &qt_}) {
        if (*translator)
            QCoreApplication::removeTranslator(translator->get());
        translator->reset();
    }
    inEffect_ = QStringLiteral("en");
    if (code == QLatin1String("en"))
        return;
    auto own = std::make_unique<QTranslator>();
    auto qt = std::make_unique<QTranslator>();
    // Both are built into the program; one missing leaves it in English.
    if (!own->load(QStringLiteral(":/i18n/velmora_%1.qm").arg(code)) ||
        !qt->load(QStringLiteral(":/i18n/qtbase_%1.qm").arg(code)))
        return;
    // The members are set only once both files have loaded, so a failed load leaves them empty and
    // nothing installed.
    own_ = std::move(own);
    qt_ = std::move(qt);
    // Qt asks the translator installed last first, so the program's own texts take precedence over
    // Qt's.
    QCoreApplication::installTranslator(qt_.get());
    QCoreApplication::installTranslator(own_.get());
    inEffect_ = code;
}

void Language::fillMenu(QMenu *menu)
{
    group_ = new QActionGroup(this);
    group_->setExclusive(true);
    const std::array<std::pair<Choice, const char *>, 3> entries{{{Choice::System, "LanguageSystem"},
                                                                  {Choice::English, "LanguageEnglish"},
                                                                  {Choice::Turkish, "LanguageTurkish"}}};
    for (const auto &[choice, name] : entries) {
        auto *action = new QAction(menu);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        action->setData(static_cast<int>(choice));
        group_->addAction(action);
        menu->addAction(action);
        // Picking an entry emits triggered, while setChecked does not, so checkChoice can move the
        // mark without applying the language again.
        connect(action, &QAction::triggered, this, [this, choice] {
            apply(choice);
            // Sent after apply, so receivers find the new language in effect; calling apply
            // directly does not emit it.
            emit chosen(choice);
        });
    }
    retranslateMenu();
    checkChoice();
}

void Language::retranslateMenu()
{
    // There are no entries until fillMenu has run, and a language may be applied before that.
    if (!group_)
        return;
    for (QAction *action : group_->actions()) {
        switch (static_cast<Choice>(action->data().toInt())) {
        case Choice::System: action->setText(tr("&System")); break;
        // Each language is named in itself, so that it is found in any.
        case Choice::English: action->setText(QStringLiteral("&English")); break;
        case Choice::Turkish: action->setText(QStringLiteral("&Türkçe")); break;
        }
    }
}

void Language::checkChoice()
{
    if (!group_)
        return;
    for (QAction *action : group_->actions())
        action->setChecked(static_cast<Choice>(action->data().toInt()) == choice_);
}

}  // namespace ui
