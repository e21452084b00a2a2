#include <gtest/gtest.h>

#include "core/keys/KeyCodeTable.hpp"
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
