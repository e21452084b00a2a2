// The settings' own controls without an engine: the configuration text field's commit
// rules, the colour text rules of the colour rows, and the whole-number labels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

#include <limits>
#include <string>
#include <vector>

#include "app/QtTranslations.hpp"
#include "core/keys/KeyLabel.hpp"
#include "app/settings/ColorRow.hpp"
#include "app/settings/ConfigTextField.hpp"
#include "app/settings/GapSlider.hpp"

namespace mosaro::testing {
namespace {

using app::ConfigTextField;

// A field over a value, beside a button that can take the focus, in a shown window.
class ConfigTextFieldTest : public ::testing::Test {
protected:
    void make(std::string value) {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        field = new ConfigTextField(QStringLiteral("Terminal"), QStringLiteral("open -a Terminal ~"), std::move(value), 240,
                                    [this](const std::string& text) { commits.push_back(text); }, window.get());
        other = new QPushButton(QStringLiteral("anderswo"), window.get());
        column->addWidget(field);
        column->addWidget(other);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    QLineEdit* edit() const { return field->field(); }
    void focusField() {
        edit()->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(edit()->hasFocus());
    }
    void leaveField() {
        other->setFocus(Qt::TabFocusReason);
        ASSERT_FALSE(edit()->hasFocus());
    }
    void type(const QString& text) {
        edit()->clear();
        QTest::keyClicks(edit(), text);
    }
    void pressReturn() { QTest::keyClick(edit(), Qt::Key_Return); }

    std::vector<std::string> commits;  // outlives the window
    std::unique_ptr<QWidget> window;
    ConfigTextField* field = nullptr;
    QPushButton* other = nullptr;
};

TEST_F(ConfigTextFieldTest, TheDraftStartsAtTheValueAndTypingCommitsNothing) {
    make("open -a Music");
    EXPECT_EQ(edit()->text(), QStringLiteral("open -a Music"));
    EXPECT_EQ(edit()->placeholderText(), QStringLiteral("open -a Terminal ~"));
    EXPECT_EQ(edit()->width(), 240);
    focusField();
    type(QStringLiteral("open -a Safari"));
    EXPECT_TRUE(commits.empty());
}

TEST_F(ConfigTextFieldTest, ReturnCommitsTheTrimmedTextOnceAndLeavingAfterwardsNothingMore) {
    make("open -a Music");
    focusField();
    type(QStringLiteral("  open -a Safari  "));
    pressReturn();
    EXPECT_EQ(commits, (std::vector<std::string>{"open -a Safari"}));
    // The owner wrote and reloaded: the new value arrives while the field has the focus.
    field->setValue("open -a Safari");
    EXPECT_EQ(edit()->text(), QStringLiteral("  open -a Safari  "));  // the draft is not trimmed
    leaveField();
    EXPECT_EQ(commits.size(), 1u);
}

TEST_F(ConfigTextFieldTest, TheSameTextCommitsNothing) {
    make("open -a Safari");
    focusField();
    type(QStringLiteral("open -a Safari"));
    pressReturn();
    edit()->setText(QStringLiteral("\topen -a Safari "));
    pressReturn();
    leaveField();
    EXPECT_TRUE(commits.empty());
}

TEST_F(ConfigTextFieldTest, ClearingAndLeavingCommitsTheEmptyText) {
    make("code -w");
    focusField();
    type(QString());
    leaveField();
    EXPECT_EQ(commits, (std::vector<std::string>{""}));

    commits.clear();
    make("");
    focusField();
    type(QStringLiteral("   "));
    leaveField();
    EXPECT_TRUE(commits.empty());
}

TEST_F(ConfigTextFieldTest, ANewValueReplacesTheDraftOnlyWithoutFocus) {
    make("open -a Music");
    leaveField();
    field->setValue("rhythmbox");  // no focus: shown at once
    EXPECT_EQ(edit()->text(), QStringLiteral("rhythmbox"));

    focusField();
    EXPECT_TRUE(commits.empty());  // focus coming in commits nothing
    type(QStringLiteral("vlc"));
    field->setValue("mpv");  // the file was edited meanwhile
    EXPECT_EQ(edit()->text(), QStringLiteral("vlc"));
    leaveField();
    EXPECT_EQ(commits, (std::vector<std::string>{"vlc"}));

    commits.clear();
    field->setValue("mpv");
    focusField();
    type(QStringLiteral("mpv"));
    field->setValue("vlc");
    leaveField();  // compared with the new value: different, so committed
    EXPECT_EQ(commits, (std::vector<std::string>{"mpv"}));
}

// The row disappearing (its window closing or losing the activation) commits nothing.
TEST_F(ConfigTextFieldTest, ClosingTheWindowCommitsNothing) {
    make("foot");
    focusField();
    type(QStringLiteral("kitty"));
    QApplication::setActiveWindow(nullptr);
    window->close();
    window.reset();
    EXPECT_TRUE(commits.empty());
}

// Pasted text can hold line breaks; none of them reaches the owner (and so the file).
TEST_F(ConfigTextFieldTest, LineBreaksNeverReachTheCommit) {
    const std::vector<std::pair<QString, std::string>> cases{
        {QStringLiteral("kitty\nrm -rf ~"), "kitty rm -rf ~"},
        {QStringLiteral("kitty\r\n"), "kitty"},
        {QStringLiteral(" kitty\u2028x\t"), "kitty x"},
        {QStringLiteral("\u2029"), ""},
    };
    for (const auto& [draft, committed] : cases) {
        EXPECT_EQ(ConfigTextField::committedText(draft), committed) << draft.toStdString();
    }
    make("foot");
    focusField();
    edit()->setText(QStringLiteral("kitty\n--hold"));
    pressReturn();
    EXPECT_EQ(commits, (std::vector<std::string>{"kitty --hold"}));
}

// ------------------------------------------------------------------ colour text

std::string hexOf(std::string_view text) {
    const auto colour = app::colorFromHex(text);
    if (!colour) return "none";
    return app::hexString(*colour).value_or("?") + "/" + std::to_string(colour->alpha());
}

TEST(ColorTextTest, TextsNameColoursByTheRules) {
    const std::vector<std::pair<std::string_view, std::string>> cases{
        {"#8aadf4", "#8AADF4/255"},
        {"8AADF4", "#8AADF4/255"},
        {" #8AADF4\t", "#8AADF4/255"},
        {"\u3000#8AADF4\u00a0", "#8AADF4/255"},  // every blank counts
        {"#808AADF4", "#8AADF4/128"},              // alpha first
        {"#FF000000", "#000000/255"},
        {"-00000", "#000000/255"},                 // a sign counts as a place, "-" only before zeros
        {"+FFFFF", "#0FFFFF/255"},
        {"#FFF", "none"},
        {"#FFFF", "none"},
        {"##8AADF4", "none"},
        {"+8AADF4", "none"},  // seven places
        {"#8AADF", "none"},
        {"#8AADF4F", "none"},
        {"#18AADF4FF", "none"},
        {"-0000001", "none"},
        {"-000001", "none"},
        {"0x8AADF4", "none"},
        {"#8A ADF4", "none"},
        {"#8AADG4", "none"},
        {"#8AADF4\n", "none"},  // a line break is not trimmed
        {"", "none"},
        {"#", "none"},
        {"   ", "none"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(hexOf(text), expected) << '"' << text << '"';
}

TEST(ColorTextTest, ColoursAreSpelledAsSixUpperCaseDigits) {
    const std::vector<std::pair<QColor, std::optional<std::string>>> cases{
        {QColor::fromRgbF(0.5f, 0.5f, 0.5f), "#808080"},  // 127.5 rounds up
        {QColor::fromRgbF(1.0f, 0.0f, 0.0f), "#FF0000"},
        {QColor::fromRgbF(0.0f, 0.0f, 1.0f, 0.25f), "#0000FF"},  // the opacity is dropped
        {QColor(0x8a, 0xad, 0xf4), "#8AADF4"},
        {QColor(1, 2, 3), "#010203"},
        {QColor::fromRgbF(-0.2f, 1.3f, 0.5f), "#00FF80"},  // extended range held to 00…FF
        {QColor::fromHsv(120, 255, 255), "#00FF00"},
        {QColor::fromCmykF(0, 0, 0, 1), "#000000"},
        {QColor(), std::nullopt},
    };
    for (const auto& [colour, expected] : cases) EXPECT_EQ(app::hexString(colour), expected) << colour.name().toStdString();
}

// The colour well's picker is Qt's own dialog: with Qt's German texts it speaks German.
TEST(QtGermanTextsTest, TheColourPickerSpeaksGerman) {
    QTranslator* texts = app::installQtGermanTexts();
    ASSERT_NE(texts, nullptr) << "qt6-translations-l10n is missing";
    {
        QColorDialog dialog;
        EXPECT_NE(dialog.windowTitle(), QStringLiteral("Select Color"));
        EXPECT_EQ(dialog.windowTitle(), QCoreApplication::translate("QColorDialog", "Select Color"));
        EXPECT_FALSE(dialog.windowTitle().isEmpty());
    }
    QCoreApplication::removeTranslator(texts);
    delete texts;
}

// Menus draw shortcuts with Qt's own key names; with Qt's German texts they read exactly as
// every other window of the program writes chords.
TEST(QtGermanTextsTest, ShortcutColumnsNameKeysAsTheProgramDoes) {
    QTranslator* texts = app::installQtGermanTexts();
    ASSERT_NE(texts, nullptr) << "qt6-translations-l10n is missing";
    const KeyModifiers shift = KeyModifiers::shift, control = KeyModifiers::control, option = KeyModifiers::option,
                       command = KeyModifiers::command;
    struct Case {
        QKeyCombination qt;
        KeyModifiers modifiers;
        KeyCode key;
    };
    const Case cases[] = {
        {Qt::CTRL | Qt::ALT | Qt::Key_1, control | option, *KeyCodeTable::code("1")},
        {Qt::META | Qt::Key_Return, command, keycodes::returnKey},
        {Qt::ALT | Qt::SHIFT | Qt::Key_Left, option | shift, keycodes::leftArrow},
        {Qt::META | Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_Down, command | control | option | shift, keycodes::downArrow},
        {Qt::ALT | Qt::Key_Backspace, option, *KeyCodeTable::code("BACKSPACE")},
        {Qt::ALT | Qt::Key_PageUp, option, *KeyCodeTable::code("PAGE_UP")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QKeySequence(c.qt).toString(QKeySequence::NativeText).toStdString(), KeyLabel::chord(c.modifiers, c.key));
    delete texts;
    // Deleting Qt's German texts takes the key names along.
    EXPECT_EQ(QKeySequence(Qt::META | Qt::Key_Return).toString(QKeySequence::NativeText), QStringLiteral("Meta+Return"));
}

TEST(WholeNumberTextTest, TheFractionIsCutOffAndHopelessValuesShowADash) {
    const std::vector<std::pair<double, QString>> cases{
        {6.5, "6"},      {6.99, "6"},   {50, "50"},  {0, "0"},     {-0.5, "0"}, {-3.7, "-3"},
        {28.999999999999996, "28"},     {1e300, "—"}, {-1e19, "—"}, {std::numeric_limits<double>::infinity(), "—"},
        {std::numeric_limits<double>::quiet_NaN(), "—"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(app::wholeNumberText(value), expected) << value;
}

}  // namespace
}  // namespace mosaro::testing
