#include <gtest/gtest.h>

#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyLabel.hpp"
#include "platform/KeyNameTable.hpp"

using namespace mosaro;
using mosaro::platform::KeyNameTable;

// Every key the configuration can name can be grabbed and posted, and the symbol found for
// it reads back as the same key.
TEST(KeyNameTable, EveryNamedKeyHasASymbolThatReadsBack) {
    for (const auto& [name, code] : KeyCodeTable::canonical()) {
        auto keysym = KeyNameTable::keysym(code);
        ASSERT_TRUE(keysym) << name;
        EXPECT_EQ(KeyNameTable::code(*keysym), code) << name;
    }
}

TEST(KeyNameTable, ShiftedAndNumLockSymbolsMeanTheSameKey) {
    struct Case {
        KeyNameTable::KeySym keysym;
        const char* name;
    } cases[] = {
        {XK_a, "A"}, {XK_A, "A"}, {XK_ISO_Left_Tab, "TAB"}, {XK_KP_Home, "KP_7"}, {XK_KP_7, "KP_7"},
        {XK_KP_Enter, "KP_ENTER"}, {XK_Prior, "PAGE_UP"}, {XK_grave, "GRAVE"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyNameTable::code(c.keysym), KeyCodeTable::code(c.name)) << c.name;
    EXPECT_EQ(KeyNameTable::code(XK_Multi_key), std::nullopt);
}

TEST(KeyNameTable, ModifierKeysCarryTheirModifierChangeCodes) {
    EXPECT_EQ(KeyNameTable::code(XK_Super_L), 55);
    EXPECT_EQ(KeyNameTable::code(XK_Alt_L), 58);
    EXPECT_EQ(KeyNameTable::code(XK_Shift_R), 60);
    EXPECT_EQ(KeyNameTable::code(XK_Control_L), 59);
}

// The keys of a German keyboard (shift level one), by X key code, and of an American one.
namespace {
std::array<KeyNameTable::KeySym, 256> layout(std::initializer_list<std::pair<std::uint32_t, KeyNameTable::KeySym>> keys) {
    std::array<KeyNameTable::KeySym, 256> symbols{};
    for (auto [key, symbol] : keys) symbols[key] = symbol;
    return symbols;
}
const auto german = layout({{20, XK_ssharp}, {29, XK_z}, {34, XK_udiaeresis}, {35, XK_plus}, {38, XK_a}, {47, XK_odiaeresis},
                            {48, XK_adiaeresis}, {49, XK_dead_circumflex}, {51, XK_numbersign}, {52, XK_y}, {59, XK_comma},
                            {61, XK_minus}, {94, XK_less}, {107, XK_Print}});
const auto american = layout({{20, XK_minus}, {29, XK_y}, {38, XK_a}, {47, XK_semicolon}, {52, XK_z}, {61, XK_slash}});
}  // namespace

TEST(KeyNameTable, AKeyIsItsSymbolElseItsPlaceElseANumberOfItsOwn) {
    struct Case {
        const char* what;
        const std::array<KeyNameTable::KeySym, 256>& keys;
        std::uint32_t key;
        std::uint16_t code;
    } cases[] = {
        {"Z follows the layout", german, 29, 6},       {"Y follows the layout", german, 52, 16},
        {"ö in the place of ;", german, 47, 41},       {"ä in the place of '", german, 48, 39},
        {"ü in the place of [", german, 34, 33},       {"+ in the place of ]", german, 35, 30},
        {"^ in the place of `", german, 49, 50},       {"# in the place of \\", german, 51, 42},
        {"< has a code, no name", german, 94, 10},     {"- is - where it is", german, 61, 27},
        // "-" is taken by the key that shows it: ß gets a number of its own.
        {"ß", german, 20, 0x114},                      {"Print has no place", german, 107, 0x16b},
        {"; on an American keyboard", american, 47, 41}, {"- on an American keyboard", american, 20, 27},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyNameTable::codes(c.keys)[c.key], c.code) << c.what;
        // Grabbing the code finds exactly that key.
        EXPECT_EQ(KeyNameTable::keysOf(c.code, c.keys), std::vector<KeyNameTable::XKeyCode>{c.key}) << c.what;
    }
    EXPECT_EQ(KeyLabel::key(KeyNameTable::codes(german)[20].value()), "0x114");
    EXPECT_EQ(KeyNameTable::codes(german)[7], std::nullopt);  // no X key code
}
