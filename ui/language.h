#pragma once

// The language the program speaks: the system's, or the one chosen under
// Help > Language, which config.dat keeps as LANGUAGE under [OPTIONS].
// English is the language of the sources; any other is a pair of
// translators built into the program: its own texts and Qt's.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class QActionGroup;
class QMenu;
class QTranslator;

namespace ui {

class Language : public QObject {
    Q_OBJECT
public:
    enum class Choice { System, English, Turkish };

    explicit Language(QObject *parent = nullptr);
    ~Language() override;

    // config.dat's values "system", "en" and "tr"; any other value, or none,
    // reads as System.
    static Choice fromKey(const std::string &key);
    static std::string key(Choice choice);
    // The language code in effect for choice: System takes the first of the
    // system's UI languages that the program has, or English.
    static QString codeFor(Choice choice, const QStringList &uiLanguages);

    // Installs the translators of the language in effect for choice, or
    // removes them for English; every window then gets a LanguageChange.
    void apply(Choice choice);
    Choice choice() const { return choice_; }
    // "en" or "tr".
    QString inEffect() const { return inEffect_; }

    // Fills menu with System, English and Türkçe, checkable and exclusive;
    // picking one applies it and emits chosen.
    void fillMenu(QMenu *menu);
    // Names the menu's entries again in the language in effect.
    void retranslateMenu();

signals:
    void chosen(ui::Language::Choice choice);

private:
    void checkChoice();

    Choice choice_ = Choice::System;
    QString inEffect_ = QStringLiteral("en");
    std::unique_ptr<QTranslator> own_;
    std::unique_ptr<QTranslator> qt_;
    QActionGroup *group_ = nullptr;
};

}  // namespace ui
