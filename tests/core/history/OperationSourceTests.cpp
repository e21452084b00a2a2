/*
 * Checks OperationSource and OperationInitiator against one table. allCases must list the sources
 * in the table's order, and each source must round-trip through configToken and fromToken, belong
 * to the expected initiator and carry its German display name.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/history/OperationSource.hpp"

namespace mosaro {
namespace {

TEST(OperationSource, TokensInitiatorsAndGermanNames) {
    using S = OperationSource;
    using I = OperationInitiator;
    struct Row {
        std::string_view token;
        I initiator;
        std::string_view displayName;
    };
    const std::vector<Row> rows = {
        {"keyboard", I::user, "Tastenkürzel"},
        {"statusMenu", I::user, "Menü im Infobereich"},
        {"masterBadge", I::user, "Master-Abzeichen"},
        {"masterMenu", I::user, "Abzeichen-Menü"},
        {"windowActions", I::user, "Fensteraktionen"},
        {"dashboard", I::user, "Dashboard"},
        {"remoteControl", I::user, "Fernsteuerung"},
        {"mcp", I::user, "MCP-Server"},
        {"settings", I::user, "Einstellungen"},
        {"startup", I::system, "Start"},
        {"windowAppeared", I::system, "Fenster erschienen"},
        {"windowDisappeared", I::system, "Fenster geschlossen"},
        {"dockChanged", I::system, "Taskleiste"},
        {"applicationActivated", I::system, "App-Wechsel"},
        {"configurationFile", I::system, "Konfigurationsdatei"},
        {"permissionGranted", I::system, "Freigabe erteilt"},
        {"displaysChanged", I::system, "Bildschirme geändert"},
    };
    // ASSERT rather than EXPECT, because the loop indexes both sequences by the same position and
    // would read past the end of the shorter one.
    const auto all = allCases<S>();
    ASSERT_EQ(all.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(configToken(all[i]), rows[i].token);
        EXPECT_EQ(fromToken<S>(rows[i].token), all[i]);
        EXPECT_EQ(initiator(all[i]), rows[i].initiator) << rows[i].token;
        EXPECT_EQ(displayName(all[i]), rows[i].displayName) << rows[i].token;
    }
    // Tokens are matched exactly, so a capitalised token or an empty one gives an empty result.
    EXPECT_FALSE(fromToken<S>("Keyboard"));
    EXPECT_FALSE(fromToken<S>(""));

    // The initiators are listed user first, then system, and each parses from its lowercase token.
    EXPECT_EQ(allCases<I>(), (std::array<I, 2>{I::user, I::system}));
    EXPECT_EQ(displayName(I::user), "Benutzer");
    EXPECT_EQ(displayName(I::system), "System");
    EXPECT_EQ(fromToken<I>("system"), I::system);
}

}  // namespace
}  // namespace mosaro
